using QuarnEngine;

// The sprite UI on the player. An orthographic camera of size 2 (16 pixels per unit) looks at
// the world square -2..2 on a green clear.
// - Left, x -2..1: a scroll area with a 4-unit window. Its content is a vertical layout stack
//   10 units high with margins of 1 at both ends and spacing 1, holding three nested layouts
//   of weight 1; each nested layout stretches an anchored quad (red, blue, red) over its
//   region. The stack reports its content size, which becomes the area's content length.
//   The area's background item is the whole window.
// - Right, x 1..2: the area's scrollbar: a back button at the top, a forward button at the
//   bottom (white faces, cyan while hovered), and a yellow thumb 0.5 long on a track 2 long
//   between them.
// Every frame the content's place, the scrollbar's value and the real time are logged.
public class SpriteUISceneBehaviour : MonoBehaviour
{
    SkUIScrollableArea area;
    SkUIScrollbar bar;

    static Material Solid(Color colour)
    {
        Texture2D texture = new Texture2D(1, 1);
        texture.SetPixels(new Color[] { colour });
        texture.filterMode = FilterMode.Point;
        texture.Apply();
        Material material = new Material(Shader.Find(SkKitNames.SpriteShader));
        material.mainTexture = texture;
        return material;
    }

    static SkUIAnchoredQuad Quad(string name, Transform parent, Vector3 localPosition, int anchor, Vector2 size, Color colour)
    {
        GameObject owner = new GameObject(name);
        owner.SetActive(false);
        owner.transform.parent = parent;
        owner.transform.localPosition = localPosition;
        owner.AddComponent<MeshFilter>();
        owner.AddComponent<MeshRenderer>().material = Solid(colour);
        SkUIAnchoredQuad quad = owner.AddComponent<SkUIAnchoredQuad>();
        quad.anchor = anchor;
        quad.size = size;
        quad.depth = 0f;
        // The items' colliders alone take the touches.
        quad.createCollider = false;
        owner.SetActive(true);
        return quad;
    }

    static SkUIItem Item(string name, Transform parent, Vector3 localPosition, Vector3 size)
    {
        GameObject owner = new GameObject(name);
        owner.transform.parent = parent;
        owner.transform.localPosition = localPosition;
        BoxCollider box = owner.AddComponent<BoxCollider>();
        box.size = new Vector3(size.x, size.y, 0.2f);
        return owner.AddComponent<SkUIItem>();
    }

    // A nested layout of the stack, its quad pinned to all four edges.
    static SkUILayoutRect Band(string name, Color colour)
    {
        SkUILayoutRect band = new GameObject(name).AddComponent<SkUILayoutRect>();
        SkUILayoutEntry entry = new SkUILayoutEntry();
        entry.quad = Quad(name + " quad", band.transform, Vector3.zero, 6, new Vector2(1f, 1f), colour);
        entry.gameObj = entry.quad.gameObject;
        entry.snapLeft = entry.snapRight = entry.snapTop = entry.snapBottom = true;
        band.layoutEntries.Add(entry);
        return band;
    }

    // A step button: a white face while out, a cyan one while hovered.
    static SkUIItem StepButton(string name, Transform parent, float y)
    {
        SkUIItem item = Item(name, parent, new Vector3(0.5f, y, 0f), new Vector3(1f, 1f, 0f));
        SkUIHoverItem hover = item.gameObject.AddComponent<SkUIHoverItem>();
        hover.sourceItem = item;
        hover.outStateObject = Quad(name + " face", item.transform, Vector3.zero, 4, new Vector2(0.75f, 0.75f), new Color(1f, 1f, 1f, 1f)).gameObject;
        hover.overStateObject = Quad(name + " hovered", item.transform, Vector3.zero, 4, new Vector2(0.75f, 0.75f), new Color(0f, 1f, 1f, 1f)).gameObject;
        hover.ShowState();
        return item;
    }

