using QuarnEngine;

/// Told that a play-once clip reached its end.
public delegate void SkClipCompleted(SkSpriteAnimator animator, SkSpriteAnimationClip clip);
/// Told that the play position passed a frame that carries an event.
public delegate void SkFrameEventFired(SkSpriteAnimator animator, SkSpriteAnimationClip clip, int frame);

/// Plays one clip at a time on the sprite of its game object: the play position advances every
/// frame, the clip's play mode picks the frame, frame events fire for every frame passed and the
/// end of a play-once clip is reported. The sprite is touched only when the frame changes.
/// Awake checks for the sprite, Start plays the start clip when asked, Update advances.
public class SkSpriteAnimator : MonoBehaviour
{
    /// The animator's state bits.
    [System.Flags]
    public enum Flags
    {
        /// A clip is playing.
        Running = 1,
        /// The play position stands still.
        Held = 2,
    }

    /// The library of clips the animator plays from.
    public SkSpriteAnimationLibrary clipSet;
    /// The clip playing (or last played).
    public SkSpriteAnimationClip activeClip;
    /// Called when a play-once clip reaches its end, and when asked to play a null clip.
    [System.NonSerialized] public SkClipCompleted ClipCompleted;
    /// Called for each frame with an event that the play position reaches or passes.
    [System.NonSerialized] public SkFrameEventFired FrameEventFired;
    [System.NonSerialized] SkBaseSprite cachedSprite;
    /// The library index of the clip Start plays when autoPlay is set.
    public int startClipIndex;
    /// Whether Start plays the start clip.
    public bool autoPlay;
    [System.NonSerialized] float playhead;
    [System.NonSerialized] float rate = -1f;
    [System.NonSerialized] int shownFrame = -1;
    [System.NonSerialized] Flags flags;

    static Flags sharedFlags;

    const string MissingClipLead = "Sprite animator: no clip named '";
    const string MissingClipTail = "' in its library";

    /// The clip library.
    public SkSpriteAnimationLibrary ClipSet
    {
        get { return clipSet; }
        set { clipSet = value; }
    }

    /// The library index of the start clip.
    public int StartClipIndex
    {
        get { return startClipIndex; }
        set { startClipIndex = value; }
    }

    /// The start clip, or null.
    public SkSpriteAnimationClip StartClip
    {
        get { return GetClipByIndex(startClipIndex); }
    }

    /// The clip playing (or last played).
    public SkSpriteAnimationClip ActiveClip
    {
        get { return activeClip; }
    }

    /// True while a clip plays.
    public bool Running
    {
        get { return (flags & Flags.Running) != 0; }
    }

    /// While true the play position stands still.
    public bool Held
    {
        get { return (flags & Flags.Held) != 0; }
        set { flags = value ? flags | Flags.Held : flags & ~Flags.Held; }
    }

    /// While true every animator's play position stands still.
    public static bool AllHeld
    {
        get { return (sharedFlags & Flags.Held) != 0; }
        set { sharedFlags = value ? Flags.Held : 0; }
    }

    /// 0: as a rate, the clip's own frame rate.
    public static float UseClipFps
    {
        get { return 0f; }
    }

    /// The frames per second of the playing clip; setting 0 or less takes the clip's own rate.
    public float PlaybackFps
    {
        get { return rate; }
        set
        {
            if (activeClip == null)
                return;
            rate = value > 0f ? value : activeClip.frameRate;
        }
    }

    /// The seconds of the clip played so far: 0 before a clip is played, and for a clip whose frame
    /// rate is 0 (it stands on its frame).
    public float ElapsedSeconds
    {
        get
        {
            if (activeClip == null)
                return 0f;
            if (rate > 0f)
                return playhead / rate;
            return activeClip.frameRate == 0f ? 0f : playhead / activeClip.frameRate;
        }
    }

