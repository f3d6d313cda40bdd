using QuarnEngine;

public delegate void SkUIItemEvent(SkUIItem item);

/// Makes a game object with a collider touchable: the UI input manager hands it presses, touch
/// updates, slides over other items, lifts and hovers; the item keeps its pressed and hovered
/// state, raises its events and sends its message texts to `messageTarget`. Items nest: a press,
/// lift, slide or hover travels up the chain of parent items.
public class SkUIItem : MonoBehaviour
{
    public GameObject messageTarget;
    public string pressStartMessage = "";
    public string pressEndMessage = "";
    public string tapMessage = "";
    public string touchLiftMessage = "";
    public Transform[] extraBoundsObjects = new Transform[0];
    public Transform[] ignoredBoundsObjects = new Transform[0];
    [System.NonSerialized] SkUIItem parentItem;
    public event System.Action OnPressStart;
    public event System.Action OnPressEnd;
    public event System.Action OnTap;
    public event System.Action OnTouchLift;
    public event System.Action OnHoverStart;
    public event System.Action OnHoverEnd;
    public event SkUIItemEvent OnPressStartItem;
    public event SkUIItemEvent OnPressEndItem;
    public event SkUIItemEvent OnTapItem;
    public event SkUIItemEvent OnTouchLiftItem;
    public event SkUIItemEvent OnHoverStartItem;
    public event SkUIItemEvent OnHoverEndItem;
    public bool isChildItem;
    public bool acceptChildPresses;
    public bool hoverEventsEnabled;
    [System.NonSerialized] bool isPressed;
    [System.NonSerialized] bool isHovered;
    [System.NonSerialized] SkUITouch touch;

    public bool IsPressed
    {
        get { return isPressed; }
    }

    public bool IsHovered
    {
        get { return isHovered; }
    }

    public SkUITouch Touch
    {
        get { return touch; }
    }

    public SkUIItem ParentItem
    {
        get { return parentItem; }
    }

    public bool IsChildItem
    {
        get { return isChildItem; }
        set { isChildItem = value; }
    }

    public void RefreshParentItem()
    {
        parentItem = FindParentItem();
    }

    public void SetParentItem(SkUIItem item)
    {
        parentItem = item;
    }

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

    public void SendToTarget(string methodName)
    {
        if (messageTarget != null && !string.IsNullOrEmpty(methodName))
            messageTarget.SendMessage(methodName, this, SendMessageOptions.RequireReceiver);
    }

    public bool Press(SkUITouch pressTouch)
    {
        return PressFrom(pressTouch, null);
    }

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

    public void FollowTouch(SkUITouch current)
    {
        touch = current;
        if (parentItem != null)
            parentItem.FollowTouch(current);
    }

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

    public bool IsAncestorOf(SkUIItem other)
    {
        if (other == null)
            return false;
        for (SkUIItem link = other.parentItem; link != null; link = link.parentItem)
            if (link == this)
                return true;
        return false;
    }

    public void CancelPress()
    {
        if (!isPressed)
            return;
        isPressed = false;
        RaisePressEnd();
    }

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
