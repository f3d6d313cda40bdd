using QuarnEngine;

// The text input fields on the player: gives the fields' labels the engine's built-in font at
// size 16, the placeholder grey (128, 128, 128) and the Left pivot, and fits a trigger collider
// to each field so that a tap selects it.
public class UIInputScene : MonoBehaviour
{
    public UITextLabel[] labels;

    void Awake()
    {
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
            Debug.Log("UI input no built-in font");
            return;
        }
        UITextFont engine = new GameObject("Engine Font").AddComponent<UITextFont>();
        engine.EngineFont = builtin;
        engine.EngineFontSize = 16;
        Color grey = new Color32(128, 128, 128, 255);
        foreach (UITextLabel label in labels)
        {
            Vector3 at = label.transform.localPosition;
            label.Pivot = UIPivot.Left;
            label.transform.localPosition = at;
            label.Font = engine;
            label.Color = grey;
            UIKitHelpers.FitTriggerCollider(label.transform.parent.gameObject);
        }
        Debug.Log("UI input ready");
    }
}
