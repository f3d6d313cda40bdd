using QuarnEngine;

/// Called with the player when an ActiveAnimation's playback ends.
public delegate void AnimationFinishedHandler(ActiveAnimation animation);

/// What ActiveAnimation.Launch does with an animation whose object is inactive.
public enum ActivationRule
{
    /// Leaves the object inactive and plays nothing.
    StayInactive = 0,
    /// Activates the object's hierarchy, refreshes its panels and plays.
    ActivateThenPlay = 1,
}

/// When an ActiveAnimation deactivates its object after a playback ends. The values match
/// PlayDirection: the rule fires when the last direction equals it.
public enum DeactivationRule
{
    /// Deactivates the object after a backward playback ends.
    DeactivateAfterBackward = -1,
    /// Leaves the object active.
    NeverDeactivate = 0,
    /// Deactivates the object after an onward playback ends.
    DeactivateAfterOnward = 1,
}

/// Plays the clips of a legacy animation component onward or backward on the real-time clock,
/// sampling them itself, and notifies (and optionally deactivates the object) when playback ends.
public class ActiveAnimation : UIRealTimeBehaviour
{
    /// Called when a playback ends, before the notify message; Launch clears it.
    public AnimationFinishedHandler finishedHandler;
    /// The object that gets notifyMessage, with the player as its argument, when a playback ends; Launch clears it.
    public GameObject notifyTarget;
    /// The message sent to notifyTarget when a playback ends; null or empty sends none.
    public string notifyMessage;
    /// The legacy animation whose clips are played; null plays nothing and switches the player off.
    public Animation animationPlayer;
    /// The direction of the last playback, which Opposite turns round (Opposite until the first).
    public PlayDirection lastDirection = PlayDirection.Opposite;
    /// Whether the object is deactivated when a playback in a given direction ends (never by default).
    public DeactivationRule deactivateAfter = DeactivationRule.NeverDeactivate;
    bool notifyPending;

    /// Plays the named clip (null or empty: all of them) of an animation in a direction with the given rules, on the ActiveAnimation of its object (added if missing), clearing its handler and notify target; null when the object is inactive and is to stay so.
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

    /// Plays the named clip of an animation in a direction; an inactive object stays inactive (null is returned) and nothing is deactivated after.
    public static ActiveAnimation Launch(Animation animation, string clipName, PlayDirection direction)
    {
        return Launch(animation, clipName, direction, ActivationRule.StayInactive, DeactivationRule.NeverDeactivate);
    }

    /// Plays all clips of an animation in a direction; an inactive object stays inactive (null is returned) and nothing is deactivated after.
    public static ActiveAnimation Launch(Animation animation, PlayDirection direction)
    {
        return Launch(animation, null, direction, ActivationRule.StayInactive, DeactivationRule.NeverDeactivate);
    }

    /// Plays the named clip (null or empty: every clip, starting the default one if none plays) in a direction (Opposite: against the last one), restarting from the far end a clip that sits at the end it moves away from, and samples at once.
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

    /// Puts every clip back at the start of the last playback's direction (the end for backward); before any playback it does nothing.
    public void Rewind()
    {
        if (animationPlayer == null || lastDirection == PlayDirection.Opposite)
            return;
        foreach (AnimationState state in animationPlayer)
            state.time = lastDirection == PlayDirection.Backward ? state.length : 0f;
    }

    /// Whether a playing clip has not yet reached the end of the last playback's direction.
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

    /// Moves the playing clips on by the real-time delta and samples them; once all are at their end, switches itself off, notifies and deactivates the object as deactivateAfter says.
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
