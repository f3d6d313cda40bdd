using System.Collections.Generic;
using QuarnEngine;

/// The records that describe how a sprite collection is put together from its sources. The running
/// program only loads them with scene data; their operations are copies, comparisons, usability
/// tests, display names and the authoring behaviour's data upgrade.
[System.Serializable]
public class SkOutlineLoop
{
    public Vector2[] loopPoints;
    public bool isClosed = true;

    public bool IsUsable()
    {
        int count = loopPoints == null ? 0 : loopPoints.Length;
        return isClosed ? count > 2 : count >= 2;
    }

    public void TakeFrom(SkOutlineLoop source)
    {
        isClosed = source.isClosed;
        int count = source.loopPoints == null ? 0 : source.loopPoints.Length;
        loopPoints = new Vector2[count];
        for (int i = 0; i < count; i++)
            loopPoints[i] = source.loopPoints[i];
    }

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

[System.Serializable]
public class SkSourceSpriteRecord
{
    public string name = "";
    public Object texture;
    public Object sourceImage;
    public Object material;
    public SkOutlineLoop[] outlines = new SkOutlineLoop[0];
    public SkOutlineLoop[] extraOutlines;
    public List<SkMountPoint> mounts = new List<SkMountPoint>();
    public bool flag1, flag2, flag3;
    public Vector3 scale = Vector3.one;
    public int number1, number2 = 4;
    public float real1, real2;
    public bool flag4, flag5, flag6;
    public int number3 = 64, number4 = 64, number5, number6, number7, number8;
    public bool flag7, flag8;
    public int number9, number10, number11;
    public bool flag9;
    public int number12, number13, number14, number15, number16, number17;
    public Vector2 vector2, vector3;
    public int number18 = 1;
    public bool flag10, flag11;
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

[System.Serializable]
public class SkSourceDefaultsRecord
{
    public int value1;
    public Vector3 scale = Vector3.one;
    public int number = 4;
    public int value2;
    public int value3;
}

[System.Serializable]
public class SkSourceImageRecord
{
    public const string NoImageName = "(no image)";

    public Object image;
    public int number1, number2, number3;
    public int number4 = 4;
    public int number5;
    public Vector3 scale = Vector3.one;
    public bool selected, flag2;
    public int number6, number7, number8, number9, number10, number11, number12, number13, number14;

    public void TakeFrom(SkSourceImageRecord s)
    {
        image = s.image;
        number1 = s.number1; number2 = s.number2; number3 = s.number3; number4 = s.number4; number5 = s.number5;
        scale = s.scale;
        flag2 = s.flag2;
        number6 = s.number6; number7 = s.number7; number8 = s.number8; number9 = s.number9; number10 = s.number10;
        number11 = s.number11; number12 = s.number12; number13 = s.number13; number14 = s.number14;
    }

    public bool SameAs(SkSourceImageRecord o)
    {
        return image == o.image && number1 == o.number1 && number2 == o.number2 && number3 == o.number3 && number4 == o.number4 &&
               number5 == o.number5 && scale == o.scale && flag2 == o.flag2 && number6 == o.number6 && number7 == o.number7 &&
               number8 == o.number8 && number9 == o.number9 && number10 == o.number10 && number11 == o.number11 &&
               number12 == o.number12 && number13 == o.number13 && number14 == o.number14;
    }

    public string DisplayName()
    {
        return image != null ? image.name : NoImageName;
    }
}

[System.Serializable]
public class SkSourceBundleRecord
{
    public const string EmptyName = "(empty)";
    public const string MissingThirdSuffix = " (incomplete)";

    public Object first, second, third, fourth, fifth;
    public bool inUse, flag2, flag3;
    public int number1, number2;
    public bool flag4;
    public int number3 = 1;

    public void TakeFrom(SkSourceBundleRecord s)
    {
        first = s.first; second = s.second; third = s.third; fourth = s.fourth; fifth = s.fifth;
        inUse = s.inUse; flag2 = s.flag2; flag3 = s.flag3;
        number1 = s.number1; number2 = s.number2;
        flag4 = s.flag4;
        number3 = s.number3;
    }

    public bool IsUsable()
    {
        return inUse && first != null && second != null && third != null && fourth != null;
    }

    public string DisplayName()
    {
        if (first == null || second == null)
            return EmptyName;
        return third == null ? first.name + MissingThirdSuffix : first.name;
    }
}

[System.Serializable]
public class SkNamedRefRecord
{
    public string name = "";
    public Object target;

    public bool IsUsable()
    {
        return !string.IsNullOrEmpty(name) && target != null;
    }

    public void TakeFrom(SkNamedRefRecord s)
    {
        name = s.name;
        target = s.target;
    }
}

[System.Serializable]
public class SkNamedSlotRecord
{
    public string name = "";
    public Object target;
    public int slot = -1;

    public bool SameAs(SkNamedSlotRecord o)
    {
        return name == o.name && target == o.target && slot == o.slot;
    }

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
    public const int CurrentVersion = 4;

    public List<SkSourceSpriteRecord> spriteRecords = new List<SkSourceSpriteRecord>();
    public SkSourceImageRecord[] imageRecords = new SkSourceImageRecord[0];
    public SkCollectionSizing sizing = SkCollectionSizing.Default;
    public List<SkSourceBundleRecord> bundles = new List<SkSourceBundleRecord>();
    public string outputName = "";
    public int maxWidth = 2048, maxHeight = 2048, maxSize = 2048;
    public bool allowMultipleAtlases = true;
    public int targetHeight = 640;
    public float orthoSize = 10f;
    public float globalScale = 1f;
    public float physicsDepth = 1f;
    public int padding = 1, filterMode = 1, textureFormat = 1;
    public float colliderTolerance = 0.1f;
    public int atlasIndex = -1;
    public bool removeDuplicates = true;
    public float mipBias = 1f;
    public int dataVersion;

    /// Older data: one object per entry, taken into the records' first object field on upgrade.
    public Object[] legacyEntryObjects;
    public SkSourceSpriteRecord[] legacyRecords;
    public bool pixelPerfect;
    public bool premultipliedOption;
    public int alphaMode;
    public bool useAlphaMode;

    public Object[] LegacyEntryObjects
    {
        get { return legacyEntryObjects; }
        set { legacyEntryObjects = value; }
    }

    public bool HasSeveralEntries()
    {
        return spriteRecords != null && spriteRecords.Count > 1;
    }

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
