using QuarnEngine;

/// A plain sprite that carries its own animation settings and plays clips through a sprite animator
/// on the same object, which it finds or adds (with its settings) on first use. It reports the
/// animator's completions by clip index and its frame events with the frame record. Awake attaches
/// the animator, OnEnable and OnDisable install and remove the relays.
public class SkAnimatedSprite : SkPlainSprite
{
    /// Told that the sprite's play-once clip reached its end, with the clip's index in the library (-1
    /// for a clip not in it).
    public delegate void ClipCompletedHandler(SkAnimatedSprite sprite, int clipIndex);
    /// Told that the play position reached a frame carrying an event, with the clip, the frame record
    /// and its index.
    public delegate void FrameEventHandler(SkAnimatedSprite sprite, SkSpriteAnimationClip clip, SkSpriteAnimationFrame frame, int frameIndex);

    /// The animator that plays the clips, found or added in Awake.
    public SkSpriteAnimator driver;
    /// The library an animator added by the sprite starts with (ClipSet reads and sets the animator's
    /// own).
    public SkSpriteAnimationLibrary clipSet;
    /// Called with the clip's library index when a play-once clip ends; null for none.
    [System.NonSerialized] public ClipCompletedHandler clipCompletedHandler;
    /// Called with the frame record when the play position reaches a frame carrying an event; null for
    /// none.
    [System.NonSerialized] public FrameEventHandler frameEventHandler;
    /// The start clip index an animator added by the sprite starts with (StartClipIndex reads and sets
    /// the animator's own).
    public int startClipIndex;
    /// Whether an animator added by the sprite plays its start clip when it starts.
    public bool autoPlay;
    /// Whether the sprite wants a box collider whatever its definition says.
    public bool wantsCollider;

    /// True when wantsCollider is set: the sprite then gets a box collider whatever its definition
    /// says.
    public override bool WantsBoxCollider()
    {
        return wantsCollider;
    }

    /// The animator on the same object, found or added (with the sprite's settings) when read first.
    public SkSpriteAnimator Driver
    {
        get
        {
            EnsureDriver();
            return driver;
        }
    }

    /// Finds the animator on the same object or adds one with the sprite's library, start clip and
    /// autoPlay; nothing happens when it has one.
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

    /// Builds the sprite like a plain sprite, then finds or adds its animator.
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

    /// The same as EnsureDriver; Awake runs it.
    public void AttachDriver()
    {
        EnsureDriver();
    }

    /// Makes the animator's completion and frame-event calls go to the sprite's handlers, replacing any
    /// others; OnEnable runs it.
    public void InstallRelays()
    {
        SkSpriteAnimator animator = Driver;
        animator.ClipCompleted = RelayClipCompleted;
        animator.FrameEventFired = RelayFrameEvent;
    }

    /// Clears the animator's completion and frame-event calls; OnDisable runs it.
    public void RemoveRelays()
    {
        if (driver == null)
            return;
        driver.ClipCompleted = null;
        driver.FrameEventFired = null;
    }

    /// Calls clipCompletedHandler with the clip's index in the animator's library (-1 when it is not
    /// there).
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

    /// Calls frameEventHandler with the clip's frame record at the index.
    public void RelayFrameEvent(SkSpriteAnimator animator, SkSpriteAnimationClip clip, int frameIndex)
    {
        FrameEventHandler handler = frameEventHandler;
        if (handler == null)
            return;
        handler(this, clip, clip.FrameAt(frameIndex), frameIndex);
    }

    /// Adds an animated sprite showing the first frame of the library's clip at the index, playing from
    /// that library. An animator the object already had keeps its own library; the one the sprite adds
    /// (in Awake, before the library is known here) is given it.
    public static SkAnimatedSprite AddTo(GameObject owner, SkSpriteAnimationLibrary library, int clipIndex)
    {
        SkSpriteAnimationClip clip = library.entries[clipIndex];
        bool hadAnimator = owner.GetComponent<SkSpriteAnimator>() != null;
        SkAnimatedSprite sprite = owner.AddComponent<SkAnimatedSprite>();
        SkSpriteAnimationFrame first = clip.frameList[0];
        sprite.SetCollectionAndSprite(first.spriteCatalog, first.spriteIndex);
        sprite.clipSet = library;
        if (!hadAnimator && sprite.driver != null)
            sprite.driver.clipSet = library;
        return sprite;
    }

    /// The animator's clip library.
    public SkSpriteAnimationLibrary ClipSet
    {
        get { return Driver.ClipSet; }
        set { Driver.ClipSet = value; }
    }

