using QuarnEngine;

/// Moves the event camera's selection between controls with the arrow keys and tab, selects its
/// control at start when nothing usable is selected, and selects another control on click.
public class UIFocusNavigation : MonoBehaviour
{
    /// The control selected when this one is clicked; null leaves the selection alone.
    public Component selectOnClick;
    /// The control the up arrow selects while this control is selected; null keeps the selection.
    public Component selectOnUp;
    /// The control the down arrow selects while this control is selected; null keeps the selection.
    public Component selectOnDown;
    /// The control the left arrow selects while this control is selected; shift-tab selects the first set of left, up, down and right.
    public Component selectOnLeft;
    /// The control the right arrow selects while this control is selected; tab selects the first set of right, down, up and left.
    public Component selectOnRight;
    /// Whether Start selects this control when nothing, or an inactive object, is selected.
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
