using QuarnEngine;

/// A handler of an item's event, given the item.
public delegate void SkUIItemEvent(SkUIItem item);

/// Makes a game object with a collider touchable: the UI input manager hands it presses, touch
/// updates, slides over other items, lifts and hovers; the item keeps its pressed and hovered
/// state, raises its events and sends its message texts to `messageTarget`. Items nest: a press,
/// lift, slide or hover travels up the chain of parent items.
public class SkUIItem : MonoBehaviour
{
    /// The object that receives the item's message texts (by SendMessage, which logs when no method takes
    /// them); null sends none.
    public GameObject messageTarget;
    /// The method called on messageTarget when the item is pressed; empty for none.
    public string pressStartMessage = "";
    /// The method called on messageTarget when the item's press ends, lifted or cancelled; empty for none.
    public string pressEndMessage = "";
    /// The method called on messageTarget when a press is lifted on the item; empty for none.
    public string tapMessage = "";
    /// The method called on messageTarget when a touch that pressed the item or a child item lifts, wherever it
    /// is; empty for none.
    public string touchLiftMessage = "";
    /// Further objects whose bounds count as the item's; the kit does not read them itself.
    public Transform[] extraBoundsObjects = new Transform[0];
    /// Objects whose bounds do not count as the item's; the kit does not read them itself.
    public Transform[] ignoredBoundsObjects = new Transform[0];
    [System.NonSerialized] SkUIItem parentItem;
    /// Raised when the item is pressed.
    public event System.Action OnPressStart;
    /// Raised when the item's press ends, lifted or cancelled.
    public event System.Action OnPressEnd;
    /// Raised when a press is lifted on the item, after OnPressEnd.
    public event System.Action OnTap;
    /// Raised when a touch that pressed the item or a child item lifts, tap or not.
    public event System.Action OnTouchLift;
    /// Raised when the mouse pointer, no button held, comes over the item or one of its child items.
    public event System.Action OnHoverStart;
    /// Raised when the mouse pointer leaves the item, or a button goes down over it.
    public event System.Action OnHoverEnd;
    /// OnPressStart with the item.
    public event SkUIItemEvent OnPressStartItem;
    /// OnPressEnd with the item.
    public event SkUIItemEvent OnPressEndItem;
    /// OnTap with the item.
    public event SkUIItemEvent OnTapItem;
    /// OnTouchLift with the item.
    public event SkUIItemEvent OnTouchLiftItem;
    /// OnHoverStart with the item.
    public event SkUIItemEvent OnHoverStartItem;
    /// OnHoverEnd with the item.
    public event SkUIItemEvent OnHoverEndItem;
    /// Whether the item passes its touches on to the nearest item above it in the hierarchy, found when it
    /// wakes.
    public bool isChildItem;
    /// Whether a press that begins on a child item presses this item too.
    public bool acceptChildPresses;
    /// Whether the item takes hovers: the mouse over it raises its hover events (and a child's hover reaches
    /// it).
    public bool hoverEventsEnabled;
    [System.NonSerialized] bool isPressed;
    [System.NonSerialized] bool isHovered;
    [System.NonSerialized] SkUITouch touch;

    /// True while a touch presses the item.
    public bool IsPressed
    {
        get { return isPressed; }
    }

    /// True while the mouse pointer is over the item.
    public bool IsHovered
    {
        get { return isHovered; }
    }

    /// The touch that last pressed or moved over the item.
    public SkUITouch Touch
    {
        get { return touch; }
    }

    /// The item this one passes its touches on to; null for none.
    public SkUIItem ParentItem
    {
        get { return parentItem; }
    }

    /// Whether the item passes its touches on to its parent item (isChildItem).
    public bool IsChildItem
    {
        get { return isChildItem; }
        set { isChildItem = value; }
    }

    /// Finds the parent item again: the nearest item above this one in the hierarchy.
    public void RefreshParentItem()
    {
        parentItem = FindParentItem();
    }

    /// Makes that item the one this item passes its touches on to.
    public void SetParentItem(SkUIItem item)
    {
        parentItem = item;
    }

    /// Stops passing touches on to a parent item.
    public void ClearParentItem()
    {
        parentItem = null;
    }

    static void Raise(System.Action plain, SkUIItemEvent withItem, SkUIItem item)
    {
        if (plain != null)
            plain();
        if (withItem != null)
            withItem(item);
    }

    void RaisePressStart()
    {
        Raise(OnPressStart, OnPressStartItem, this);
        SendToTarget(pressStartMessage);
    }

    void RaisePressEnd()
    {
        Raise(OnPressEnd, OnPressEndItem, this);
        SendToTarget(pressEndMessage);
    }

    void RaiseTap()
    {
        Raise(OnTap, OnTapItem, this);
        SendToTarget(tapMessage);
    }

