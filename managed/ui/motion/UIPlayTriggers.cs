using QuarnEngine;

/// The event that makes a UIAnimationTrigger or UITweenTrigger play, and in which direction.
public enum UIPlayTrigger
{
    /// A click plays forward.
    Click = 0,
    /// The pointer coming over plays forward, leaving plays backward.
    Hover = 1,
    /// A press plays forward, the release backward.
    Press = 2,
    /// The pointer coming over plays forward.
    HoverStart = 3,
    /// The pointer leaving plays backward.
    HoverEnd = 4,
    /// A press plays forward.
    PressStart = 5,
    /// A release plays backward.
    PressEnd = 6,
    /// A tick box's check plays forward, its uncheck backward.
    StateChange = 7,
    /// A tick box's check plays forward.
    StateOn = 8,
    /// A tick box's uncheck plays backward.
    StateOff = 9,
    /// A double click plays forward.
    DoubleClick = 10,
    /// Selecting and deselecting both play forward.
    Select = 11,
    /// Selecting plays forward.
    SelectStart = 12,
    /// Deselecting plays forward.
    SelectEnd = 13,
}

/// The event-to-play table both triggers share: which trigger values a message fires and the
/// forward argument it passes. Selection triggers always play forward; hover, press and check-box
/// triggers pass the message's state, so their end values play backward.
public abstract class UIPlayTriggerBase : MonoBehaviour
{
    /// The event that plays (a click by default).
    public UIPlayTrigger trigger = UIPlayTrigger.Click;
    /// Whether Start has run.
    protected bool isStarted;
    /// Whether the pointer was last seen over the control; re-enabling then replays the hover as it now is.
    protected bool isHovered;

    /// Plays forward or backward; each trigger plays its own thing.
    protected abstract void PlayFor(bool forward);

    /// Marks the trigger started.
    protected virtual void Start()
    {
        isStarted = true;
    }

    void OnEnable()
    {
        if (isStarted && isHovered)
            OnHoverStateChanged(UICamera.HasEntryFor(gameObject));
    }

    void PlayOnState(bool state, UIPlayTrigger always, UIPlayTrigger onTrue, UIPlayTrigger onFalse)
    {
        if (trigger == always)
            PlayFor(state);
        else if (state && trigger == onTrue)
            PlayFor(true);
        else if (!state && trigger == onFalse)
            PlayFor(false);
    }

    /// Plays on the pointer coming over or leaving, as the trigger says, while enabled.
    public void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        PlayOnState(over, UIPlayTrigger.Hover, UIPlayTrigger.HoverStart, UIPlayTrigger.HoverEnd);
        isHovered = over;
    }

    /// Plays on a press or release, as the trigger says, while enabled.
    public void OnPressStateChanged(bool pressed)
    {
        if (enabled)
            PlayOnState(pressed, UIPlayTrigger.Press, UIPlayTrigger.PressStart, UIPlayTrigger.PressEnd);
    }

    /// Plays on a tick box's check or uncheck, as the trigger says, while enabled.
    public void OnCheckedChanged(bool state)
    {
        if (enabled)
            PlayOnState(state, UIPlayTrigger.StateChange, UIPlayTrigger.StateOn, UIPlayTrigger.StateOff);
    }

    /// Plays forward on a click, when that is the trigger and it is enabled.
    public void OnClicked()
    {
        if (enabled && trigger == UIPlayTrigger.Click)
            PlayFor(true);
    }

    /// Plays forward on a double click, when that is the trigger and it is enabled.
    public void OnDoubleClicked()
    {
        if (enabled && trigger == UIPlayTrigger.DoubleClick)
            PlayFor(true);
    }

    /// Plays forward on selecting or deselecting, as the trigger says, while enabled.
    public void OnSelectionChanged(bool selected)
    {
        if (!enabled)
            return;
        if (trigger == UIPlayTrigger.Select || (selected && trigger == UIPlayTrigger.SelectStart) ||
            (!selected && trigger == UIPlayTrigger.SelectEnd))
            PlayFor(true);
    }
}

/// Plays a clip of a legacy animation component through ActiveAnimation on a pointer event.
public class UIAnimationTrigger : UIPlayTriggerBase
{
    /// The legacy animation played; null takes the first one on the object or its children on the first play.
    public Animation animationTarget;
    /// The clip played; null or empty plays all of them.
    public string clipName;
    /// The object that gets notifyMessage when the playback ends; without it or the message none is sent.
    public GameObject notifyTarget;
    /// The message sent to notifyTarget when the playback ends.
    public string notifyMessage;
    /// Called when the playback ends.
    public AnimationFinishedHandler finishedHandler;
    /// The direction a forward play takes (onward by default); a backward play takes the other, and Opposite turns the last one round.
    public PlayDirection playDirection = PlayDirection.Onward;
    /// Whether each play starts from the beginning of its direction.
    public bool rewindOnPlay;
    /// Whether playing deselects the control when it is the selection.
    public bool clearSelection;
    /// Whether an inactive animation object is activated to play (it is not, by default).
    public ActivationRule activation = ActivationRule.StayInactive;
    /// Whether the animation's object is deactivated when the playback ends in a given direction (never by default).
    public DeactivationRule deactivation = DeactivationRule.NeverDeactivate;

