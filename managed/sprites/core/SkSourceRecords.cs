using System.Collections.Generic;
using QuarnEngine;

/// One collider outline of a source sprite: its points and whether the loop closes. It is one of
/// the records that describe how a sprite collection is put together from its sources. The running
/// program only loads them with scene data; their operations are copies, comparisons, usability
/// tests, display names and the authoring behaviour's data upgrade.
[System.Serializable]
public class SkOutlineLoop
{
    /// The outline's points, in order.
    public Vector2[] loopPoints;
    /// Whether the last point joins the first again; true when made.
    public bool isClosed = true;

    /// True when the outline has enough points: three for a closed loop, two for an open one.
    public bool IsUsable()
    {
        int count = loopPoints == null ? 0 : loopPoints.Length;
        return isClosed ? count > 2 : count >= 2;
    }

    /// Copies the source's closing switch and points (a null point list copies as none).
    public void TakeFrom(SkOutlineLoop source)
    {
        isClosed = source.isClosed;
        int count = source.loopPoints == null ? 0 : source.loopPoints.Length;
        loopPoints = new Vector2[count];
        for (int i = 0; i < count; i++)
            loopPoints[i] = source.loopPoints[i];
    }

    /// True when the other outline closes alike and has the same points in the same order.
    public bool SameAs(SkOutlineLoop other)
    {
        int a = loopPoints == null ? 0 : loopPoints.Length, b = other.loopPoints == null ? 0 : other.loopPoints.Length;
        if (isClosed != other.isClosed || a != b)
            return false;
        for (int i = 0; i < a; i++)
            if (loopPoints[i] != other.loopPoints[i])
                return false;
        return true;
    }
}

/// The source settings of one sprite of a collection: its name, texture, material, collider outlines,
/// mount points and authoring settings, loaded with scene data and never built from at run time.
[System.Serializable]
public class SkSourceSpriteRecord
{
    /// The sprite's name.
    public string name = "";
    /// The sprite's source texture.
    public Object texture;
    /// An authoring image reference; stored, not copied by TakeFrom nor compared by SameAs.
    public Object sourceImage;
    /// The sprite's source material.
    public Object material;
    /// The sprite's source collider outlines.
    public SkOutlineLoop[] outlines = new SkOutlineLoop[0];
    /// Further source collider outlines; null counts as none.
    public SkOutlineLoop[] extraOutlines;
    /// The sprite's named mount points.
    public List<SkMountPoint> mounts = new List<SkMountPoint>();
    /// An authoring switch stored with the record, which SameAs leaves out; read by no code of the kit.
    public bool flag1;
    /// An authoring switch stored with the record, which SameAs leaves out; read by no code of the kit.
    public bool flag2;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag3;
    /// The sprite's authoring scale.
    public Vector3 scale = Vector3.one;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number1;
    /// An authoring number, 4 when made, stored with the record; read by no code of the kit.
    public int number2 = 4;
    /// An authoring value stored with the record; read by no code of the kit.
    public float real1;
    /// An authoring value stored with the record; read by no code of the kit.
    public float real2;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag4;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag5;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag6;
    /// An authoring number, 64 when made, stored with the record; read by no code of the kit.
    public int number3 = 64;
    /// An authoring number, 64 when made, stored with the record; read by no code of the kit.
    public int number4 = 64;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number5;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number6;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number7;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number8;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag7;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag8;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number9;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number10;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number11;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag9;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number12;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number13;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number14;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number15;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number16;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number17;
    /// An authoring vector stored with the record; read by no code of the kit.
    public Vector2 vector2;
    /// An authoring vector stored with the record; read by no code of the kit.
    public Vector2 vector3;
    /// An authoring number, 1 when made, stored with the record; read by no code of the kit.
    public int number18 = 1;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag10;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag11;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number19;

