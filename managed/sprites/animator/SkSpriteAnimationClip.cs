using QuarnEngine;

/// One flip-book frame: which sprite it shows and, optionally, the event it fires when reached.
[System.Serializable]
public class SkSpriteAnimationFrame
{
    public SkSpriteCatalog spriteCatalog;
    public string eventText = "";
    public int spriteIndex;
    public bool firesEvent;
    public int eventNumber;
    public float eventValue;

    public void TakeFrom(SkSpriteAnimationFrame source)
    {
        TakeFrom(source, true);
    }

    public void TakeFrom(SkSpriteAnimationFrame source, bool full)
    {
        spriteCatalog = source.spriteCatalog;
        spriteIndex = source.spriteIndex;
        if (full)
            TakeEventFrom(source);
    }

    public void TakeEventFrom(SkSpriteAnimationFrame source)
    {
        firesEvent = source.firesEvent;
        eventText = source.eventText;
        eventNumber = source.eventNumber;
        eventValue = source.eventValue;
    }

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
    public enum PlayMode
    {
        Repeat = 0,
        RepeatTail = 1,
        PlayOnce = 2,
        BackAndForth = 3,
        RandomPick = 4,
        RandomStartRepeat = 5,
        FirstFrameOnly = 6,
    }

    public const string DefaultName = "Clip";

    public string clipName = DefaultName;
    public SkSpriteAnimationFrame[] frameList;
    public float frameRate = 30f;
    public int loopFirstFrame;
    public PlayMode playMode = PlayMode.Repeat;

    public SkSpriteAnimationClip()
    {
    }

    public SkSpriteAnimationClip(SkSpriteAnimationClip source)
    {
        TakeFrom(source);
    }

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

    public void MakeBlank()
    {
        clipName = "";
        frameList = new SkSpriteAnimationFrame[0];
        frameRate = 30f;
        loopFirstFrame = 0;
        playMode = PlayMode.Repeat;
    }

    public bool IsBlank
    {
        get { return clipName == "" || frameList == null || frameList.Length == 0; }
    }

    public SkSpriteAnimationFrame FrameAt(int index)
    {
        return frameList[index];
    }
}
