using System.Collections.Generic;
using QuarnEngine;

/// Animates the atlas sprite on its object by switching it through the atlas's sprites whose names
/// begin with a prefix, in name order, at a fixed frame rate, once or in a loop; every shown frame
/// is snapped to its pixel size. It runs on the game's clock, so it pauses with the game.
public class UISpriteFlipbook : MonoBehaviour
{
    public string namePrefix = "";
    public UIAtlasSprite targetSprite;
    readonly List<string> frameNames = new List<string>();
    public int framesPerSecond = 30;
    public bool loops = true;
    float elapsed;
    int frameIndex;
    bool playing = true;

    public int FrameCount { get { return frameNames.Count; } }
    public int FramesPerSecond { get { return framesPerSecond; } set { framesPerSecond = value; } }
    public bool Loops { get { return loops; } set { loops = value; } }
    public bool IsPlaying { get { return playing; } }
    public int FrameIndex { get { return frameIndex; } }
    internal List<string> FrameNames { get { return frameNames; } }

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

    public void Start()
    {
        RebuildFrameList();
    }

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

    public void Restart()
    {
        playing = true;
        frameIndex = 0;
        if (targetSprite != null && frameNames.Count > 0)
            Show(0);
    }
}
