using QuarnEngine;

/// The clips of one animated object family, found by name or by their index in `entries`.
public class SkSpriteAnimationLibrary : MonoBehaviour
{
    /// The library's clips; a clip's place here is its clip index.
    public SkSpriteAnimationClip[] entries = new SkSpriteAnimationClip[0];

    int ClipCount
    {
        get { return entries == null ? 0 : entries.Length; }
    }

    /// The first clip of that name (compared exactly), or null.
    public SkSpriteAnimationClip FindClip(string name)
    {
        int index = FindClipIndex(name);
        return index < 0 ? null : entries[index];
    }

    /// The clip at the index, or null when the index is out of range or the clip is missing or blank.
    public SkSpriteAnimationClip GetClipByIndex(int index)
    {
        if (index < 0 || index >= ClipCount || entries[index] == null || entries[index].IsBlank)
            return null;
        return entries[index];
    }

    /// The index of the first clip of that name (compared exactly), or -1.
    public int FindClipIndex(string name)
    {
        for (int i = 0; i < ClipCount; i++)
            if (entries[i] != null && string.Equals(entries[i].clipName, name, System.StringComparison.Ordinal))
                return i;
        return -1;
    }

    /// The index of that very clip object in the library, or -1.
    public int IndexOfClip(SkSpriteAnimationClip clip)
    {
        for (int i = 0; i < ClipCount; i++)
            if (ReferenceEquals(entries[i], clip))
                return i;
        return -1;
    }

    /// The first clip that is not blank and whose first frame names a collection and a sprite, or null.
    public SkSpriteAnimationClip FirstPlayableClip()
    {
        for (int i = 0; i < ClipCount; i++)
        {
            SkSpriteAnimationClip clip = entries[i];
            if (clip == null || clip.IsBlank)
                continue;
            SkSpriteAnimationFrame first = clip.frameList[0];
            if (first != null && first.spriteCatalog != null && first.spriteIndex != -1)
                return clip;
        }
        return null;
    }
}