    /// Plays the clip, as Play does.
    protected override void PlayFor(bool forward)
    {
        Play(forward);
    }

    /// Plays the clip forward or backward through ActiveAnimation with this trigger's settings.
    public void Play(bool forward)
    {
        if (animationTarget == null)
        {
            animationTarget = GetComponentInChildren<Animation>();
            if (animationTarget == null)
                return;
        }
        if (clearSelection && UICamera.SelectedTarget == gameObject)
            UICamera.SetSelectedTarget(null);
        PlayDirection direction = forward ? playDirection : (PlayDirection)(-(int)playDirection);
        ActiveAnimation anim = ActiveAnimation.Launch(animationTarget, clipName, direction, activation, deactivation);
        if (anim == null)
            return;
        if (rewindOnPlay)
            anim.Rewind();
        anim.finishedHandler = finishedHandler;
        if (notifyTarget != null && !string.IsNullOrEmpty(notifyMessage))
        {
            anim.notifyTarget = notifyTarget;
            anim.notifyMessage = notifyMessage;
        }
        else
        {
            anim.notifyTarget = null;
        }
    }
}

/// Plays, reverses or flips every tween of one group on a target object on a pointer event, and
/// can deactivate the target once those tweens have finished in a chosen direction.
public class UITweenTrigger : UIPlayTriggerBase
{
    /// The object whose tweens are played; null at start is the trigger's own object.
    public GameObject tweenTarget;
    /// The object that gets notifyMessage when each tween finishes; without it or the message the tweens keep what they had.
    public GameObject notifyTarget;
    /// The message sent to notifyTarget when each tween finishes.
    public string notifyMessage;
    /// Called when each tween finishes.
    public TweenFinishedHandler finishedHandler;
    /// The tweens the last play found on the target (of every group), watched for the deactivation; null when none are.
    public UITweener[] foundTweens;
    /// The group of tweens played: only tweens with this groupId run.
    public int groupId;
    /// The direction a forward play takes (onward by default); a backward play takes the other, and Opposite flips each tween.
    public PlayDirection playDirection = PlayDirection.Onward;
    /// Whether each play starts the tweens from the beginning of their direction.
    public bool rewindOnPlay;
    /// Whether an inactive target is activated to play (it is not, by default).
    public ActivationRule activation = ActivationRule.StayInactive;
    /// Whether the target is deactivated once every tween of the group has finished in a given direction (never by default).
    public DeactivationRule deactivation = DeactivationRule.NeverDeactivate;
    /// Whether the tweens of the target's children play too.
    public bool includeChildren;

    /// Marks the trigger started and takes its own object as tweenTarget when none is set.
    protected override void Start()
    {
        base.Start();
        if (tweenTarget == null)
            tweenTarget = gameObject;
    }

    /// Plays the tweens, as Play does.
    protected override void PlayFor(bool forward)
    {
        Play(forward);
    }

    /// Runs every tween of the group on the target forward or backward (or flips it), handing it the notification settings; a target with no tweens at all is deactivated at once when a deactivation rule is set.
    public void Play(bool forward)
    {
        GameObject go = tweenTarget == null ? gameObject : tweenTarget;
        if (!UIKitHelpers.IsActive(go))
        {
            if (activation != ActivationRule.ActivateThenPlay)
                return;
            UIKitHelpers.SetHierarchyActive(go, true);
        }
        foundTweens = includeChildren ? go.GetComponentsInChildren<UITweener>() : go.GetComponents<UITweener>();
        if (foundTweens.Length == 0)
        {
            if (deactivation != DeactivationRule.NeverDeactivate)
                UIKitHelpers.SetHierarchyActive(go, false);
            return;
        }
        if (playDirection == PlayDirection.Backward)
            forward = !forward;
        bool activated = false;
        for (int i = 0; i < foundTweens.Length; ++i)
        {
            UITweener tween = foundTweens[i];
            if (tween.groupId != groupId)
                continue;
            if (!activated)
            {
                if (!UIKitHelpers.IsActive(go))
                    UIKitHelpers.SetHierarchyActive(go, true);
                activated = true;
            }
            if (playDirection == PlayDirection.Opposite)
                tween.FlipDirection();
            else
                tween.Run(forward);
            if (rewindOnPlay)
                tween.Rewind();
            tween.finishedHandler = finishedHandler;
            if (notifyTarget != null && !string.IsNullOrEmpty(notifyMessage))
            {
                tween.notifyTarget = notifyTarget;
                tween.notifyMessage = notifyMessage;
            }
        }
    }

    void Update()
    {
        if (deactivation == DeactivationRule.NeverDeactivate || foundTweens == null)
            return;
        bool proper = true;
        for (int i = 0; i < foundTweens.Length; ++i)
        {
            UITweener tween = foundTweens[i];
            if (tween == null || tween.groupId != groupId)
                continue;
            if (tween.enabled)
                return;
            if ((int)tween.PlayingDirection != (int)deactivation)
                proper = false;
        }
        if (proper)
            UIKitHelpers.SetHierarchyActive(tweenTarget == null ? gameObject : tweenTarget, false);
        foundTweens = null;
    }
}
