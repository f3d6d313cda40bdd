using QuarnEngine;

/// Glides a clipped panel's transform to a target local position on real time while shifting its
/// clip region the opposite way, so the visible window stays put while the content slides through
/// it. Switches itself off on arrival, then calls the optional callback.
public class UIPanelSpring : UIRealTimeBehaviour
{
    /// Called once the panel has arrived, after the spring has switched itself off; MoveTo clears
    /// it.
    public UICallback arrivedCallback;
    UIDrawPanel springPanel;
    Transform springTransform;
    UIScrollPanel springScrollPanel;
    /// The local position the panel's transform glides to.
    public Vector3 targetPosition;
    /// The spring's strength: each millisecond it closes stiffness thousandths of the remaining
    /// distance.
    public float stiffness = 10f;
    float arrivalThreshold;

    /// Starts (adding it when missing) the object's panel spring toward the local position with the
    /// given stiffness, clearing its callback; returns the spring.
    public static UIPanelSpring MoveTo(GameObject go, Vector3 position, float stiffness)
    {
        UIPanelSpring sp = go.GetComponent<UIPanelSpring>();
        if (sp == null)
            sp = go.AddComponent<UIPanelSpring>();
        sp.targetPosition = position;
        sp.stiffness = stiffness;
        sp.arrivedCallback = null;
        if (!sp.enabled)
        {
            sp.arrivalThreshold = 0f;
            sp.enabled = true;
        }
        return sp;
    }

    void Start()
    {
        FindParts();
    }

    void FindParts()
    {
        springPanel = GetComponent<UIDrawPanel>();
        springScrollPanel = GetComponent<UIScrollPanel>();
        springTransform = transform;
    }

    /// Moves the panel one spring step on real time, shifts its clip region back by the same amount
    /// and updates the scroll panel's bars; on arrival snaps, switches off and calls the callback.
    public void Update()
    {
        Step(AdvanceRealClock());
    }

    internal void Step(float delta)
    {
        if (springTransform == null)
            FindParts();
        Vector3 before = springTransform.localPosition;
        if (arrivalThreshold == 0f)
            arrivalThreshold = (targetPosition - before).magnitude * 0.005f;
        Vector3 after = UIKitMath.SpringStep(before, targetPosition, stiffness, delta);
        bool arrived = false;
        if (arrivalThreshold >= (after - targetPosition).magnitude)
        {
            after = targetPosition;
            enabled = false;
            arrived = true;
        }
        springTransform.localPosition = after;
        Vector3 offset = after - before;
        if (springPanel != null)
        {
            Vector4 clip = springPanel.ClipRegion;
            clip.x -= offset.x;
            clip.y -= offset.y;
            springPanel.ClipRegion = clip;
        }
        if (springScrollPanel != null)
            springScrollPanel.UpdateScrollBars(false);
        if (arrived && arrivedCallback != null)
            arrivedCallback();
    }
}
