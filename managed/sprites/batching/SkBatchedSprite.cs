using QuarnEngine;

/// One object folded into a static batch: a sprite of one of the kit's kinds, a text label, or an
/// empty node whose transform still places its children. Plain data: the batcher fills toBatch,
/// boxCentre and boxHalfSize on every build.
[System.Serializable]
public class SkBatchedSprite
{
    public enum Kind
    {
        Empty = 0,
        Plain = 1,
        Repeated = 2,
        NineSlice = 3,
        Cropped = 4,
        Label = 5,
    }

    [System.Flags]
    public enum Option
    {
        /// The sized kinds (Repeated, NineSlice, Cropped) get a box collider.
        AddBox = 1,
        /// The NineSlice kind leaves out its centre cell.
        HollowCentre = 2,
    }

    public string displayName = "";
    public SkSpriteCatalog catalog;
    public string labelText = "";
    public Kind kind = Kind.Plain;
    public int parentIndex = -1;
    public int entryIndex = 0;
    public int labelDataIndex = -1;
    public Quaternion turnInParent = Quaternion.identity;
    public Vector3 offsetInParent = Vector3.zero;
    public Vector3 scaleInParent = Vector3.one;
    public Color tint = Color.white;
    public Vector3 meshScale = Vector3.one;
    public Vector2 cornerLow = Vector2.zero;
    public Vector2 cornerHigh = Vector2.zero;
    public Vector2 pixelSize = Vector2.zero;
    public Vector2 boxDepth = new Vector2(0f, 1f);
    public Option options = 0;
    public int anchorCode = 0;
    public Matrix4x4 toBatch = Matrix4x4.identity;
    public Vector3 boxCentre = Vector3.zero;
    public Vector3 boxHalfSize = Vector3.zero;

    public float BoxCentreZ
    {
        get { return boxDepth.x; }
        set { boxDepth.x = value; }
    }

    public float BoxHalfDepth
    {
        get { return boxDepth.y; }
        set { boxDepth.y = value; }
    }

    public string LabelText
    {
        get { return labelText; }
        set { labelText = value; }
    }

    public Vector2 CropLow
    {
        get { return cornerLow; }
        set { cornerLow = value; }
    }

    public Vector2 BorderLeftBottom
    {
        get { return cornerLow; }
        set { cornerLow = value; }
    }

    public Vector2 CropHigh
    {
        get { return cornerHigh; }
        set { cornerHigh = value; }
    }

    public Vector2 BorderRightTop
    {
        get { return cornerHigh; }
        set { cornerHigh = value; }
    }

    public Vector2 PixelSize
    {
        get { return pixelSize; }
        set { pixelSize = value; }
    }

    public Vector3 BoxCentre
    {
        get { return boxCentre; }
        set { boxCentre = value; }
    }

    public Vector3 BoxHalfSize
    {
        get { return boxHalfSize; }
        set { boxHalfSize = value; }
    }

    public bool HasGeometry
    {
        get { return kind != Kind.Empty; }
    }

    public bool TestOption(Option bits)
    {
        return (options & bits) != 0;
    }

    public void SetOption(Option bits, bool on)
    {
        if (on)
            options |= bits;
        else
            options &= ~bits;
    }

    /// The record's sprite definition, or null without a collection or with entry index -1. An
    /// index past the definitions raises the runtime's index error.
    public SkSpriteEntry GetEntry()
    {
        if (entryIndex == -1 || catalog == null)
            return null;
        return catalog.GetPlatformInst().definitions[entryIndex];
    }
}