    static SkOutlineLoop[] CopyOutlines(SkOutlineLoop[] source)
    {
        if (source == null)
            return new SkOutlineLoop[0];
        SkOutlineLoop[] copy = new SkOutlineLoop[source.Length];
        for (int i = 0; i < source.Length; i++)
        {
            copy[i] = new SkOutlineLoop();
            if (source[i] != null)
                copy[i].TakeFrom(source[i]);
        }
        return copy;
    }

    /// Copies every setting of the source record but sourceImage, deep-copying the outlines and mount
    /// points.
    public void TakeFrom(SkSourceSpriteRecord s)
    {
        name = s.name;
        texture = s.texture;
        material = s.material;
        outlines = CopyOutlines(s.outlines);
        extraOutlines = CopyOutlines(s.extraOutlines);
        mounts = new List<SkMountPoint>();
        if (s.mounts != null)
            foreach (SkMountPoint m in s.mounts)
            {
                SkMountPoint copy = new SkMountPoint();
                if (m != null)
                    copy.CopyFrom(m);
                mounts.Add(copy);
            }
        flag1 = s.flag1; flag2 = s.flag2; flag3 = s.flag3;
        scale = s.scale;
        number1 = s.number1; number2 = s.number2;
        real1 = s.real1; real2 = s.real2;
        flag4 = s.flag4; flag5 = s.flag5; flag6 = s.flag6;
        number3 = s.number3; number4 = s.number4; number5 = s.number5; number6 = s.number6; number7 = s.number7; number8 = s.number8;
        flag7 = s.flag7; flag8 = s.flag8;
        number9 = s.number9; number10 = s.number10; number11 = s.number11;
        flag9 = s.flag9;
        number12 = s.number12; number13 = s.number13; number14 = s.number14; number15 = s.number15; number16 = s.number16; number17 = s.number17;
        vector2 = s.vector2; vector3 = s.vector3;
        number18 = s.number18;
        flag10 = s.flag10; flag11 = s.flag11;
        number19 = s.number19;
    }

    /// Gives every setting its value of a new record and clears sourceImage.
    public void RestoreDefaults()
    {
        TakeFrom(new SkSourceSpriteRecord());
        sourceImage = null;
    }

    static bool SameOutlines(SkOutlineLoop[] a, SkOutlineLoop[] b)
    {
        int na = a == null ? 0 : a.Length, nb = b == null ? 0 : b.Length;
        if (na != nb)
            return false;
        for (int i = 0; i < na; i++)
        {
            if (a[i] == null || b[i] == null)
            {
                if (a[i] != b[i])
                    return false;
                continue;
            }
            if (!a[i].SameAs(b[i]))
                return false;
        }
        return true;
    }

    /// True when the other record holds the same settings (outlines and mount points by content),
    /// leaving flag1, flag2 and sourceImage out.
    public bool SameAs(SkSourceSpriteRecord o)
    {
        if (name != o.name || texture != o.texture || material != o.material)
            return false;
        if (scale != o.scale || vector2 != o.vector2 || vector3 != o.vector3)
            return false;
        if (real1 != o.real1 || real2 != o.real2)
            return false;
        if (flag3 != o.flag3 || flag4 != o.flag4 || flag5 != o.flag5 || flag6 != o.flag6 || flag7 != o.flag7 || flag8 != o.flag8 ||
            flag9 != o.flag9 || flag10 != o.flag10 || flag11 != o.flag11)
            return false;
        if (number1 != o.number1 || number2 != o.number2 || number3 != o.number3 || number4 != o.number4 || number5 != o.number5 ||
            number6 != o.number6 || number7 != o.number7 || number8 != o.number8 || number9 != o.number9 || number10 != o.number10 ||
            number11 != o.number11 || number12 != o.number12 || number13 != o.number13 || number14 != o.number14 ||
            number15 != o.number15 || number16 != o.number16 || number17 != o.number17 || number18 != o.number18 || number19 != o.number19)
            return false;
        // Outlines with equal contents count as equal, whichever arrays hold them.
        if (!SameOutlines(outlines, o.outlines) || !SameOutlines(extraOutlines, o.extraOutlines))
            return false;
        int ma = mounts == null ? 0 : mounts.Count, mb = o.mounts == null ? 0 : o.mounts.Count;
        if (ma != mb)
            return false;
        for (int i = 0; i < ma; i++)
            if (mounts[i] == null || o.mounts[i] == null ? mounts[i] != o.mounts[i] : !mounts[i].CompareTo(o.mounts[i]))
                return false;
        return true;
    }
}

