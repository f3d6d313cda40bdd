using QuarnEngine;

// Sends a message when the UI kit's event camera reports hover, press, release, click or double
// click on this object. The event camera's messages arrive by name (UIKitNames); a double click is
// told from two clicks by their times here.
public class ButtonMessage : MonoBehaviour
{
    public const int OnClickTrigger = 0;
    public const int OnMouseOverTrigger = 1;
    public const int OnMouseOutTrigger = 2;
    public const int OnPressTrigger = 3;
    public const int OnReleaseTrigger = 4;
    public const int OnDoubleClickTrigger = 5;
    const float DoubleClickTime = 0.2f;

    public GameObject target;
    public string functionName = "";
    public Object parameter;
    public int trigger;
    public bool includeChildren;
    public float lastClickTime = -10f;
    public bool started;
    public bool highlighted;

    void Start()
    {
        started = true;
    }

    void OnEnable()
    {
        if (started && highlighted)
            OnHoverStateChanged(UICamera.HasEntryFor(gameObject));
    }

    void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        if ((over && trigger == OnMouseOverTrigger) || (!over && trigger == OnMouseOutTrigger))
            Send();
        highlighted = over;
    }

    void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if ((pressed && trigger == OnPressTrigger) || (!pressed && trigger == OnReleaseTrigger))
            Send();
    }

    void OnClicked()
    {
        Click(Time.realtimeSinceStartup);
    }

    // A click at real time t (seconds since start-up): within 0.2 s of the previous one it is a
    // double click.
    public void Click(float t)
    {
        if (!enabled)
            return;
        if (t < lastClickTime + DoubleClickTime)
        {
            if (trigger == OnDoubleClickTrigger)
                Send();
        }
        else if (trigger == OnClickTrigger)
            Send();
        lastClickTime = t;
    }

    public void Send()
    {
        if (!gameObject.activeInHierarchy || string.IsNullOrEmpty(functionName))
            return;
        GameObject receiver = target != null ? target : gameObject;
        if (includeChildren)
        {
            foreach (Transform t in receiver.GetComponentsInChildren<Transform>())
                t.gameObject.SendMessage(functionName, parameter, SendMessageOptions.DontRequireReceiver);
        }
        else
            receiver.SendMessage(functionName, parameter, SendMessageOptions.DontRequireReceiver);
    }
}
