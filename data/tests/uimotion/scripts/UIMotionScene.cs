using QuarnEngine;

// The UI kit's reactions, actions and triggers on the player. A root of fixed height 64 under an
// orthographic camera of size 1 makes one layout unit one pixel of the 64 x 64 screen. At the top
// a white 48 x 24 button (a trigger collider fitted to it) tints to grey and grows by 1.05 while
// pressed, plays the data's click sound, sends "OnPlay" to the logger on click and fades in a red
// 16 x 16 sprite at the bottom (alpha tween of group 1, 0 to 1 in 0.5 s) through a tween trigger.
public class UIMotionScene : MonoBehaviour
{
    public AudioClip click;
    bool soundLogged;

    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 1f;
        camera.transform.position = new Vector3(0f, 0f, -10f);
        camera.gameObject.AddComponent<UICamera>();

        UISpriteAtlas atlas = MakeAtlas();
        GameObject root = new GameObject("UI root");
        UIScreenRoot screenRoot = root.AddComponent<UIScreenRoot>();
        screenRoot.heightMode = UIScreenRoot.FixedHeight;
        screenRoot.fixedHeight = 64;
        screenRoot.Update();

        GameObject logger = new GameObject("logger");
        logger.AddComponent<UIMotionSceneLog>();

        GameObject red = UIKitHelpers.CreateChild(root);
        red.name = "red";
        red.transform.localPosition = new Vector3(0f, -20f, 0f);
        UIAtlasSprite redFace = Sprite(red, atlas, "red", 16f, 16f);
        redFace.Alpha = 0f;
        UIAlphaTween fade = red.AddComponent<UIAlphaTween>();
        fade.startValue = 0f;
        fade.endValue = 1f;
        fade.durationSeconds = 0.5f;
        fade.groupId = 1;
        fade.enabled = false;

        GameObject button = UIKitHelpers.CreateChild(root);
        button.name = "play";
        button.transform.localPosition = new Vector3(0f, 12f, 0f);
        UIAtlasSprite face = Sprite(button, atlas, "white", 48f, 24f);
        UIKitHelpers.FitTriggerCollider(button);
        UITintReaction tint = button.AddComponent<UITintReaction>();
        tint.reactionTarget = face.gameObject;
        button.AddComponent<UIScaleReaction>();
        UISoundAction sound = button.AddComponent<UISoundAction>();
        sound.soundClip = click;
        UIMessageAction message = button.AddComponent<UIMessageAction>();
        message.messageTarget = logger;
        message.messageName = "OnPlay";
        UITweenTrigger trigger = button.AddComponent<UITweenTrigger>();
        trigger.tweenTarget = red;
        trigger.groupId = 1;
        button.AddComponent<UIMotionSceneLog>();
        Debug.Log("UI motion ready, root height " + screenRoot.GetActiveHeight() + ", click " + (click != null ? click.name : "none"));
    }

    static UIAtlasSprite Sprite(GameObject parent, UISpriteAtlas atlas, string name, float w, float h)
    {
        UIAtlasSprite s = UIKitHelpers.CreateWidget<UIAtlasSprite>(parent);
        s.SpriteAtlas = atlas;
        s.SetSpriteName(name);
        s.transform.localScale = new Vector3(w, h, 1f);
        s.transform.localPosition = Vector3.zero;
        return s;
    }

    // A point-filtered 16 x 8 atlas: "white" on the left half, "red" on the right half.
    static UISpriteAtlas MakeAtlas()
    {
        Texture2D tex = new Texture2D(16, 8);
        tex.filterMode = FilterMode.Point;
        Color[] pixels = new Color[16 * 8];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[y * 16 + x] = x < 8 ? new Color(1f, 1f, 1f, 1f) : new Color(1f, 0f, 0f, 1f);
        tex.SetPixels(pixels);
        tex.Apply();
        Material m = new Material(Shader.Find("Quarn/UI"));
        m.mainTexture = tex;
        m.name = "motion atlas";
        UISpriteAtlas atlas = new GameObject("atlas").AddComponent<UISpriteAtlas>();
        atlas.AtlasMaterial = m;
        atlas.SpriteRecords.Add(Record("white", new Rect(0f, 0f, 8f, 8f)));
        atlas.SpriteRecords.Add(Record("red", new Rect(8f, 0f, 8f, 8f)));
        return atlas;
    }

    static UISpriteRecord Record(string name, Rect area)
    {
        UISpriteRecord r = new UISpriteRecord();
        r.recordName = name;
        r.outerArea = area;
        r.innerArea = area;
        return r;
    }

    void LateUpdate()
    {
        Debug.Log("UI motion frame " + Time.frameCount + " time " + Time.realtimeSinceStartup.ToString("F4"));
        AudioSource played = Camera.main.GetComponent<AudioSource>();
        if (!soundLogged && played != null)
        {
            soundLogged = true;
            Debug.Log("UI motion frame " + Time.frameCount + " effect source on the main camera, listener " +
                      (Camera.main.GetComponent<AudioListener>() != null));
        }
    }
}