    /// The library index of the animator's start clip.
    public int StartClipIndex
    {
        get { return Driver.StartClipIndex; }
        set { Driver.StartClipIndex = value; }
    }

    /// While true the animator's play position stands still.
    public bool Held
    {
        get { return Driver.Held; }
        set { Driver.Held = value; }
    }

    /// Plays the library's clip of that name from its start; an error is logged when there is none.
    public void PlayClip(string name) { Driver.PlayByName(name); }
    /// Plays the library's clip of that name from the frame; an error is logged when there is none.
    public void PlayClipAtFrame(string name, int frame) { Driver.PlayClipAtFrame(name, frame); }
    /// Plays the library's clip of that name from startTime seconds in; an error is logged when there
    /// is none.
    public void PlayClipAt(string name, float startTime) { Driver.PlayClipAt(name, startTime); }
    /// Plays the clip from startTime seconds in.
    public void PlayClipAt(SkSpriteAnimationClip clip, float startTime) { Driver.PlayClipAt(clip, startTime); }
    /// Plays the clip from startTime seconds in at fpsOverride frames per second (0: the clip's rate).
    public void PlayClip(SkSpriteAnimationClip clip, float startTime, float fpsOverride) { Driver.PlayClip(clip, startTime, fpsOverride); }
    /// The clip the animator plays (or last played).
    public SkSpriteAnimationClip ActiveClip { get { return Driver.ActiveClip; } }
    /// The seconds of the active clip played so far.
    public float ElapsedSeconds { get { return Driver.ElapsedSeconds; } }

    /// The frames per second of the playing clip; setting 0 or less takes the clip's own rate.
    public float PlaybackFps
    {
        get { return Driver.PlaybackFps; }
        set { Driver.PlaybackFps = value; }
    }

    /// Stops playing; the sprite keeps its frame.
    public void Halt() { Driver.Halt(); }
    /// Stops playing and shows the active clip's first frame.
    public void HaltAtFirstFrame() { Driver.HaltAtFirstFrame(); }
    /// True while that clip plays.
    public bool IsRunning(SkSpriteAnimationClip clip) { return Driver.IsRunning(clip); }
    /// The library index of the clip of that name, or -1.
    public int FindClipIndex(string name) { return Driver.FindClipIndex(name); }
    /// The library's clip of that name, or null.
    public SkSpriteAnimationClip FindClip(string name) { return Driver.FindClip(name); }
    /// Stands the play position still until Release.
    public void Hold() { Driver.Hold(); }
    /// Lets the play position move again after Hold.
    public void Release() { Driver.Release(); }
    /// Shows the frame of the active clip and fires its events.
    public void ShowFrameAt(int frame) { Driver.ShowFrameAt(frame); }
    /// Shows the frame of the active clip (wrapped into its frames), firing its events when asked.
    public void ShowFrameAt(int frame, bool fire) { Driver.ShowFrameAt(frame, fire); }
    /// Moves the play position by deltaTime seconds, showing the frame it reaches and firing the events
    /// passed.
    public void AdvancePlayhead(float deltaTime) { Driver.AdvancePlayhead(deltaTime); }

    /// Plays the animator's start clip from its start; without one nothing happens. This form and the
    /// two below always play the start clip, not the active one.
    public void PlayClip()
    {
        SkSpriteAnimationClip start = Driver.StartClip;
        if (start != null)
            Driver.PlayClip(start, 0f, 0f);
    }

    /// Plays the animator's start clip from startTime seconds in; without one nothing happens.
    public void PlayClipAt(float startTime)
    {
        SkSpriteAnimationClip start = Driver.StartClip;
        if (start != null)
            Driver.PlayClipAt(start, startTime);
    }

    /// Plays the animator's start clip from the frame; without one nothing happens.
    public void PlayClipAtFrame(int frame)
    {
        SkSpriteAnimationClip start = Driver.StartClip;
        if (start != null)
            Driver.PlayClipAtFrame(start, frame);
    }

    /// True while a clip plays.
    public bool Running { get { return Driver.Running; } }
    /// True while a clip plays.
    public bool IsRunningNow() { return Driver.Running; }
    /// True while a clip plays; the argument is not used.
    public bool IsRunningNow(object ignored) { return Driver.Running; }

    /// While true every animator's play position stands still.
    public static bool AllHeld
    {
        get { return SkSpriteAnimator.AllHeld; }
        set { SkSpriteAnimator.AllHeld = value; }
    }

    /// 0: as a rate, the clip's own frame rate.
    public static float UseClipFps
    {
        get { return 0f; }
    }
}