    SkUIScrollbar MakeScrollbar()
    {
        GameObject owner = new GameObject("scrollbar");
        owner.SetActive(false);
        owner.transform.position = new Vector3(1f, 2f, -1f);
        SkUIScrollbar scrollbar = owner.AddComponent<SkUIScrollbar>();
        scrollbar.backButton = StepButton("back", owner.transform, -0.5f);
        scrollbar.forwardButton = StepButton("forward", owner.transform, -3.5f);
        scrollbar.trackItem = Item("track", owner.transform, new Vector3(0.5f, -2f, 0f), new Vector3(1f, 2f, 0f));
        // The thumb lies in front of the track, so that presses on it reach its own item.
        GameObject frame = new GameObject("track frame");
        frame.transform.parent = owner.transform;
        frame.transform.localPosition = new Vector3(0f, -1f, -0.2f);
        SkUIAnchoredQuad thumb = Quad("thumb", frame.transform, Vector3.zero, 6, new Vector2(1f, 0.5f), new Color(1f, 1f, 0f, 1f));
        thumb.createCollider = true;
        thumb.Build();
        scrollbar.thumbItem = thumb.gameObject.AddComponent<SkUIItem>();
        scrollbar.thumbVisual = thumb.transform;
        scrollbar.trackSpan = 2f;
        scrollbar.thumbSpan = 0.5f;
        owner.SetActive(true);
        return scrollbar;
    }

    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 2f;
        camera.transform.position = new Vector3(0f, 0f, -10f);
        camera.gameObject.AddComponent<SkUICamera>();

        bar = MakeScrollbar();
        GameObject owner = new GameObject("scroll area");
        owner.SetActive(false);
        owner.transform.position = new Vector3(-2f, 2f, 0f);
        BoxCollider box = owner.AddComponent<BoxCollider>();
        box.center = new Vector3(1.5f, -2f, 0f);
        box.size = new Vector3(3f, 4f, 0.2f);
        SkUIItem background = owner.AddComponent<SkUIItem>();

        SkUILayoutStack stack = new GameObject("content").AddComponent<SkUILayoutStack>();
        stack.transform.parent = owner.transform;
        stack.transform.localPosition = new Vector3(0f, 0f, 1f);
        stack.boundsMin = new Vector3(0f, -10f, 0f);
        stack.boundsMax = new Vector3(3f, 0f, 0f);
        stack.margin = new Vector2(0f, 1f);
        stack.spacing = 1f;

        area = owner.AddComponent<SkUIScrollableArea>();
        area.backgroundItem = background;
        area.contentObject = stack.gameObject;
        area.contentGroup = stack;
        area.scrollbar = bar;
        owner.SetActive(true);
        area.SetVisibleAreaLength(4f);
        Color red = new Color(1f, 0f, 0f, 1f), blue = new Color(0f, 0f, 1f, 1f);
        stack.AddLayout(Band("band 0", red), new SkUILayoutEntry());
        stack.AddLayout(Band("band 1", blue), new SkUILayoutEntry());
        stack.AddLayout(Band("band 2", red), new SkUILayoutEntry());

        string spans = "";
        float top = stack.transform.position.y;
        foreach (SkUILayoutEntry entry in stack.layoutEntries)
            spans += " " + (entry.layout.GetMaxBounds().y - top).ToString("F3") + ".." + (entry.layout.GetMinBounds().y - top).ToString("F3");
        Debug.Log("SpriteUI stack" + spans + " contentSize.y " + stack.ContentSize.y.ToString("F3"));
        Debug.Log("SpriteUI ready, content " + area.GetContentLength().ToString("F3") + ", scrollbar shown " + bar.gameObject.activeSelf);
    }

    void LateUpdate()
    {
        if (area != null)
            Debug.Log("SpriteUI frame " + Time.frameCount + " content y " + area.contentObject.transform.localPosition.y.ToString("F4") +
                      " bar " + bar.GetValue().ToString("F4") + " time " + Time.realtimeSinceStartup.ToString("F4"));
    }
}