    /// The frame index of the current play position, 0 without a clip or frames.
    public int FrameAtPlayhead
    {
        get
        {
            int n = activeClip == null ? 0 : activeClip.FrameCount;
            if (n == 0)
                return 0;
            int t = Trunc(playhead);
            switch (activeClip.playMode)
            {
                case SkSpriteAnimationClip.PlayMode.PlayOnce:
                    return System.Math.Min(t, n - 1);
                case SkSpriteAnimationClip.PlayMode.Repeat:
                case SkSpriteAnimationClip.PlayMode.RandomStartRepeat:
                    return Wrap(t, n);
                case SkSpriteAnimationClip.PlayMode.RepeatTail:
                    return TailFrame(t, n, activeClip.loopFirstFrame);
                case SkSpriteAnimationClip.PlayMode.BackAndForth:
                    return PingPongFrame(t, n);
                default:
                    Debug.LogError("Sprite animator: this play mode has no frame at a play position");
                    return Wrap(t, n);
            }
        }
    }

    /// The sprite on the same game object that the animator changes; an error is logged when there is none.
    public virtual SkBaseSprite TargetSprite
    {
        get
        {
            if (cachedSprite == null)
            {
                cachedSprite = GetComponent<SkBaseSprite>();
                if (cachedSprite == null)
                    Debug.LogError("Sprite animator on '" + gameObject.name + "' has no sprite to animate");
            }
            return cachedSprite;
        }
    }

    /// The library's clip at the index, or null.
    public SkSpriteAnimationClip GetClipByIndex(int index)
    {
        return clipSet == null ? null : clipSet.GetClipByIndex(index);
    }

    /// The library's clip of that name, or null.
    public SkSpriteAnimationClip FindClip(string name)
    {
        return clipSet ? clipSet.FindClip(name) : null;
    }

    /// The library index of the clip of that name, or -1.
    public int FindClipIndex(string name)
    {
        return clipSet == null ? -1 : clipSet.FindClipIndex(name);
    }

    /// FindClip, logging an error when there is no such clip.
    public SkSpriteAnimationClip FindClipOrReport(string name)
    {
        if (clipSet == null)
        {
            Debug.LogError("Sprite animator: no clip library to look '" + name + "' up in");
            return null;
        }
        SkSpriteAnimationClip clip = clipSet.FindClip(name);
        if (clip == null)
            ReportMissingClipName(name);
        return clip;
    }

    /// Logs that the library has no clip of that name.
    public void ReportMissingClipName(string name)
    {
        Debug.LogError(MissingClipLead + name + MissingClipTail);
    }

    /// Logs that the library has no clip at that index.
    public void ReportMissingClipIndex(int index)
    {
        Debug.LogError("Sprite animator: no clip at index '" + index.ToString() + MissingClipTail);
    }

    /// Plays the active clip (the start clip when there is none) from its start.
    public void PlayClip()
    {
        if (activeClip == null)
            activeClip = StartClip;
        PlayClip(activeClip);
    }

    /// Plays the clip from its start; a null clip logs an error and stops.
    public void PlayClip(SkSpriteAnimationClip clip)
    {
        PlayClip(clip, 0f, 0f);
    }

    /// Plays the library's clip of that name; an error is logged when there is none.
    public void PlayByName(string name)
    {
        PlayClip(FindClipOrReport(name));
    }

    /// Plays the clip from startTime seconds in.
    public void PlayClipAt(SkSpriteAnimationClip clip, float startTime)
    {
        PlayClip(clip, startTime, 0f);
    }

    /// Plays the active clip (the start clip when there is none) from startTime seconds in.
    public void PlayClipAt(float startTime)
    {
        if (activeClip == null)
            activeClip = StartClip;
        PlayClipAt(activeClip, startTime);
    }

    /// Plays the library's clip of that name from startTime seconds in; an error is logged when there is none.
    public void PlayClipAt(string name, float startTime)
    {
        SkSpriteAnimationClip clip = FindClip(name);
        if (clip == null)
        {
            ReportMissingClipName(name);
            return;
        }
        PlayClipAt(clip, startTime);
    }

