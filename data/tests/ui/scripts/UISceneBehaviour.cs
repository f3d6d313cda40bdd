using QuarnEngine;

// The UI kit on the player. A root of fixed height 64 under an orthographic camera of size 1
// makes one layout unit one pixel of the 64 x 64 screen. At the top a 48 x 24 nine-slice button
// (8 px white border, red centre) with a trigger collider fitted to it logs the event messages it
// gets; at the bottom a 48 x 24 clip window scrolls content of two 24 px stripes (blue over
// yellow) whose top starts on the window's top. The content's place is logged every frame.
public class UISceneBehaviour : MonoBehaviour
{
    UIScrollPanel scroll;
    float scrollStart;

    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 1f;
        camera.transform.position = new Vector3(0f, 0f, -10f);
        UICamera events = camera.gameObject.AddComponent<UICamera>();
        // Short drags on this small screen: 4 px start a drag and cancel a click.
        events.touchDragDistance = 4f;
        events.touchClickDistance = 4f;

        UISpriteAtlas atlas = MakeAtlas();
        GameObject root = new GameObject("UI root");
        UIScreenRoot screenRoot = root.AddComponent<UIScreenRoot>();
        screenRoot.heightMode = UIScreenRoot.FixedHeight;
        screenRoot.fixedHeight = 64;
        screenRoot.Update();

        GameObject button = UIKitHelpers.CreateChild(root);
        button.name = "ok";
        button.transform.localPosition = new Vector3(0f, 16f, 0f);
        UIFramedSprite face = Sprite<UIFramedSprite>(button, atlas, "button", 48f, 24f);
        face.transform.localPosition = Vector3.zero;
        UIKitHelpers.FitTriggerCollider(button);
        button.AddComponent<UISceneEventLog>();

        GameObject area = UIKitHelpers.CreateChild(root);
        area.name = "scroll area";
        area.transform.localPosition = new Vector3(0f, -16f, 0f);
        UIDrawPanel panel = area.AddComponent<UIDrawPanel>();
        panel.ClipMode = UIClipMode.Masked;
        panel.ClipRegion = new Vector4(0f, 0f, 48f, 24f);
        scroll = area.AddComponent<UIScrollPanel>();
        scrollStart = area.transform.localPosition.y;
        GameObject item = UIKitHelpers.CreateChild(area);
        item.name = "content";
        item.transform.localPosition = new Vector3(0f, 12f, 0f);
        UIAtlasSprite top = Sprite<UIAtlasSprite>(item, atlas, "blue", 48f, 24f);
        top.Pivot = UIPivot.Top;
        top.transform.localPosition = Vector3.zero;
        UIAtlasSprite bottom = Sprite<UIAtlasSprite>(item, atlas, "yellow", 48f, 24f);
        bottom.Pivot = UIPivot.Top;
        bottom.transform.localPosition = new Vector3(0f, -24f, 0f);
        UIKitHelpers.FitTriggerCollider(item);
        item.AddComponent<UIPanelDragRelay>();
        item.AddComponent<UISceneEventLog>();
        Debug.Log("UI ready, root height " + screenRoot.GetActiveHeight());
    }

    static T Sprite<T>(GameObject parent, UISpriteAtlas atlas, string name, float w, float h) where T : UIAtlasSprite
    {
        T s = UIKitHelpers.CreateWidget<T>(parent);
        s.SpriteAtlas = atlas;
        s.SetSpriteName(name);
        s.transform.localScale = new Vector3(w, h, 1f);
        return s;
    }

    // A point-filtered 64 x 64 atlas: "button" (32 x 32 at the top-left, 8 px white border round
    // a red centre), "blue" at the top-right, "yellow" at the bottom-left.
    static UISpriteAtlas MakeAtlas()
    {
        Texture2D tex = new Texture2D(64, 64);
        tex.filterMode = FilterMode.Point;
        Color[] pixels = new Color[64 * 64];
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // Rows count from the bottom: the top half is rows 32..63.
                bool topHalf = y >= 32, left = x < 32;
                bool centre = x >= 8 && x < 24 && y >= 40 && y < 56;
                Color c = new Color(0f, 0f, 0f, 1f);
                if (topHalf && left)
                    c = centre ? new Color(1f, 0f, 0f, 1f) : new Color(1f, 1f, 1f, 1f);
                else if (topHalf)
                    c = new Color(0f, 0f, 1f, 1f);
                else if (left)
                    c = new Color(1f, 1f, 0f, 1f);
                pixels[y * 64 + x] = c;
            }
        tex.SetPixels(pixels);
        tex.Apply();
        Material m = new Material(Shader.Find("Quarn/UI"));
        m.mainTexture = tex;
        m.name = "scene atlas";
        UISpriteAtlas atlas = new GameObject("atlas").AddComponent<UISpriteAtlas>();
        atlas.AtlasMaterial = m;
        atlas.SpriteRecords.Add(Record("button", new Rect(0f, 0f, 32f, 32f), new Rect(8f, 8f, 16f, 16f)));
        atlas.SpriteRecords.Add(Record("blue", new Rect(32f, 0f, 32f, 32f), new Rect(32f, 0f, 32f, 32f)));
        atlas.SpriteRecords.Add(Record("yellow", new Rect(0f, 32f, 32f, 32f), new Rect(0f, 32f, 32f, 32f)));
        return atlas;
    }

    static UISpriteRecord Record(string name, Rect outer, Rect inner)
    {
        UISpriteRecord r = new UISpriteRecord();
        r.recordName = name;
        r.outerArea = outer;
        r.innerArea = inner;
        return r;
    }

    void LateUpdate()
    {
        if (scroll != null)
            Debug.Log("UI frame " + Time.frameCount + " content y " + (scroll.transform.localPosition.y - scrollStart).ToString("F3"));
    }
}
