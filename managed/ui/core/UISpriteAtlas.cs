using System.Collections.Generic;
using QuarnEngine;

/// How an atlas's sprite rectangles are measured.
public enum AtlasRectUnits
{
    /// Pixels from the texture's top-left corner, y down.
    PixelUnits = 0,
    /// Texture coordinates in 0..1 from the bottom-left corner, y up.
    UVUnits = 1,
}

/// One sprite of an atlas: its whole rectangle, its inner (border-free) rectangle and the empty
/// space around it as fractions of its size.
[System.Serializable]
public class UISpriteRecord
{
    /// The sprite's name, matched exactly (case counts) by FindSprite.
    public string recordName = UIKitNames.DefaultSpriteName;
    /// The sprite's whole rectangle in the atlas, in the atlas's units.
    public Rect outerArea = new Rect(0f, 0f, 1f, 1f);
    /// The rectangle inside the sprite's borders, which a nine-slice sprite stretches, in the
    /// atlas's units.
    public Rect innerArea = new Rect(0f, 0f, 1f, 1f);
    /// The empty space trimmed off the sprite's left, as a fraction of its size.
    public float leftPad;
    /// The empty space trimmed off the sprite's right, as a fraction of its size.
    public float rightPad;
    /// The empty space trimmed off the sprite's top, as a fraction of its size.
    public float topPad;
    /// The empty space trimmed off the sprite's bottom, as a fraction of its size.
    public float bottomPad;

    /// True when any of the four pads is not 0.
    public bool HasEmptyEdges
    {
        get { return leftPad != 0f || rightPad != 0f || topPad != 0f || bottomPad != 0f; }
    }
}

/// A texture atlas: a material whose main texture holds the sprites, and the records naming their
/// rectangles. An atlas may redirect to another; reads and writes then go to the end of the chain.
/// The material, records, redirect, units and pixel scale are stored with the object, so an atlas
/// can come from scene data; the premultiplied-alpha answer is worked out again after loading.
public class UISpriteAtlas : MonoBehaviour
{
    [SerializeField] Material atlasMaterial;
    [SerializeField] List<UISpriteRecord> spriteRecords = new List<UISpriteRecord>();
    [SerializeField] UISpriteAtlas redirectAtlas;
    [SerializeField] AtlasRectUnits rectUnits = AtlasRectUnits.PixelUnits;
    [SerializeField] float pixelScale = 1f;
    [System.NonSerialized] int premultipliedState = -1;

    // The last atlas of the redirect chain. A chain that comes back to an atlas already passed
    // ends there, so loops of any length cannot recurse forever.
    UISpriteAtlas Target
    {
        get
        {
            UISpriteAtlas a = this;
            HashSet<UISpriteAtlas> visited = null;
            while (a.redirectAtlas != null)
            {
                if (visited == null)
                    visited = new HashSet<UISpriteAtlas>();
                if (!visited.Add(a))
                    break;
                a = a.redirectAtlas;
            }
            return a;
        }
    }

    /// The material whose main texture holds the sprites (of the last atlas of the redirect chain);
    /// changing it makes the atlas's users rebind.
    public Material AtlasMaterial
    {
        get { return Target.atlasMaterial; }
        set
        {
            UISpriteAtlas t = Target;
            if (t.atlasMaterial == null)
            {
                // The first material: not yet known whether it is premultiplied.
                t.premultipliedState = -1;
                t.atlasMaterial = value;
                return;
            }
            t.RefreshUsers();
            t.premultipliedState = -1;
            t.atlasMaterial = value;
            t.RefreshUsers();
        }
    }

    /// The sprite records of the last atlas of the redirect chain; the list itself, not a copy.
    public List<UISpriteRecord> SpriteRecords
    {
        get { return Target.spriteRecords; }
        set { Target.spriteRecords = value; }
    }

    /// The atlas material's main texture; null without a material.
    public Texture AtlasTexture
    {
        get
        {
            Material m = AtlasMaterial;
            return m != null ? m.mainTexture : null;
        }
    }

    /// The units of the records' rectangles; changing it converts every record (pixel edges
    /// rounded), and needs a material with a texture, else it logs an error and stays.
    public AtlasRectUnits RectUnits
    {
        get { return Target.rectUnits; }
        set
        {
            UISpriteAtlas t = Target;
            if (t.rectUnits == value)
                return;
            Texture tex = t.AtlasTexture;
            if (tex == null)
            {
                Debug.LogError(UIKitNames.AtlasUnitsNeedTextureMessage, t);
                return;
            }
            t.rectUnits = value;
            int w = tex.width, h = tex.height;
            foreach (UISpriteRecord r in t.spriteRecords)
            {
                if (r == null)
                    continue;
                if (value == AtlasRectUnits.UVUnits)
                {
                    r.outerArea = UIKitMath.PixelRectToUV(r.outerArea, w, h);
                    r.innerArea = UIKitMath.PixelRectToUV(r.innerArea, w, h);
                }
                else
                {
                    r.outerArea = UIKitMath.UVRectToPixels(r.outerArea, w, h, true);
                    r.innerArea = UIKitMath.UVRectToPixels(r.innerArea, w, h, true);
                }
            }
        }
    }

    /// The UI units one pixel of the atlas spans when a sprite or font is shown at its own size,
    /// kept in 0.25..4; a change makes the atlas's users rebind.
    public float PixelScale
    {
        get { return Target.pixelScale; }
        set
        {
            UISpriteAtlas t = Target;
            float v = Mathf.Clamp(value, 0.25f, 4f);
            if (v != t.pixelScale)
            {
                t.pixelScale = v;
                t.RefreshUsers();
            }
        }
    }

