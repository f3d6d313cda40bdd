using System.Collections.Generic;
using QuarnEngine;

/// Animates the atlas sprite on its object by switching it through the atlas's sprites whose names
/// begin with a prefix, in name order, at a fixed frame rate, once or in a loop; every shown frame
/// is snapped to its pixel size. It runs on the game's clock, so it pauses with the game.
public class UISpriteFlipbook : MonoBehaviour
{
    /// The beginning of the names of the sprites played; empty plays every sprite of the atlas (NamePrefix).
    public string namePrefix = "";
    /// The atlas sprite switched through the frames; null takes the one on the object.
    public UIAtlasSprite targetSprite;
    readonly List<string> frameNames = new List<string>();
    /// How many frames are shown a second (30 by default); 0 or less stops the flipbook.
    public int framesPerSecond = 30;
    /// Whether the flipbook starts again after the last frame (on by default) or stops.
    public bool loops = true;
    float elapsed;
    int frameIndex;
    bool playing = true;

    /// How many frames the flipbook has.
    public int FrameCount { get { return frameNames.Count; } }
    /// How many frames are shown a second; 0 or less stops the flipbook.
    public int FramesPerSecond { get { return framesPerSecond; } set { framesPerSecond = value; } }
    /// Whether the flipbook starts again after the last frame.
    public bool Loops { get { return loops; } set { loops = value; } }
    /// Whether the flipbook is running; false once a flipbook that does not loop has passed its last frame.
    public bool IsPlaying { get { return playing; } }
    /// The index of the frame shown, in name order.
    public int FrameIndex { get { return frameIndex; } }
    internal List<string> FrameNames { get { return frameNames; } }

    /// The beginning of the names of the sprites played; setting another gathers the frames again.
    public string NamePrefix
    {
        get { return namePrefix; }
        set
        {
            if (namePrefix != value)
            {
                namePrefix = value;
                RebuildFrameList();
            }
        }
    }

    /// Gathers the frames again: the names of the atlas's sprites that begin with the prefix, in name order (the invariant culture's).
    public void RebuildFrameList()
    {
        if (targetSprite == null)
            targetSprite = GetComponent<UIAtlasSprite>();
        frameNames.Clear();
        if (targetSprite != null && targetSprite.SpriteAtlas != null)
        {
            List<UISpriteRecord> records = targetSprite.SpriteAtlas.SpriteRecords;
            for (int i = 0; i < records.Count; ++i)
            {
                string name = records[i].recordName;
                if (string.IsNullOrEmpty(namePrefix) || (name != null && UIKitHelpers.StartsWithInvariant(name, namePrefix)))
                    frameNames.Add(name);
            }
        }
        frameNames.Sort(UIKitHelpers.CompareNames);
    }

    /// Gathers the frames.
    public void Start()
    {
        RebuildFrameList();
    }

    /// Moves on to the next frame when its time has come on the game's clock (at most one frame an update), once there are two frames or more.
    public void Update()
    {
        Step(Time.deltaTime);
    }

    internal void Step(float delta)
    {
        if (!playing || frameNames.Count < 2 || !Application.isPlaying || framesPerSecond <= 0)
            return;
        elapsed += delta;
        float rate = 1f / framesPerSecond;
        if (rate >= elapsed)
            return;
        elapsed -= rate;
        if (++frameIndex >= frameNames.Count)
        {
            frameIndex = 0;
            playing = loops;
        }
        if (playing)
            Show(frameIndex);
    }

    void Show(int index)
    {
        targetSprite.SetSpriteName(frameNames[index]);
        targetSprite.SnapToPixels();
    }

    /// Plays again from the first frame, which is shown at once.
    public void Restart()
    {
        playing = true;
        frameIndex = 0;
        if (targetSprite != null && frameNames.Count > 0)
            Show(0);
    }
}