    /// Plays the clip from the frame (turned into a time by the clip's frame rate). A null clip
    /// has no rate to turn the frame into a time: it goes to the null-clip report. A clip of frame
    /// rate 0 stands on that frame, stopped.
    public void PlayClipAtFrame(SkSpriteAnimationClip clip, int frame)
    {
        if (clip == null)
        {
            PlayClip(null, 0f, 0f);
            return;
        }
        if (clip.frameRate == 0f)
        {
            if (clip.playMode == SkSpriteAnimationClip.PlayMode.FirstFrameOnly || clip.playMode == SkSpriteAnimationClip.PlayMode.RandomPick ||
                clip.playMode == SkSpriteAnimationClip.PlayMode.RandomStartRepeat)
                PlayClip(clip, 0f, 0f);
            else
                StandOnFrame(clip, frame);
            return;
        }
        PlayClipAt(clip, (frame + 0.001f) / clip.frameRate);
    }

    /// Plays the active clip (the start clip when there is none) from the frame.
    public void PlayClipAtFrame(int frame)
    {
        if (activeClip == null)
            activeClip = StartClip;
        PlayClipAtFrame(activeClip, frame);
    }

    /// Plays the library's clip of that name from the frame.
    public void PlayClipAtFrame(string name, int frame)
    {
        PlayClipAtFrame(FindClipOrReport(name), frame);
    }

    /// Plays the clip from startTime seconds in at fpsOverride frames per second (0: the clip's rate); the clip already playing, asked from its start, only takes the new rate.
    public void PlayClip(SkSpriteAnimationClip clip, float startTime, float fpsOverride)
    {
        if (clip == null)
        {
            Debug.LogError("Sprite animator: asked to play no clip");
            // Stopped before the report, so that a clip started from the completion handler
            // keeps playing.
            flags &= ~Flags.Running;
            FinishClip();
            return;
        }
        float clipRate = fpsOverride > 0f ? fpsOverride : clip.frameRate;
        if (startTime == 0f && IsRunning(clip))
        {
            rate = clipRate;
            return;
        }
        flags |= Flags.Running;
        activeClip = clip;
        rate = clipRate;
        int n = clip.FrameCount;
        if (n == 0)
        {
            // Nothing to show: the clip stops where it is.
            playhead = 0f;
            flags &= ~Flags.Running;
            return;
        }
        if (clip.playMode == SkSpriteAnimationClip.PlayMode.FirstFrameOnly)
        {
            JumpToClipTime(clip, 0f);
            flags &= ~Flags.Running;
        }
        else if (clip.playMode == SkSpriteAnimationClip.PlayMode.RandomPick ||
                 clip.playMode == SkSpriteAnimationClip.PlayMode.RandomStartRepeat)
        {
            JumpToClipTime(clip, Random.Range(0, n));
            if (clip.playMode == SkSpriteAnimationClip.PlayMode.RandomPick)
            {
                shownFrame = -1;
                flags &= ~Flags.Running;
            }
            else if (rate == 0f)
            {
                flags &= ~Flags.Running;
            }
        }
        else if (rate == 0f)
        {
            // A rate of 0 never moves the play position: the clip stands on its first frame, stopped.
            JumpToClipTime(clip, 0f);
            flags &= ~Flags.Running;
        }
        else
        {
            float t = startTime * rate;
            if (clip.playMode == SkSpriteAnimationClip.PlayMode.PlayOnce && t >= n)
            {
                JumpToClipTime(clip, n - 1);
                flags &= ~Flags.Running;
            }
            else
            {
                JumpToClipTime(clip, t);
            }
        }
    }

    // Makes the clip current at rate 0 and shows the frame its play mode gives for that position,
    // stopped: nothing will move it.
    void StandOnFrame(SkSpriteAnimationClip clip, int frame)
    {
        activeClip = clip;
        rate = 0f;
        flags &= ~Flags.Running;
        playhead = 0f;
        if (clip.FrameCount == 0)
            return;
        playhead = frame;
        JumpToClipTime(clip, FrameAtPlayhead);
    }

