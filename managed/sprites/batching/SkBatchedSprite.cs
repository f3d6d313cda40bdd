using QuarnEngine;

/// One object folded into a static batch: a sprite of one of the kit's kinds, a text label, or an
/// empty node whose transform still places its children. Plain data: the batcher fills boxCentre
/// and boxHalfSize on every build, and toBatch when it migrates data of an older version.
[System.Serializable]
public class SkBatchedSprite
{
    /// What a batch record draws.
    public enum Kind
    {
        /// Draws nothing: a node whose matrix places its children (the batcher orders empties last).
        Empty = 0,
        /// The sprite definition as it is, with its own collider data.
        Plain = 1,
        /// Copies of the sprite repeated over pixelSize, like a pattern sprite.
        Repeated = 2,
        /// A nine-slice panel of pixelSize with the borders in cornerLow and cornerHigh.
        NineSlice = 3,
        /// The part of the sprite between cornerLow and cornerHigh (shares of its size).
        Cropped = 4,
        /// A text label: labelText drawn with the batcher's label data at labelDataIndex.
        Label = 5,
    }

    /// Option bits of a batch record.
    [System.Flags]
    public enum Option
    {
        /// The sized kinds (Repeated, NineSlice, Cropped) get a box collider.
        AddBox = 1,
        /// The NineSlice kind leaves out its centre cell.
        HollowCentre = 2,
    }

    /// The name of the object the record stands for.
    public string displayName = "";
    /// The sprite collection the record draws from.
    public SkSpriteCatalog catalog;
    /// The text a Label record draws.
    public string labelText = "";
    /// What the record draws; Plain when made.
    public Kind kind = Kind.Plain;
    /// The index of the record whose matrix places this one, -1 for none; an index outside the records
    /// is cleared with a warning.
    public int parentIndex = -1;
    /// The index of the sprite definition in catalog; -1 for none.
    public int entryIndex = 0;
    /// The index of a Label record's settings in the batcher's labelData; -1 for none.
    public int labelDataIndex = -1;
    /// The record's rotation in its parent, also turning its normals and tangents.
    public Quaternion turnInParent = Quaternion.identity;
    /// The record's position in its parent.
    public Vector3 offsetInParent = Vector3.zero;
    /// The record's scale in its parent.
    public Vector3 scaleInParent = Vector3.one;
    /// The vertex colour of a sprite record (a label takes its own colours).
    public Color tint = Color.white;
    /// The sprite's own geometry scale, applied before the record's matrix.
    public Vector3 meshScale = Vector3.one;
    /// A Cropped record's low crop corner, or a NineSlice record's left and bottom borders (CropLow,
    /// BorderLeftBottom).
    public Vector2 cornerLow = Vector2.zero;
    /// A Cropped record's high crop corner, or a NineSlice record's right and top borders (CropHigh,
    /// BorderRightTop).
    public Vector2 cornerHigh = Vector2.zero;
    /// The size of a Repeated or NineSlice record in the texture's pixels.
    public Vector2 pixelSize = Vector2.zero;
    /// The depth of a sized record's box: x its centre, y its half-depth (BoxCentreZ, BoxHalfDepth).
    public Vector2 boxDepth = new Vector2(0f, 1f);
    /// The record's option bits: AddBox, HollowCentre.
    public Option options = 0;
    /// Which of a Repeated or NineSlice record's nine points sits at its origin: column code % 3, row
    /// code / 3.
    public int anchorCode = 0;
    /// The matrix from the record's space into the batch's: its parent's times its own offset, turn and
    /// scale.
    public Matrix4x4 toBatch = Matrix4x4.identity;
    /// The centre of a sized record's area, written by the batcher on every build.
    public Vector3 boxCentre = Vector3.zero;
    /// The half-size of a sized record's area, written by the batcher on every build.
    public Vector3 boxHalfSize = Vector3.zero;

    /// The depth of the centre of a sized record's box (boxDepth.x).
    public float BoxCentreZ
    {
        get { return boxDepth.x; }
        set { boxDepth.x = value; }
    }

    /// The half-depth of a sized record's box (boxDepth.y).
    public float BoxHalfDepth
    {
        get { return boxDepth.y; }
        set { boxDepth.y = value; }
    }

    /// The text a Label record draws (labelText).
    public string LabelText
    {
        get { return labelText; }
        set { labelText = value; }
    }

    /// A Cropped record's low crop corner as shares of the sprite's size (cornerLow).
    public Vector2 CropLow
    {
        get { return cornerLow; }
        set { cornerLow = value; }
    }

    /// A NineSlice record's left and bottom borders as shares of the sprite's size (cornerLow).
    public Vector2 BorderLeftBottom
    {
        get { return cornerLow; }
        set { cornerLow = value; }
    }

    /// A Cropped record's high crop corner as shares of the sprite's size (cornerHigh).
    public Vector2 CropHigh
    {
        get { return cornerHigh; }
        set { cornerHigh = value; }
    }

    /// A NineSlice record's right and top borders as shares of the sprite's size (cornerHigh).
    public Vector2 BorderRightTop
    {
        get { return cornerHigh; }
        set { cornerHigh = value; }
    }

    /// The size of a Repeated or NineSlice record in the texture's pixels (pixelSize).
    public Vector2 PixelSize
    {
        get { return pixelSize; }
        set { pixelSize = value; }
    }

    /// The centre of a sized record's area as the last build wrote it (boxCentre).
    public Vector3 BoxCentre
    {
        get { return boxCentre; }
        set { boxCentre = value; }
    }

    /// The half-size of a sized record's area as the last build wrote it (boxHalfSize).
    public Vector3 BoxHalfSize
    {
        get { return boxHalfSize; }
        set { boxHalfSize = value; }
    }

    /// True for every kind but Empty.
    public bool HasGeometry
    {
        get { return kind != Kind.Empty; }
    }

    /// True when any of the bits is set.
    public bool TestOption(Option bits)
    {
        return (options & bits) != 0;
    }

    /// Sets the bits, or clears them when on is false.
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
