using QuarnEngine;

/// Turns an atlas sprite into a button image with four looks (normal, hovered, pressed, disabled),
/// each a sprite name of the sprite's atlas. It sits on the object with the collider and answers
/// the event camera's hover and press messages; the button is enabled while that collider exists
/// and is enabled. Every change snaps the sprite to its pixel size.
public class UIStateImageButton : MonoBehaviour
{
    /// The atlas sprite whose look changes; null at wake-up takes the first one on the object or its children.
    public UIAtlasSprite targetSprite;
    /// The sprite name shown at rest.
    public string normalSprite;
    /// The sprite name shown while the pointer is over the button.
    public string hoverSprite;
    /// The sprite name shown while the button is pressed.
    public string pressedSprite;
    /// The sprite name shown while the button is disabled.
    public string disabledSprite;

    /// Whether the button is enabled, that is whether its object's collider is; setting it switches the collider and shows the matching look.
    public bool IsEnabled
    {
        get
        {
            Collider c = GetComponent<Collider>();
            return c != null && c.enabled;
        }
        set
        {
            Collider c = GetComponent<Collider>();
            if (c == null || c.enabled == value)
                return;
            c.enabled = value;
            Refresh();
        }
    }

    /// Finds the atlas sprite when none is set.
    public void Awake()
    {
        if (targetSprite == null)
            targetSprite = GetComponentInChildren<UIAtlasSprite>();
    }

    /// Shows the look of the button's state now.
    public void OnEnable()
    {
        Refresh();
    }

    /// Shows the disabled, hovered or normal look as the button's state now is.
    public void Refresh()
    {
        if (targetSprite == null)
            return;
        string name = IsEnabled ? (UICamera.HasEntryFor(gameObject) ? hoverSprite : normalSprite) : disabledSprite;
        Show(name);
    }

    void Show(string name)
    {
        targetSprite.SetSpriteName(name);
        targetSprite.SnapToPixels();
    }

    /// Shows the hover look when the pointer comes over and the normal look when it leaves.
    public void OnHoverStateChanged(bool over)
    {
        if (enabled && targetSprite != null)
            Show(over ? hoverSprite : normalSprite);
    }

    /// Shows the pressed look on press, and on release the look of the state now.
    public void OnPressStateChanged(bool pressed)
    {
        if (pressed)
        {
            if (targetSprite != null)
                Show(pressedSprite);
        }
        else
        {
            Refresh();
        }
    }
}
