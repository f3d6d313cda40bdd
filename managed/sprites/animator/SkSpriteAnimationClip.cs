using QuarnEngine;

/// One flip-book frame: which sprite it shows and, optionally, the event it fires when reached.
[System.Serializable]
public class SkSpriteAnimationFrame
{
    /// The collection that holds the frame's sprite.
    public SkSpriteCatalog spriteCatalog;
    /// The text the frame's event carries.
    public string eventText = "";
    /// The index of the frame's sprite in spriteCatalog (-1: none set).
    public int spriteIndex;
    /// Whether reaching this frame fires the animator's frame event.
    public bool firesEvent;
    /// The whole number the frame's event carries.
    public int eventNumber;
    /// The float the frame's event carries.
    public float eventValue;

    /// Copies the source's sprite and its event settings.
    public void TakeFrom(SkSpriteAnimationFrame source)
    {
        TakeFrom(source, true);
    }

    /// Copies the source's sprite, and its event settings too when full is true.
    public void TakeFrom(SkSpriteAnimationFrame source, bool full)
    {
        spriteCatalog = source.spriteCatalog;
        spriteIndex = source.spriteIndex;
        if (full)
            TakeEventFrom(source);
    }

    /// Copies the source's event switch, text, number and value, leaving the sprite as it is.
    public void TakeEventFrom(SkSpriteAnimationFrame source)
    {
        firesEvent = source.firesEvent;
        eventText = source.eventText;
        eventNumber = source.eventNumber;
        eventValue = source.eventValue;
    }

    /// Clears the frame's event: no event fires, and its text, number and value are emptied.
    public void DropEvent()
    {
        firesEvent = false;
        eventNumber = 0;
        eventValue = 0f;
        eventText = "";
    }
}

/// A named list of frames played at a frame rate in one of the play modes.
[System.Serializable]
public class SkSpriteAnimationClip
{
    /// How a clip's play position picks its frame.
    public enum PlayMode
    {
        /// Plays the frames over and over from the first.
        Repeat = 0,
        /// Plays the frames once from the first, then repeats those from loopFirstFrame to the last.
        RepeatTail = 1,
        /// Plays the frames once, stays on the last and reports the clip's completion.
        PlayOnce = 2,
        /// Plays the frames forwards then backwards, over and over.
        BackAndForth = 3,
        /// Shows one frame picked at random and stops.
        RandomPick = 4,
        /// Repeats like Repeat, starting at a frame picked at random.
        RandomStartRepeat = 5,
        /// Shows the first frame and stops; a copied clip of this mode keeps only its first frame.
        FirstFrameOnly = 6,
    }

    /// The name a new clip gets, "Clip".
    public const string DefaultName = "Clip";

    /// The clip's name, by which the library and the animator find it.
    public string clipName = DefaultName;
    /// The clip's frames in play order; null counts as none.
    public SkSpriteAnimationFrame[] frameList;
    /// The frames per second the clip plays at unless the animator is given another rate.
    public float frameRate = 30f;
    /// The index of the first frame the RepeatTail mode repeats (kept within the clip's frames).
    public int loopFirstFrame;
    /// How the play position picks the frame: repeat, once, back and forth and so on.
    public PlayMode playMode = PlayMode.Repeat;

    /// A clip named "Clip" with no frames, repeating at 30 frames per second.
    public SkSpriteAnimationClip()
    {
    }

    /// A deep copy of the source clip, made by TakeFrom.
    public SkSpriteAnimationClip(SkSpriteAnimationClip source)
    {
        TakeFrom(source);
    }

    /// The number of frames, 0 when frameList is null.
    public int FrameCount
    {
        get { return frameList == null ? 0 : frameList.Length; }
    }

    /// Copies the settings and deep-copies the frames; a first-frame-only clip keeps one frame.
    public void TakeFrom(SkSpriteAnimationClip source)
    {
        clipName = source.clipName;
        frameRate = source.frameRate;
        loopFirstFrame = source.loopFirstFrame;
        playMode = source.playMode;
        if (source.frameList == null)
        {
            frameList = null;
            return;
        }
        frameList = new SkSpriteAnimationFrame[source.frameList.Length];
        for (int i = 0; i < frameList.Length; i++)
        {
            frameList[i] = new SkSpriteAnimationFrame();
            if (source.frameList[i] != null)
                frameList[i].TakeFrom(source.frameList[i]);
        }
        if (playMode == PlayMode.FirstFrameOnly && frameList.Length > 1)
        {
            frameList = new SkSpriteAnimationFrame[] { frameList[0] };
            Debug.LogError("Sprite clip '" + clipName + "' shows its first frame only: its other frames were dropped");
        }
    }

    /// Empties the clip: no name, no frames, 30 frames per second, Repeat.
    public void MakeBlank()
    {
        clipName = "";
        frameList = new SkSpriteAnimationFrame[0];
        frameRate = 30f;
        loopFirstFrame = 0;
        playMode = PlayMode.Repeat;
    }

    /// True when the clip has no name or no frames; the library hands out no blank clip by index.
    public bool IsBlank
    {
        get { return clipName == "" || frameList == null || frameList.Length == 0; }
    }

    /// The frame at the index, unchecked: an index outside the frames throws.
    public SkSpriteAnimationFrame FrameAt(int index)
    {
        return frameList[index];
    }
}
