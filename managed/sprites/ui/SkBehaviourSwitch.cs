using QuarnEngine;

/// Keeps another behaviour off from start-up and switches it on or off on request (typically by
/// method name from the messages of UI items and controls).
public class SkBehaviourSwitch : MonoBehaviour
{
    /// The error logged at start-up when there is no behaviour to switch.
    public const string NoTargetError = "SkBehaviourSwitch has no behaviour to switch";

    /// The behaviour switched on and off; it is switched off at start-up.
    public Behaviour target;

    void Start()
    {
        if (target == null)
        {
            Debug.LogError(NoTargetError, this);
            enabled = false;
            return;
        }
        target.enabled = false;
    }

    /// Switches the target off; nothing without a target.
    public void SwitchOff()
    {
        if (target != null && target.enabled)
            target.enabled = false;
    }

    /// Switches the target on; nothing without a target.
    public void SwitchOn()
    {
        if (target != null && !target.enabled)
            target.enabled = true;
    }
}
