using QuarnEngine;

// The text labels on the player. The bitmap label comes from the data (its font's glyph table
// too); this behaviour turns its pivot to the top-left corner at (-24, 16), then adds a label of
// the engine's built-in font "Arial.ttf" showing "H" with its top-left at (0, -8), and logs the
// engine's metrics of that glyph so that the check can work out the box it must light.
public class UITextScene : MonoBehaviour
{
    public UITextLabel bitmapLabel;
    int frames;

    void Start()
    {
        bitmapLabel.Pivot = UIPivot.TopLeft;
        bitmapLabel.transform.localPosition = new Vector3(-24f, 16f, 0f);
        UITextFont bitmap = bitmapLabel.Font;
        Debug.Log("UIText bitmap font usable " + (bitmap != null && bitmap.IsUsable) + " glyphs " +
                  (bitmap != null ? bitmap.GlyphTable.GlyphCount : 0) + " kerning " +
                  (bitmap != null && bitmap.IsUsable ? bitmap.GlyphTable.FindGlyph('B').GetKerningAfter('V') : 0));

        // The built-in font is loaded with the first text element that needs it.
        GameObject probe = new GameObject("font probe");
        GUIText element = probe.AddComponent<GUIText>();
        Material unused = element.material;
        Font builtin = null;
        foreach (Object o in Resources.FindObjectsOfTypeAll(typeof(Font)))
            if (o.name == "Arial.ttf")
                builtin = (Font)o;
        Destroy(probe);
        if (builtin == null)
        {
            Debug.Log("UIText no built-in font");
            return;
        }
        UITextFont engine = new GameObject("Engine Font").AddComponent<UITextFont>();
        engine.EngineFont = builtin;
        engine.EngineFontSize = 16;

        GameObject go = new GameObject("Engine Label");
        go.transform.parent = transform;
        go.transform.localScale = new Vector3(16f, 16f, 1f);
        UITextLabel label = go.AddComponent<UITextLabel>();
        label.Pivot = UIPivot.TopLeft;
        go.transform.localPosition = new Vector3(0f, -8f, 0f);
        label.Font = engine;
        label.Text = "H";
        builtin.RequestCharactersInTexture("H", 16, FontStyle.Normal);
        CharacterInfo h;
        builtin.GetCharacterInfo('H', out h, 16, FontStyle.Normal);
        System.Globalization.CultureInfo inv = System.Globalization.CultureInfo.InvariantCulture;
        Debug.Log(string.Format(inv, "UIText engine H vert {0} {1} {2} {3} baseline {4} at {5} {6}", h.vert.x, h.vert.y,
                                h.vert.width, h.vert.height, engine.engineBaseline, 0, -8));
    }

    void LateUpdate()
    {
        if (++frames == 3)
            Debug.Log("UIText frames drawn");
    }
}
