using QuarnEngine;

/// Sits on an item inside a scrolling panel (the object with the collider) and hands the item's
/// press, drag and wheel messages to the panel, which gets no events of its own.
public class UIPanelDragRelay : MonoBehaviour
{
    /// The scrolling panel the messages go to; when null at start, the nearest one in the object or
    /// above it.
    public UIScrollPanel scrollPanel;
    /// An older scene's reference to the panel's object, turned into scrollPanel in Awake (the
    /// scrolling panel added there when missing) and then cleared.
    public Component legacyTarget;

    void Awake()
    {
        if (legacyTarget == null)
            return;
        if (scrollPanel == null)
        {
            scrollPanel = legacyTarget.GetComponent<UIScrollPanel>();
            if (scrollPanel == null)
                scrollPanel = legacyTarget.gameObject.AddComponent<UIScrollPanel>();
        }
        legacyTarget = null;
    }

    void Start()
    {
        if (scrollPanel == null)
            scrollPanel = UIKitHelpers.FindInSelfOrAncestors<UIScrollPanel>(gameObject);
    }

    bool Live { get { return enabled && UIKitHelpers.IsActive(gameObject) && scrollPanel != null; } }

    void OnPressStateChanged(bool pressed)
    {
        if (Live)
            scrollPanel.HandlePress(pressed);
    }

    void OnDragMoved(Vector2 delta)
    {
        if (Live)
            scrollPanel.HandleDrag();
    }

    void OnScrollWheel(float delta)
    {
        if (Live)
            scrollPanel.HandleScroll(delta);
    }
}
