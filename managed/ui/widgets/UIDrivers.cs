using QuarnEngine;

/// Turns a plain field, which the legacy animation component can animate, into the alpha of the
/// widget and the panel on its object. It applies in the late update, after the animation sampled
/// the field in the same frame; the setters change nothing when the value is the same.
public class UIAlphaDriver : MonoBehaviour
{
    UIWidget widget;
    UIDrawPanel panel;
    /// The alpha given to the widget and the panel on the object (1 by default); the field an animation drives.
    public float driveAlpha = 1f;

    /// Finds the widget and the panel on the object and applies the alpha at once.
    public void Awake()
    {
        widget = GetComponent<UIWidget>();
        panel = GetComponent<UIDrawPanel>();
        LateUpdate();
    }

    /// Gives the widget and the panel on the object the alpha.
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
    /// The colour given to the widget on the object (white by default); the field an animation drives.
    public Color driveColour = Color.white;

    /// Finds the widget on the object.
    public void Awake()
    {
        widget = GetComponent<UIWidget>();
    }

    /// Gives the widget on the object the colour.
    public void LateUpdate()
    {
        if (widget != null)
            widget.Color = driveColour;
    }
}