/// Default settings of a collection's sources; stored with scene data, read by no code of the kit.
[System.Serializable]
public class SkSourceDefaultsRecord
{
    /// An authoring number stored with the record; read by no code of the kit.
    public int value1;
    /// The authoring default scale stored with the record; read by no code of the kit.
    public Vector3 scale = Vector3.one;
    /// An authoring number, 4 when made, stored with the record; read by no code of the kit.
    public int number = 4;
    /// An authoring number stored with the record; read by no code of the kit.
    public int value2;
    /// An authoring number stored with the record; read by no code of the kit.
    public int value3;
}

/// The source settings of one image of a collection, loaded with scene data and never built from at run
/// time.
[System.Serializable]
public class SkSourceImageRecord
{
    /// The display name of a record without an image, "(no image)".
    public const string NoImageName = "(no image)";

    /// The source image.
    public Object image;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number1;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number2;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number3;
    /// An authoring number, 4 when made, stored with the record; read by no code of the kit.
    public int number4 = 4;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number5;
    /// The image's authoring scale.
    public Vector3 scale = Vector3.one;
    /// Whether the image is selected while authoring; neither copied by TakeFrom nor compared by SameAs.
    public bool selected;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag2;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number6;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number7;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number8;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number9;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number10;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number11;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number12;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number13;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number14;

    /// Copies every setting of the source record but selected.
    public void TakeFrom(SkSourceImageRecord s)
    {
        image = s.image;
        number1 = s.number1; number2 = s.number2; number3 = s.number3; number4 = s.number4; number5 = s.number5;
        scale = s.scale;
        flag2 = s.flag2;
        number6 = s.number6; number7 = s.number7; number8 = s.number8; number9 = s.number9; number10 = s.number10;
        number11 = s.number11; number12 = s.number12; number13 = s.number13; number14 = s.number14;
    }

    /// True when the other record holds the same settings, leaving selected out.
    public bool SameAs(SkSourceImageRecord o)
    {
        return image == o.image && number1 == o.number1 && number2 == o.number2 && number3 == o.number3 && number4 == o.number4 &&
               number5 == o.number5 && scale == o.scale && flag2 == o.flag2 && number6 == o.number6 && number7 == o.number7 &&
               number8 == o.number8 && number9 == o.number9 && number10 == o.number10 && number11 == o.number11 &&
               number12 == o.number12 && number13 == o.number13 && number14 == o.number14;
    }

    /// The image's name, or "(no image)" without one.
    public string DisplayName()
    {
        return image != null ? image.name : NoImageName;
    }
}

/// A set of up to five source objects that go together, loaded with scene data and never built from at
/// run time.
[System.Serializable]
public class SkSourceBundleRecord
{
    /// The display name of a bundle without its first or second object, "(empty)".
    public const string EmptyName = "(empty)";
    /// The text added to the display name of a bundle without its third object, " (incomplete)".
    public const string MissingThirdSuffix = " (incomplete)";

    /// The bundle's first object, whose name is the bundle's display name; without it the bundle is not
    /// usable and its display name is "(empty)".
    public Object first;
    /// The bundle's second object; without it the bundle is not usable and its display name is "(empty)".
    public Object second;
    /// The bundle's third object; without it the bundle is not usable and its display name ends in "
    /// (incomplete)".
    public Object third;
    /// The bundle's fourth object; without it the bundle is not usable.
    public Object fourth;
    /// The bundle's fifth object, stored with the record; read by no code of the kit.
    public Object fifth;
    /// Whether the bundle is in use; one not in use is not usable.
    public bool inUse;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag2;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag3;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number1;
    /// An authoring number stored with the record; read by no code of the kit.
    public int number2;
    /// An authoring switch stored with the record; read by no code of the kit.
    public bool flag4;
    /// An authoring number, 1 when made, stored with the record; read by no code of the kit.
    public int number3 = 1;

