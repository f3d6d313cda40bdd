using QuarnEngine;

/// Turns an atlas sprite into a button image with four looks (normal, hovered, pressed, disabled),
/// each a sprite name of the sprite's atlas. It sits on the object with the collider and answers
/// the event camera's hover and press messages; the button is enabled while that collider exists
/// and is enabled. Every change snaps the sprite to its pixel size.
public class UIStateImageButton : MonoBehaviour
{
    public UIAtlasSprite targetSprite;
    public string normalSprite;
    public string hoverSprite;
    public string pressedSprite;
    public string disabledSprite;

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

    public void Awake()
    {
        if (targetSprite == null)
            targetSprite = GetComponentInChildren<UIAtlasSprite>();
    }

    public void OnEnable()
    {
        Refresh();
    }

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

    public void OnHoverStateChanged(bool over)
    {
        if (enabled && targetSprite != null)
            Show(over ? hoverSprite : normalSprite);
    }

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