    /// True when the material's shader name holds "Premultiplied", so colours are premultiplied by
    /// alpha.
    public bool UsesPremultipliedAlpha
    {
        get
        {
            UISpriteAtlas t = Target;
            if (t.premultipliedState == -1)
            {
                Material m = t.atlasMaterial;
                t.premultipliedState = m != null && m.shader != null && m.shader.name.Contains(UIKitNames.PremultipliedMarker) ? 1 : 0;
            }
            return t.premultipliedState == 1;
        }
    }

    /// The atlas this one passes reads and writes to, or null; pointing it at itself clears it, and
    /// two atlases pointing at each other are cut so the new link wins.
    public UISpriteAtlas RedirectAtlas
    {
        get { return redirectAtlas; }
        set
        {
            UISpriteAtlas r = value == this ? null : value;
            if (r == redirectAtlas)
                return;
            if (r != null && r.redirectAtlas == this)
                r.redirectAtlas = null;
            if (redirectAtlas != null)
                RefreshUsers();
            redirectAtlas = r;
            RefreshUsers();
        }
    }

    /// The first record with exactly this name (ordinal comparison); null for an empty name or
    /// none.
    public UISpriteRecord FindSprite(string name)
    {
        if (string.IsNullOrEmpty(name))
            return null;
        foreach (UISpriteRecord r in SpriteRecords)
            if (r != null && !string.IsNullOrEmpty(r.recordName) && string.Equals(r.recordName, name, System.StringComparison.Ordinal))
                return r;
        return null;
    }

    /// A new list of the records' names, in record order, skipping empty ones.
    public List<string> SpriteNames()
    {
        List<string> names = new List<string>();
        foreach (UISpriteRecord r in SpriteRecords)
            if (r != null && !string.IsNullOrEmpty(r.recordName))
                names.Add(r.recordName);
        return names;
    }

    /// The names matching a filter: the one name equal to it ignoring case, or else every name
    /// holding all its space-separated words ignoring case; all names for an empty filter.
    public List<string> SpriteNamesMatching(string filter)
    {
        if (string.IsNullOrEmpty(filter))
            return SpriteNames();
        List<string> names = new List<string>();
        List<UISpriteRecord> records = SpriteRecords;
        foreach (UISpriteRecord r in records)
        {
            if (r != null && !string.IsNullOrEmpty(r.recordName) && string.Equals(r.recordName, filter, System.StringComparison.OrdinalIgnoreCase))
            {
                names.Add(r.recordName);
                return names;
            }
        }
        List<string> keywords = new List<string>();
        foreach (string piece in filter.Split(' '))
            if (piece.Length > 0)
                keywords.Add(piece.ToLowerInvariant());
        foreach (UISpriteRecord r in records)
        {
            if (r == null || string.IsNullOrEmpty(r.recordName))
                continue;
            string lower = r.recordName.ToLowerInvariant();
            bool all = true;
            foreach (string k in keywords)
                all &= lower.Contains(k);
            if (all)
                names.Add(r.recordName);
        }
        return names;
    }

    /// True when other is this atlas or lies along its redirect chain.
    public bool ReferencesAtlas(UISpriteAtlas other)
    {
        if (other == null)
            return false;
        UISpriteAtlas a = this;
        HashSet<UISpriteAtlas> visited = new HashSet<UISpriteAtlas>();
        while (a != null && visited.Add(a))
        {
            if (a == other)
                return true;
            a = a.redirectAtlas;
        }
        return false;
    }

    /// True when either atlas is the other or lies along the other's redirect chain; false when
    /// either is null.
    public static bool AreRelated(UISpriteAtlas a, UISpriteAtlas b)
    {
        if (a == null || b == null)
            return false;
        return a == b || a.ReferencesAtlas(b) || b.ReferencesAtlas(a);
    }

    /// Makes every sprite, font and label of this atlas (directly or through a chain) rebind its
    /// record and material.
    public void RefreshUsers()
    {
        RefreshUsers(new HashSet<UISpriteAtlas>());
    }

    void RefreshUsers(HashSet<UISpriteAtlas> visited)
    {
        if (!visited.Add(this))
            return;
        if (redirectAtlas != null)
            redirectAtlas.RefreshUsers(visited);
        foreach (Object o in Object.FindObjectsOfType(typeof(UIAtlasSprite)))
        {
            UIAtlasSprite s = o as UIAtlasSprite;
            if (s != null && AreRelated(s.SpriteAtlas, this))
            {
                UISpriteAtlas atlas = s.SpriteAtlas;
                s.SpriteAtlas = null;
                s.SpriteAtlas = atlas;
            }
        }
        // Fonts in memory, scene objects and assets alike, take the atlas again; then the labels.
        foreach (Object o in Resources.FindObjectsOfTypeAll(typeof(UITextFont)))
        {
            UITextFont f = o as UITextFont;
            if (f != null && AreRelated(f.Atlas, this))
            {
                UISpriteAtlas atlas = f.Atlas;
                f.Atlas = null;
                f.Atlas = atlas;
            }
        }
        foreach (Object o in Object.FindObjectsOfType(typeof(UITextLabel)))
        {
            UITextLabel l = o as UITextLabel;
            UITextFont f = l != null ? l.Font : null;
            if (f != null && AreRelated(f.Atlas, this))
            {
                l.Font = null;
                l.Font = f;
            }
        }
    }

    /// Orders two names by the invariant culture; null sorts first.
    public static int CompareNames(string a, string b)
    {
        if (b == null)
            return a == null ? 0 : 1;
        return string.Compare(a, b, System.StringComparison.InvariantCulture);
    }
}
