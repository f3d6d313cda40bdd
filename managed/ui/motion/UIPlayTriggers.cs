using QuarnEngine;

public enum UIPlayTrigger
{
    Click = 0,
    Hover = 1,
    Press = 2,
    HoverStart = 3,
    HoverEnd = 4,
    PressStart = 5,
    PressEnd = 6,
    StateChange = 7,
    StateOn = 8,
    StateOff = 9,
    DoubleClick = 10,
    Select = 11,
    SelectStart = 12,
    SelectEnd = 13,
}

/// The event-to-play table both triggers share: which trigger values a message fires and the
/// forward argument it passes. Selection triggers always play forward; hover, press and check-box
/// triggers pass the message's state, so their end values play backward.
public abstract class UIPlayTriggerBase : MonoBehaviour
{
    public UIPlayTrigger trigger = UIPlayTrigger.Click;
    protected bool isStarted;
    protected bool isHovered;

    protected abstract void PlayFor(bool forward);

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

    public void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        PlayOnState(over, UIPlayTrigger.Hover, UIPlayTrigger.HoverStart, UIPlayTrigger.HoverEnd);
        isHovered = over;
    }

    public void OnPressStateChanged(bool pressed)
    {
        if (enabled)
            PlayOnState(pressed, UIPlayTrigger.Press, UIPlayTrigger.PressStart, UIPlayTrigger.PressEnd);
    }

    public void OnCheckedChanged(bool state)
    {
        if (enabled)
            PlayOnState(state, UIPlayTrigger.StateChange, UIPlayTrigger.StateOn, UIPlayTrigger.StateOff);
    }

    public void OnClicked()
    {
        if (enabled && trigger == UIPlayTrigger.Click)
            PlayFor(true);
    }

    public void OnDoubleClicked()
    {
        if (enabled && trigger == UIPlayTrigger.DoubleClick)
            PlayFor(true);
    }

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
    public Animation animationTarget;
    public string clipName;
    public GameObject notifyTarget;
    public string notifyMessage;
    public AnimationFinishedHandler finishedHandler;
    public PlayDirection playDirection = PlayDirection.Onward;
    public bool rewindOnPlay;
    public bool clearSelection;
    public ActivationRule activation = ActivationRule.StayInactive;
    public DeactivationRule deactivation = DeactivationRule.NeverDeactivate;

    protected override void PlayFor(bool forward)
    {
        Play(forward);
    }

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
    public GameObject tweenTarget;
    public GameObject notifyTarget;
    public string notifyMessage;
    public TweenFinishedHandler finishedHandler;
    public UITweener[] foundTweens;
    public int groupId;
    public PlayDirection playDirection = PlayDirection.Onward;
    public bool rewindOnPlay;
    public ActivationRule activation = ActivationRule.StayInactive;
    public DeactivationRule deactivation = DeactivationRule.NeverDeactivate;
    public bool includeChildren;

    protected override void Start()
    {
        base.Start();
        if (tweenTarget == null)
            tweenTarget = gameObject;
    }

    protected override void PlayFor(bool forward)
    {
        Play(forward);
    }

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
