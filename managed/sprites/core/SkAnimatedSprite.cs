using QuarnEngine;

/// A plain sprite that carries its own animation settings and plays clips through a sprite animator
/// on the same object, which it finds or adds (with its settings) on first use. It reports the
/// animator's completions by clip index and its frame events with the frame record. Awake attaches
/// the animator, OnEnable and OnDisable install and remove the relays.
public class SkAnimatedSprite : SkPlainSprite
{
    public delegate void ClipCompletedHandler(SkAnimatedSprite sprite, int clipIndex);
    public delegate void FrameEventHandler(SkAnimatedSprite sprite, SkSpriteAnimationClip clip, SkSpriteAnimationFrame frame, int frameIndex);

    public SkSpriteAnimator driver;
    public SkSpriteAnimationLibrary clipSet;
    [System.NonSerialized] public ClipCompletedHandler clipCompletedHandler;
    [System.NonSerialized] public FrameEventHandler frameEventHandler;
    public int startClipIndex;
    public bool autoPlay;
    public bool wantsCollider;

    public override bool WantsBoxCollider()
    {
        return wantsCollider;
    }

    public SkSpriteAnimator Driver
    {
        get
        {
            EnsureDriver();
            return driver;
        }
    }

    public void EnsureDriver()
    {
        if (driver != null)
            return;
        driver = GetComponent<SkSpriteAnimator>();
        if (driver == null)
        {
            driver = gameObject.AddComponent<SkSpriteAnimator>();
            driver.clipSet = clipSet;
            driver.startClipIndex = startClipIndex;
            driver.autoPlay = autoPlay;
        }
    }

    protected override void Awake()
    {
        base.Awake();
        AttachDriver();
    }

    void OnEnable()
    {
        InstallRelays();
    }

    void OnDisable()
    {
        RemoveRelays();
    }

    public void AttachDriver()
    {
        EnsureDriver();
    }

    public void InstallRelays()
    {
        SkSpriteAnimator animator = Driver;
        animator.ClipCompleted = RelayClipCompleted;
        animator.FrameEventFired = RelayFrameEvent;
    }

    public void RemoveRelays()
    {
        if (driver == null)
            return;
        driver.ClipCompleted = null;
        driver.FrameEventFired = null;
    }

    public void RelayClipCompleted(SkSpriteAnimator animator, SkSpriteAnimationClip clip)
    {
        ClipCompletedHandler handler = clipCompletedHandler;
        if (handler == null)
            return;
        int index = -1;
        SkSpriteAnimationLibrary library = animator.clipSet;
        if (library != null && library.entries != null)
            index = library.IndexOfClip(clip);
        handler(this, index);
    }

    public void RelayFrameEvent(SkSpriteAnimator animator, SkSpriteAnimationClip clip, int frameIndex)
    {
        FrameEventHandler handler = frameEventHandler;
        if (handler == null)
            return;
        handler(this, clip, clip.FrameAt(frameIndex), frameIndex);
    }

    public static SkAnimatedSprite AddTo(GameObject owner, SkSpriteAnimationLibrary library, int clipIndex)
    {
        SkSpriteAnimationClip clip = library.entries[clipIndex];
        SkAnimatedSprite sprite = owner.AddComponent<SkAnimatedSprite>();
        SkSpriteAnimationFrame first = clip.frameList[0];
        sprite.SetCollectionAndSprite(first.spriteCatalog, first.spriteIndex);
        sprite.clipSet = library;
        return sprite;
    }

    public SkSpriteAnimationLibrary ClipSet
    {
        get { return Driver.ClipSet; }
        set { Driver.ClipSet = value; }
    }

    public int StartClipIndex
    {
        get { return Driver.StartClipIndex; }
        set { Driver.StartClipIndex = value; }
    }

    public bool Held
    {
        get { return Driver.Held; }
        set { Driver.Held = value; }
    }

    public void PlayClip(string name) { Driver.PlayByName(name); }
    public void PlayClipAtFrame(string name, int frame) { Driver.PlayClipAtFrame(name, frame); }
    public void PlayClipAt(string name, float startTime) { Driver.PlayClipAt(name, startTime); }
    public void PlayClipAt(SkSpriteAnimationClip clip, float startTime) { Driver.PlayClipAt(clip, startTime); }
    public void PlayClip(SkSpriteAnimationClip clip, float startTime, float fpsOverride) { Driver.PlayClip(clip, startTime, fpsOverride); }
    public SkSpriteAnimationClip ActiveClip { get { return Driver.ActiveClip; } }
    public float ElapsedSeconds { get { return Driver.ElapsedSeconds; } }

    public float PlaybackFps
    {
        get { return Driver.PlaybackFps; }
        set { Driver.PlaybackFps = value; }
    }

    public void Halt() { Driver.Halt(); }
    public void HaltAtFirstFrame() { Driver.HaltAtFirstFrame(); }
    public bool IsRunning(SkSpriteAnimationClip clip) { return Driver.IsRunning(clip); }
    public int FindClipIndex(string name) { return Driver.FindClipIndex(name); }
    public SkSpriteAnimationClip FindClip(string name) { return Driver.FindClip(name); }
    public void Hold() { Driver.Hold(); }
    public void Release() { Driver.Release(); }
    public void ShowFrameAt(int frame) { Driver.ShowFrameAt(frame); }
    public void ShowFrameAt(int frame, bool fire) { Driver.ShowFrameAt(frame, fire); }
    public void AdvancePlayhead(float deltaTime) { Driver.AdvancePlayhead(deltaTime); }

    /// The forms that always play the animator's start clip; without one they do nothing.
    public void PlayClip()
    {
        SkSpriteAnimationClip start = Driver.StartClip;
        if (start != null)
            Driver.PlayClip(start, 0f, 0f);
    }

    public void PlayClipAt(float startTime)
    {
        SkSpriteAnimationClip start = Driver.StartClip;
        if (start != null)
            Driver.PlayClipAt(start, startTime);
    }

    public void PlayClipAtFrame(int frame)
    {
        SkSpriteAnimationClip start = Driver.StartClip;
        if (start != null)
            Driver.PlayClipAtFrame(start, frame);
    }

    public bool Running { get { return Driver.Running; } }
    public bool IsRunningNow() { return Driver.Running; }
    public bool IsRunningNow(object ignored) { return Driver.Running; }

    public static bool AllHeld
    {
        get { return SkSpriteAnimator.AllHeld; }
        set { SkSpriteAnimator.AllHeld = value; }
    }

    public static float UseClipFps
    {
        get { return 0f; }
    }
}