    void JumpToClipTime(SkSpriteAnimationClip clip, float t)
    {
        playhead = t;
        int f = Wrap(Trunc(t), clip.FrameCount);
        SkSpriteAnimationFrame frame = clip.frameList[f];
        ApplySprite(frame.spriteCatalog, frame.spriteIndex);
        if (frame.firesEvent && FrameEventFired != null)
            FrameEventFired(this, clip, f);
        shownFrame = f;
    }

    void ShowFrame(int f)
    {
        if (f == shownFrame)
            return;
        SkSpriteAnimationFrame frame = activeClip.frameList[f];
        ApplySprite(frame.spriteCatalog, frame.spriteIndex);
        shownFrame = f;
    }

    // Fires the events of the frames after start up to and including last, walking in the
    // given direction; a walk that cannot reach last (a step that spanned a turn) stops at the
    // clip's ends instead of leaving the frame array.
    void FireFrameEvents(int start, int last, int direction)
    {
        if (FrameEventFired == null || start == last)
            return;
        SkSpriteAnimationClip clip = activeClip;
        int n = clip.FrameCount;
        for (int f = start + direction; f >= -1 && f <= n; f += direction)
        {
            if (f >= 0 && f < n && clip.frameList[f].firesEvent)
                FrameEventFired(this, clip, f);
            if (f == last)
                break;
        }
    }

    void FinishClip()
    {
        shownFrame = -1;
        if (ClipCompleted != null)
            ClipCompleted(this, activeClip);
    }

    /// Stops playing; the sprite keeps its frame.
    public void Halt()
    {
        flags &= ~Flags.Running;
    }

    /// Stops playing and shows the active clip's first frame.
    public void HaltAtFirstFrame()
    {
        if (activeClip != null && activeClip.FrameCount > 0)
        {
            SkSpriteAnimationFrame first = activeClip.frameList[0];
            ApplySprite(first.spriteCatalog, first.spriteIndex);
        }
        flags &= ~Flags.Running;
    }

    /// Stands the play position still until Release.
    public void Hold()
    {
        flags |= Flags.Held;
    }

    /// Lets the play position move again after Hold.
    public void Release()
    {
        flags &= ~Flags.Held;
    }

    /// True while that clip plays.
    public bool IsRunning(SkSpriteAnimationClip clip)
    {
        return Running && activeClip != null && ReferenceEquals(activeClip, clip);
    }

    /// True while the clip of that name plays.
    public bool IsRunning(string name)
    {
        return Running && activeClip != null && activeClip.clipName == name;
    }

    /// Shows the frame of the active clip and fires its events.
    public void ShowFrameAt(int frame)
    {
        ShowFrameAt(frame, true);
    }

    /// Shows the frame of the active clip (wrapped into its frames), firing its events when asked.
    public void ShowFrameAt(int frame, bool fire)
    {
        if (activeClip == null)
            activeClip = StartClip;
        if (activeClip == null || activeClip.FrameCount == 0)
            return;
        int shown = Wrap(frame, activeClip.FrameCount);
        ShowFrame(shown);
        if (fire && frame >= 0)
            FireFrameEvents(shown - 1, shown, 1);
    }

    /// Shows the collection's definition at the index on the target sprite.
    public virtual void ApplySprite(SkSpriteCatalog catalog, int index)
    {
        SkBaseSprite sprite = TargetSprite;
        if (sprite != null)
            sprite.SetCollectionAndSprite(catalog, index);
    }

    /// Adds an animator with the library to the game object, showing the first frame of the clip at the index.
    public static SkSpriteAnimator AddTo(GameObject owner, SkSpriteAnimationLibrary library, int clipIndex)
    {
        SkSpriteAnimationClip clip = library.GetClipByIndex(clipIndex);
        SkSpriteAnimator animator = owner.AddComponent<SkSpriteAnimator>();
        animator.clipSet = library;
        SkSpriteAnimationFrame first = clip.frameList[0];
        animator.ApplySprite(first.spriteCatalog, first.spriteIndex);
        return animator;
    }

