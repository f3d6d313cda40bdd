using QuarnEngine;

/// Moves the event camera's selection between controls with the arrow keys and tab, selects its
/// control at start when nothing usable is selected, and selects another control on click.
public class UIFocusNavigation : MonoBehaviour
{
    public Component selectOnClick;
    public Component selectOnUp;
    public Component selectOnDown;
    public Component selectOnLeft;
    public Component selectOnRight;
    public bool selectOnStart;

    void Start()
    {
        if (!selectOnStart)
            return;
        GameObject selected = UICamera.SelectedTarget;
        if (selected == null || !UIKitHelpers.IsActive(selected))
            UICamera.SetSelectedTarget(gameObject);
    }

    static void Select(Component target)
    {
        if (target != null)
            UICamera.SetSelectedTarget(target.gameObject);
    }

    static Component FirstSet(Component a, Component b, Component c, Component d)
    {
        if (a != null)
            return a;
        if (b != null)
            return b;
        return c != null ? c : d;
    }

    void OnKeyPressed(KeyCode key)
    {
        if (!enabled || !UIKitHelpers.IsActive(gameObject))
            return;
        switch (key)
        {
            case KeyCode.UpArrow:
                Select(selectOnUp);
                break;
            case KeyCode.DownArrow:
                Select(selectOnDown);
                break;
            case KeyCode.RightArrow:
                Select(selectOnRight);
                break;
            case KeyCode.LeftArrow:
                Select(selectOnLeft);
                break;
            case KeyCode.Tab:
                if (Input.GetKey(KeyCode.LeftShift) || Input.GetKey(KeyCode.RightShift))
                    Select(FirstSet(selectOnLeft, selectOnUp, selectOnDown, selectOnRight));
                else
                    Select(FirstSet(selectOnRight, selectOnDown, selectOnUp, selectOnLeft));
                break;
        }
    }

    void OnClicked()
    {
        if (enabled)
            Select(selectOnClick);
    }
}
