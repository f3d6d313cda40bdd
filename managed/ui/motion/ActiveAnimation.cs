using QuarnEngine;

public delegate void AnimationFinishedHandler(ActiveAnimation animation);

public enum ActivationRule
{
    StayInactive = 0,
    ActivateThenPlay = 1,
}

/// The values match PlayDirection: the rule fires when the last direction equals it.
public enum DeactivationRule
{
    DeactivateAfterBackward = -1,
    NeverDeactivate = 0,
    DeactivateAfterOnward = 1,
}

/// Plays the clips of a legacy animation component onward or backward on the real-time clock,
/// sampling them itself, and notifies (and optionally deactivates the object) when playback ends.
public class ActiveAnimation : UIRealTimeBehaviour
{
    public AnimationFinishedHandler finishedHandler;
    public GameObject notifyTarget;
    public string notifyMessage;
    public Animation animationPlayer;
    public PlayDirection lastDirection = PlayDirection.Opposite;
    public DeactivationRule deactivateAfter = DeactivationRule.NeverDeactivate;
    bool notifyPending;

    public static ActiveAnimation Launch(Animation animation, string clipName, PlayDirection direction,
                                         ActivationRule activation, DeactivationRule deactivation)
    {
        GameObject go = animation.gameObject;
        if (!UIKitHelpers.IsActive(go))
        {
            if (activation == ActivationRule.StayInactive)
                return null;
            UIKitHelpers.SetHierarchyActive(go, true);
            Component[] panels = go.GetComponentsInChildren(typeof(UIDrawPanel));
            for (int i = 0; i < panels.Length; ++i)
                ((UIDrawPanel)panels[i]).ForceUpdate();
        }
        ActiveAnimation player = go.GetComponent<ActiveAnimation>();
        if (player == null)
            player = go.AddComponent<ActiveAnimation>();
        player.animationPlayer = animation;
        player.deactivateAfter = deactivation;
        player.notifyTarget = null;
        player.notifyMessage = null;
        player.finishedHandler = null;
        player.PlayClips(clipName, direction);
        return player;
    }

    public static ActiveAnimation Launch(Animation animation, string clipName, PlayDirection direction)
    {
        return Launch(animation, clipName, direction, ActivationRule.StayInactive, DeactivationRule.NeverDeactivate);
    }

    public static ActiveAnimation Launch(Animation animation, PlayDirection direction)
    {
        return Launch(animation, null, direction, ActivationRule.StayInactive, DeactivationRule.NeverDeactivate);
    }

    public void PlayClips(string clipName, PlayDirection direction)
    {
        if (animationPlayer == null)
            return;
        enabled = true;
        animationPlayer.enabled = false;
        if (direction == PlayDirection.Opposite)
            direction = lastDirection == PlayDirection.Onward ? PlayDirection.Backward : PlayDirection.Onward;
        bool noName = string.IsNullOrEmpty(clipName);
        if (noName)
        {
            if (!animationPlayer.isPlaying)
                animationPlayer.PlayDefault();
        }
        else if (!animationPlayer.IsPlaying(clipName))
        {
            animationPlayer.PlayByName(clipName);
        }
        float sign = (float)(int)direction;
        foreach (AnimationState state in animationPlayer)
        {
            if (!noName && state.name != clipName)
                continue;
            state.speed = Mathf.Abs(state.speed) * sign;
            if (direction == PlayDirection.Backward && state.time == 0f)
                state.time = state.length;
            else if (direction == PlayDirection.Onward && state.time == state.length)
                state.time = 0f;
        }
        lastDirection = direction;
        notifyPending = true;
        animationPlayer.Sample();
    }

    public void Rewind()
    {
        if (animationPlayer == null || lastDirection == PlayDirection.Opposite)
            return;
        foreach (AnimationState state in animationPlayer)
            state.time = lastDirection == PlayDirection.Backward ? state.length : 0f;
    }

    public bool IsRunning
    {
        get
        {
            if (animationPlayer == null)
                return false;
            foreach (AnimationState state in animationPlayer)
            {
                if (!animationPlayer.IsPlaying(state.name))
                    continue;
                if (lastDirection == PlayDirection.Onward && state.time < state.length)
                    return true;
                if (lastDirection == PlayDirection.Backward && state.time > 0f)
                    return true;
                if (lastDirection == PlayDirection.Opposite)
                    return true;
            }
            return false;
        }
    }

    public void Update()
    {
        Step(AdvanceRealClock());
    }

    // One playback step of a given real-time delta.
    internal void Step(float delta)
    {
        if (delta == 0f)
            return;
        if (animationPlayer == null)
        {
            enabled = false;
            return;
        }
        bool running = false;
        foreach (AnimationState state in animationPlayer)
        {
            if (!animationPlayer.IsPlaying(state.name))
                continue;
            float movement = state.speed * delta;
            float time = state.time + movement;
            if (movement < 0f)
            {
                if (time > 0f)
                    running = true;
                else
                    time = 0f;
            }
            else
            {
                if (time < state.length)
                    running = true;
                else
                    time = state.length;
            }
            state.time = time;
        }
        animationPlayer.Sample();
        if (running)
            return;
        enabled = false;
        if (!notifyPending)
            return;
        notifyPending = false;
        if (finishedHandler != null)
            finishedHandler(this);
        if (notifyTarget != null && !string.IsNullOrEmpty(notifyMessage))
            notifyTarget.SendMessage(notifyMessage, this, SendMessageOptions.DontRequireReceiver);
        if (deactivateAfter != DeactivationRule.NeverDeactivate && (int)deactivateAfter == (int)lastDirection)
            UIKitHelpers.SetHierarchyActive(gameObject, false);
    }
}