    /// Moves the play position by deltaTime seconds, showing the frame it reaches and firing the events passed.
    public void AdvancePlayhead(float deltaTime)
    {
        if ((flags | sharedFlags) != Flags.Running)
            return;
        SkSpriteAnimationClip clip = activeClip;
        int n = clip == null ? 0 : clip.FrameCount;
        if (n == 0)
            return;
        playhead += deltaTime * rate;
        int p = shownFrame, t = Trunc(playhead);
        switch (clip.playMode)
        {
            case SkSpriteAnimationClip.PlayMode.Repeat:
            case SkSpriteAnimationClip.PlayMode.RandomStartRepeat:
            {
                int f = Wrap(t, n);
                ShowFrame(f);
                if (f < p)
                {
                    FireFrameEvents(p, n - 1, 1);
                    FireFrameEvents(-1, f, 1);
                }
                else
                {
                    FireFrameEvents(p, f, 1);
                }
                break;
            }
            case SkSpriteAnimationClip.PlayMode.RepeatTail:
            {
                int s = TailStart(clip.loopFirstFrame, n);
                if (t < s)
                {
                    ShowFrame(t);
                    FireFrameEvents(p, t, 1);
                    break;
                }
                int f = TailFrame(t, n, s);
                ShowFrame(f);
                if (p < s)
                {
                    FireFrameEvents(p, s - 1, 1);
                    FireFrameEvents(s - 1, f, 1);
                }
                else if (f < p)
                {
                    FireFrameEvents(p, n - 1, 1);
                    FireFrameEvents(s - 1, f, 1);
                }
                else
                {
                    FireFrameEvents(p, f, 1);
                }
                break;
            }
            case SkSpriteAnimationClip.PlayMode.BackAndForth:
            {
                int c = PingPongFrame(t, n);
                int d = PingPongGoingBack(t, n) || c < p ? -1 : 1;
                ShowFrame(c);
                FireFrameEvents(p, c, d);
                break;
            }
            case SkSpriteAnimationClip.PlayMode.PlayOnce:
                if (t >= n)
                {
                    ShowFrame(n - 1);
                    flags &= ~Flags.Running;
                    FireFrameEvents(p, n - 1, 1);
                    FinishClip();
                }
                else
                {
                    ShowFrame(t);
                    FireFrameEvents(p, t, 1);
                }
                break;
        }
    }

    /// AdvancePlayhead by this frame's Time.deltaTime; Update calls it.
    public virtual void PerFrameUpdate()
    {
        AdvancePlayhead(Time.deltaTime);
    }

    void Awake()
    {
        CheckSprite();
    }

    void Start()
    {
        AutoStart();
    }

    void Update()
    {
        PerFrameUpdate();
    }

    void CheckSprite()
    {
        if (TargetSprite == null)
            enabled = false;
    }

    void AutoStart()
    {
        if (autoPlay)
            PlayClip(StartClip);
    }

    static int Trunc(float value)
    {
        return (int)value;
    }

    // Remainder that stays in 0..n-1 also for negative numbers; n is at least 1.
    static int Wrap(int value, int n)
    {
        int r = value % n;
        return r < 0 ? r + n : r;
    }

    // A repeated tail that starts at or past the last frame repeats the last frame.
    static int TailStart(int loopFirstFrame, int n)
    {
        return System.Math.Max(0, System.Math.Min(loopFirstFrame, n - 1));
    }

    static int TailFrame(int t, int n, int loopFirstFrame)
    {
        int s = TailStart(loopFirstFrame, n);
        return t < s ? System.Math.Max(t, 0) : s + Wrap(t - s, n - s);
    }

    // One frame has no way back: the period 2n - 2 would be 0.
    static int PingPongFrame(int t, int n)
    {
        if (n == 1)
            return 0;
        int c = Wrap(t, 2 * n - 2);
        return c >= n ? 2 * n - 2 - c : c;
    }

    static bool PingPongGoingBack(int t, int n)
    {
        return n > 1 && Wrap(t, 2 * n - 2) >= n;
    }
}