    /// Copies the source bundle's objects and settings.
    public void TakeFrom(SkSourceBundleRecord s)
    {
        first = s.first; second = s.second; third = s.third; fourth = s.fourth; fifth = s.fifth;
        inUse = s.inUse; flag2 = s.flag2; flag3 = s.flag3;
        number1 = s.number1; number2 = s.number2;
        flag4 = s.flag4;
        number3 = s.number3;
    }

    /// True when the bundle is in use and has its first four objects.
    public bool IsUsable()
    {
        return inUse && first != null && second != null && third != null && fourth != null;
    }

    /// The first object's name, with " (incomplete)" when the third is missing; "(empty)" without the
    /// first or second.
    public string DisplayName()
    {
        if (first == null || second == null)
            return EmptyName;
        return third == null ? first.name + MissingThirdSuffix : first.name;
    }
}

/// A name and the object it stands for, loaded with scene data.
[System.Serializable]
public class SkNamedRefRecord
{
    /// The name.
    public string name = "";
    /// The object named.
    public Object target;

    /// True when the record has a name and an object.
    public bool IsUsable()
    {
        return !string.IsNullOrEmpty(name) && target != null;
    }

    /// Copies the source record's name and object.
    public void TakeFrom(SkNamedRefRecord s)
    {
        name = s.name;
        target = s.target;
    }
}

/// A name, the object it stands for and a slot number, loaded with scene data.
[System.Serializable]
public class SkNamedSlotRecord
{
    /// The name.
    public string name = "";
    /// The object named.
    public Object target;
    /// The slot number, -1 when made.
    public int slot = -1;

    /// True when the other record has the same name, object and slot.
    public bool SameAs(SkNamedSlotRecord o)
    {
        return name == o.name && target == o.target && slot == o.slot;
    }

    /// Copies the source record's name, object and slot.
    public void TakeFrom(SkNamedSlotRecord s)
    {
        name = s.name;
        target = s.target;
        slot = s.slot;
    }
}

/// The authoring behaviour of a sprite collection: its build settings and data version.
public class SkCollectionSourceBehaviour : MonoBehaviour
{
    /// The data version UpgradeData brings the behaviour to, 4.
    public const int CurrentVersion = 4;