    void RaiseTouchLift()
    {
        Raise(OnTouchLift, OnTouchLiftItem, this);
        SendToTarget(touchLiftMessage);
    }

    /// Calls that method on messageTarget with the item as its argument; nothing without a target or a name.
    public void SendToTarget(string methodName)
    {
        if (messageTarget != null && !string.IsNullOrEmpty(methodName))
            messageTarget.SendMessage(methodName, this, SendMessageOptions.RequireReceiver);
    }

    /// A touch begins on the item: it is pressed (when enabled) and the press goes up the chain of parent
    /// items; false when it was pressed already.
    public bool Press(SkUITouch pressTouch)
    {
        return PressFrom(pressTouch, null);
    }

    /// A press coming up from a child item (null: a press of the item itself); the item takes it only when
    /// enabled and, from a child, when it accepts child presses; false when it was pressed already.
    public bool PressFrom(SkUITouch pressTouch, SkUIItem child)
    {
        if (isPressed)
            return false;
        touch = pressTouch;
        if ((acceptChildPresses || child == null) && enabled)
        {
            isPressed = true;
            RaisePressStart();
        }
        if (parentItem != null)
            parentItem.PressFrom(pressTouch, this);
        return true;
    }

    /// Takes the touch's latest state, and passes it up the chain.
    public void FollowTouch(SkUITouch current)
    {
        touch = current;
        if (parentItem != null)
            parentItem.FollowTouch(current);
    }

    /// The touch lifts: a pressed item ends its press and raises its tap, then the item raises its lift, pressed
    /// or not; the chain of parent items follows.
    public void LiftTouch()
    {
        if (isPressed)
        {
            isPressed = false;
            RaisePressEnd();
            RaiseTap();
        }
        RaiseTouchLift();
        if (parentItem != null)
            parentItem.LiftTouch();
    }

    /// The touch moved over another item (or none): a pressed item cancels its press unless that item is its
    /// own or a descendant, and the chain follows.
    public void TouchMovedOver(SkUIItem other)
    {
        if (other == this)
            return;
        if (isPressed)
        {
            if (IsAncestorOf(other))
                return;
            CancelPress();
        }
        if (parentItem != null)
            parentItem.TouchMovedOver(other);
    }

    /// True when this item is up the other's chain of parent items (not the other itself).
    public bool IsAncestorOf(SkUIItem other)
    {
        if (other == null)
            return false;
        for (SkUIItem link = other.parentItem; link != null; link = link.parentItem)
            if (link == this)
                return true;
        return false;
    }

    /// Ends the press without a tap, raising the press-end event; nothing when not pressed.
    public void CancelPress()
    {
        if (!isPressed)
            return;
        isPressed = false;
        RaisePressEnd();
    }

    /// The pointer comes over the item: it raises its hover start once and passes it up to parents that take
    /// hovers; true when previous is the item or one of those parents.
    public bool EnterHover(SkUIItem previous)
    {
        if (!isHovered)
        {
            Raise(OnHoverStart, OnHoverStartItem, this);
            isHovered = true;
        }
        bool result = previous == this;
        if (parentItem != null && parentItem.hoverEventsEnabled && parentItem.EnterHover(previous))
            result = true;
        return result;
    }

    /// The pointer left for next (or nowhere): the item raises its hover end, and parents that take hovers
    /// follow unless next is within them.
    public void ExitHover(SkUIItem next)
    {
        if (isHovered)
        {
            Raise(OnHoverEnd, OnHoverEndItem, this);
            isHovered = false;
        }
        if (parentItem == null || !parentItem.hoverEventsEnabled)
            return;
        if (next == null)
            parentItem.ExitHover(null);
        else if (next != parentItem && !parentItem.IsAncestorOf(next))
            parentItem.ExitHover(next);
    }

    /// The nearest item above this one in the hierarchy; null for none.
    public SkUIItem FindParentItem()
    {
        for (Transform t = transform.parent; t != null; t = t.parent)
        {
            SkUIItem item = t.GetComponent<SkUIItem>();
            if (item != null)
                return item;
        }
        return null;
    }

    /// Raises press start, press end, tap and lift in one go, with their messages, as a real tap would (the
    /// chain of parent items is not told).
    public void SimulateTap()
    {
        RaisePressStart();
        RaisePressEnd();
        RaiseTap();
        RaiseTouchLift();
    }

    void Awake()
    {
        if (isChildItem)
            RefreshParentItem();
    }

    void Start()
    {
        if (SkUIInputManager.Instance == null)
            Debug.LogError("SkUIItem '" + gameObject.name + "': no UI input manager to take its touches", this);
        if (isChildItem && parentItem == null)
            RefreshParentItem();
    }
}
