using QuarnEngine;

/// Turns a plain field, which the legacy animation component can animate, into the alpha of the
/// widget and the panel on its object. It applies in the late update, after the animation sampled
/// the field in the same frame; the setters change nothing when the value is the same.
public class UIAlphaDriver : MonoBehaviour
{
    UIWidget widget;
    UIDrawPanel panel;
    public float driveAlpha = 1f;

    public void Awake()
    {
        widget = GetComponent<UIWidget>();
        panel = GetComponent<UIDrawPanel>();
        LateUpdate();
    }

    public void LateUpdate()
    {
        if (widget != null)
            widget.Alpha = driveAlpha;
        if (panel != null)
            panel.Alpha = driveAlpha;
    }
}

/// Turns a plain colour field into the colour of the widget on its own object, in the late update.
public class UIColorDriver : MonoBehaviour
{
    UIWidget widget;
    public Color driveColour = Color.white;

    public void Awake()
    {
        widget = GetComponent<UIWidget>();
    }

    public void LateUpdate()
    {
        if (widget != null)
            widget.Color = driveColour;
    }
}