    /// The source settings of the collection's sprites.
    public List<SkSourceSpriteRecord> spriteRecords = new List<SkSourceSpriteRecord>();
    /// The source settings of the collection's images.
    public SkSourceImageRecord[] imageRecords = new SkSourceImageRecord[0];
    /// How the collection sizes its pixels; set from the older pixelPerfect, orthoSize and targetHeight
    /// by UpgradeData.
    public SkCollectionSizing sizing = SkCollectionSizing.Default;
    /// The collection's bundles of source objects.
    public List<SkSourceBundleRecord> bundles = new List<SkSourceBundleRecord>();
    /// The authoring build's output name; stored with the behaviour; read by no code of the kit.
    public string outputName = "";
    /// The authoring build's atlas width limit, 2048 when made; stored with the behaviour; read by no code of
    /// the kit.
    public int maxWidth = 2048;
    /// The authoring build's atlas height limit, 2048 when made; stored with the behaviour; read by no code
    /// of the kit.
    public int maxHeight = 2048;
    /// The authoring build's atlas size limit, 2048 when made; stored with the behaviour; read by no code of
    /// the kit.
    public int maxSize = 2048;
    /// The authoring build's several-atlases switch, true when made; stored with the behaviour; read by
    /// no code of the kit.
    public bool allowMultipleAtlases = true;
    /// The design screen height of older data, taken into sizing by UpgradeData.
    public int targetHeight = 640;
    /// The orthographic size of older data, taken into sizing by UpgradeData.
    public float orthoSize = 10f;
    /// The authoring build's overall scale; stored with the behaviour; read by no code of the kit.
    public float globalScale = 1f;
    /// The authoring build's collider depth; stored with the behaviour; read by no code of the kit.
    public float physicsDepth = 1f;
    /// The authoring build's packing padding, 1 when made; stored with the behaviour; read by no code of the
    /// kit.
    public int padding = 1;
    /// The authoring build's texture filter mode, 1 when made; stored with the behaviour; read by no code of
    /// the kit.
    public int filterMode = 1;
    /// The authoring build's texture format, 1 when made; stored with the behaviour; read by no code of the
    /// kit.
    public int textureFormat = 1;
    /// The authoring build's collider outline tolerance; stored with the behaviour; read by no code of
    /// the kit.
    public float colliderTolerance = 0.1f;
    /// An authoring atlas choice, -1 when made; stored with the behaviour; read by no code of the kit.
    public int atlasIndex = -1;
    /// The authoring build's duplicate-removal switch, true when made; stored with the behaviour; read
    /// by no code of the kit.
    public bool removeDuplicates = true;
    /// The authoring build's mipmap bias; stored with the behaviour; read by no code of the kit.
    public float mipBias = 1f;
    /// The version of the stored data; UpgradeData brings it to CurrentVersion.
    public int dataVersion;

    /// The one object per entry of older data, given to the legacy records as their texture by
    /// UpgradeData and then cleared.
    public Object[] legacyEntryObjects;
    /// The sprite records of older data, each given its entry object as texture by UpgradeData.
    public SkSourceSpriteRecord[] legacyRecords;
    /// The pixel-perfect switch of older data, taken into sizing by UpgradeData.
    public bool pixelPerfect;
    /// The premultiplied-alpha switch of data of version 0, turned into alphaMode by UpgradeData.
    public bool premultipliedOption;
    /// The alpha mode (0 premultiplied, 1 straight as UpgradeData sets it from older data); stored with
    /// the behaviour; read by no code of the kit.
    public int alphaMode;
    /// Whether alphaMode holds the choice (set by UpgradeData for data of version 0); stored with the
    /// behaviour; read by no code of the kit.
    public bool useAlphaMode;

    /// The one object per entry of older data (legacyEntryObjects).
    public Object[] LegacyEntryObjects
    {
        get { return legacyEntryObjects; }
        set { legacyEntryObjects = value; }
    }

    /// True when the behaviour has more than one sprite record.
    public bool HasSeveralEntries()
    {
        return spriteRecords != null && spriteRecords.Count > 1;
    }

    /// Brings data of an older version up to date (alpha mode, the legacy records' textures, the
    /// sizing) with a log line; nothing happens for current data.
    public void UpgradeData()
    {
        if (dataVersion == CurrentVersion)
            return;
        Debug.Log("Sprite collection source \"" + name + "\": upgrading data from version " + dataVersion.ToString());
        if (dataVersion == 0)
        {
            alphaMode = premultipliedOption ? 0 : 1;
            useAlphaMode = true;
        }
        if (dataVersion < 3 && legacyEntryObjects != null && legacyRecords != null && legacyEntryObjects.Length == legacyRecords.Length)
        {
            for (int i = 0; i < legacyRecords.Length; i++)
                if (legacyRecords[i] != null)
                    legacyRecords[i].texture = legacyEntryObjects[i];
            legacyEntryObjects = null;
        }
        if (dataVersion < 4)
        {
            if (sizing == null)
                sizing = SkCollectionSizing.Default;
            sizing.SetFromLegacy(pixelPerfect, orthoSize, targetHeight);
        }
        dataVersion = CurrentVersion;
    }
}
