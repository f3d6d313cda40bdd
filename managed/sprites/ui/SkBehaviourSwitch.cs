using QuarnEngine;

/// Keeps another behaviour off from start-up and switches it on or off on request (typically by
/// method name from the messages of UI items and controls).
public class SkBehaviourSwitch : MonoBehaviour
{
    public const string NoTargetError = "SkBehaviourSwitch has no behaviour to switch";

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

    public void SwitchOff()
    {
        if (target != null && target.enabled)
            target.enabled = false;
    }

    public void SwitchOn()
    {
        if (target != null && !target.enabled)
            target.enabled = true;
    }
}
