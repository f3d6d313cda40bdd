using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using QuarnEngine;

/// Builds sprite collections at run time from a texture: from pixel rectangles, or from a small
/// line-based atlas text. Rectangles count from the texture's top-left corner with y downward;
/// anchors are pixel offsets from the top-left corner of the untrimmed sprite.
public static class SkCatalogBuilder
{
    // Texture coordinates are inset (u) or widened (v) by this many pixels.
    const float TexelInset = 0.001f;

    /// A new collection, on a new game object, of one sprite named "sprite" showing the region of the
    /// texture with its origin at the anchor.
    public static SkSpriteCatalog CreateForRegion(Texture texture, SkCollectionSizing sizing, Rect region, Vector2 anchor)
    {
        return CreateForRegions(texture, sizing, new string[] { SkKitNames.DefaultSpriteName }, new Rect[] { region }, new Vector2[] { anchor });
    }

    /// A new collection, on a new game object, of one sprite for each name, region and anchor of the
    /// texture.
    public static SkSpriteCatalog CreateForRegions(Texture texture, SkCollectionSizing sizing, string[] names, Rect[] regions, Vector2[] anchors)
    {
        Vector2 textureSize = new Vector2(texture.width, texture.height);
        return CreateSized(texture, sizing, textureSize, names, regions, null, anchors, null);
    }

    /// A new collection, on a new game object, of one sprite for each name and region of a texture of
    /// textureSize pixels, with optional trim boxes and rotated flags (null: untrimmed, not rotated).
    public static SkSpriteCatalog CreateSized(Texture texture, SkCollectionSizing sizing, Vector2 textureSize, string[] names, Rect[] regions,
                                              Rect[] trims, Vector2[] anchors, bool[] rotated)
    {
        return Build(null, texture, sizing, textureSize, names, regions, trims, anchors, rotated);
    }

    /// A new collection of the sprites an atlas text describes over the texture, each anchored at its
    /// trim box's centre; a malformed text throws FormatException.
    public static SkSpriteCatalog CreateFromPackerText(SkCollectionSizing sizing, string text, Texture texture)
    {
        SkAtlasLayout layout = SkAtlasLayout.Parse(text);
        return CreateSized(texture, sizing, layout.textureSize, layout.names.ToArray(), layout.regions.ToArray(), layout.trims.ToArray(),
                           layout.anchors.ToArray(), layout.rotated.ToArray());
    }

    /// Builds the collection on parent (a new game object when null): one material of the kit's sprite
    /// shader on the texture, owned by the collection, and a quad definition for each region.
    public static SkSpriteCatalog Build(GameObject parent, Texture texture, SkCollectionSizing sizing, Vector2 textureSize, string[] names,
                                        Rect[] regions, Rect[] trims, Vector2[] anchors, bool[] rotated)
    {
        GameObject owner = parent != null ? parent : new GameObject(SkKitNames.CollectionObjectName);
        SkSpriteCatalog catalog = owner.AddComponent<SkSpriteCatalog>();
        catalog.ownsResources = true;
        catalog.version = 3;
        catalog.orthoSizeReciprocal = 1f / sizing.GetOrthoSize();
        catalog.designHalfHeight = sizing.GetTargetHeight() * 0.5f;
        catalog.colorsPremultiplied = false;

        Material material = new Material(Shader.Find(SkKitNames.SpriteShader));
        material.mainTexture = texture;
        catalog.builtMaterial = material;
        catalog.materials = new Material[] { material };
        catalog.textures = new Texture[] { texture };
        catalog.buildStamp = QuarnEngine.Random.Range(0, int.MaxValue);

        float pixelScale = 2f * sizing.GetOrthoSize() / sizing.GetTargetHeight();
        catalog.definitions = new SkSpriteEntry[regions.Length];
        for (int i = 0; i < regions.Length; i++)
        {
            bool turned = rotated != null && rotated[i];
            Rect region = regions[i];
            Rect trim = trims != null ? trims[i] : UntrimmedBox(region, turned);
            SkSpriteEntry definition = CreateDefinition(names[i], textureSize, pixelScale, region, trim, anchors[i], turned);
            definition.material = material;
            catalog.definitions[i] = definition;
        }
        return catalog;
    }

    /// The trim rectangle of a sprite that was not trimmed: its whole region (turned for a rotated
    /// one, whose region holds the image turned by 90 degrees).
    public static Rect UntrimmedBox(Rect region, bool rotated)
    {
        return rotated ? new Rect(0f, 0f, region.height, region.width) : new Rect(0f, 0f, region.width, region.height);
    }

    /// A quad definition of the region (texture pixels from the top-left corner), its positions
    /// pixelScale units a pixel around the anchor, with no collider set.
    public static SkSpriteEntry CreateDefinition(string name, Vector2 textureSize, float pixelScale, Rect region, Rect trim, Vector2 anchor, bool rotated)
    {
        float W = textureSize.x, H = textureSize.y, s = pixelScale, e = TexelInset;
        float x = region.x, y = region.y, w = region.width, h = region.height;
        SkSpriteEntry definition = new SkSpriteEntry();
        definition.flip = rotated ? SkFlipKind.Rotated : SkFlipKind.None;
        definition.extruded = false;
        definition.name = name;
        definition.colliderKind = SkColliderKind.NotSet;

        float uL = (x + e) / W;
        float vB = 1f - (y + h + e) / H;
        float uR = (x + w - e) / W;
        float vT = 1f - (y - e) / H;
        float ox = (trim.x - anchor.x) * s;
        float oy = rotated ? (anchor.y - trim.y - w) * s : (anchor.y - trim.y) * s;
        if (!rotated)
        {
            definition.positions = new Vector3[]
            {
                new Vector3(ox, oy - h * s, 0f), new Vector3(ox + w * s, oy - h * s, 0f),
                new Vector3(ox, oy, 0f), new Vector3(ox + w * s, oy, 0f),
            };
            definition.uvs = new Vector2[] { new Vector2(uL, vB), new Vector2(uR, vB), new Vector2(uL, vT), new Vector2(uR, vT) };
        }
        else
        {
            definition.positions = new Vector3[]
            {
                new Vector3(ox, oy, 0f), new Vector3(ox + h * s, oy, 0f),
                new Vector3(ox, oy + w * s, 0f), new Vector3(ox + h * s, oy + w * s, 0f),
            };
            definition.uvs = new Vector2[] { new Vector2(uL, vT), new Vector2(uL, vB), new Vector2(uR, vT), new Vector2(uR, vB) };
        }
        definition.normals = new Vector3[0];
        definition.tangents = new Vector4[0];
        definition.indices = SkSpriteEntry.StandardQuadIndices();

        Vector3 min = new Vector3(-anchor.x * s, (anchor.y - trim.height) * s, 0f);
        Vector3 max = new Vector3((trim.width - anchor.x) * s, anchor.y * s, 0f);
        definition.bounds = new Vector3[] { (min + max) / 2f, max - min };
        definition.fullBounds = new Vector3[] { (min + max) / 2f, max - min };
        definition.texelExtent = new Vector2(s, s);
        return definition;
    }
}

/// The rectangles an atlas text describes. Lines are "&lt;key&gt; &lt;value&gt;": a header (w, h: texture size;
/// i: ignored) ended by "~", then entries (n: name; s: x y width height of the region;
/// o: x y width height of the trim box; r: 1 when rotated; p, q: ignored) each ended by "~".
public sealed class SkAtlasLayout
{
    /// The texture's width and height in pixels, from the header's w and h lines.
    public Vector2 textureSize;
    /// The entries' names, in the order of the text.
    public readonly List<string> names = new List<string>();
    /// The entries' regions in the texture, in pixels from its top-left corner.
    public readonly List<Rect> regions = new List<Rect>();
    /// The entries' trim boxes: where the region lies in the untrimmed sprite (the whole region when
    /// the text gives none).
    public readonly List<Rect> trims = new List<Rect>();
    /// The entries' anchors: the centre of each trim box, in whole pixels.
    public readonly List<Vector2> anchors = new List<Vector2>();
    /// Whether each entry's region holds the image turned by 90 degrees.
    public readonly List<bool> rotated = new List<bool>();

    /// Reads an atlas text into its rectangles, names and anchors. Throws FormatException (naming the
    /// line) for a number that does not parse and for a text without a positive width and height,
    /// whose texture coordinates would not be finite.
    public static SkAtlasLayout Parse(string text)
    {
        SkAtlasLayout layout = new SkAtlasLayout();
        int width = 0, height = 0;
        bool haveWidth = false, haveHeight = false, inHeader = true;
        string name = "";
        bool turned = false, trimmed = false;
        Rect region = new Rect(0f, 0f, 0f, 0f);
        Rect trim = new Rect(0f, 0f, 0f, 0f);
        StringReader reader = new StringReader(text ?? "");
        int lineNumber = 0;
        string line;
        while ((line = reader.ReadLine()) != null)
        {
            lineNumber++;
            if (line.Length == 0)
                continue;
            char key = line[0];
            string value = line.Length > 2 ? line.Substring(2) : "";
            if (inHeader)
            {
                switch (key)
                {
                    case 'w': width = Number(value, lineNumber); haveWidth = true; break;
                    case 'h': height = Number(value, lineNumber); haveHeight = true; break;
                    case '~': inHeader = false; break;
                }
                continue;
            }
            switch (key)
            {
                case 'n': name = value; break;
                case 's': region = Box(line, lineNumber); break;
                case 'o': trim = Box(line, lineNumber); trimmed = true; break;
                case 'r': turned = value == "1"; break;
                case '~':
                    if (!trimmed)
                        trim = SkCatalogBuilder.UntrimmedBox(region, turned);
                    layout.names.Add(name);
                    layout.rotated.Add(turned);
                    layout.regions.Add(region);
                    layout.trims.Add(trim);
                    layout.anchors.Add(new Vector2((int)(trim.width / 2f), (int)(trim.height / 2f)));
                    name = "";
                    turned = false;
                    trimmed = false;
                    break;
            }
        }
        if (!haveWidth || !haveHeight || width <= 0 || height <= 0)
            throw new FormatException("atlas text: the texture size needs positive \"w\" and \"h\" lines (got " +
                                      (haveWidth ? width.ToString(CultureInfo.InvariantCulture) : "no w") + ", " +
                                      (haveHeight ? height.ToString(CultureInfo.InvariantCulture) : "no h") + ")");
        layout.textureSize = new Vector2(width, height);
        return layout;
    }

    static int Number(string text, int lineNumber)
    {
        int value;
        if (!int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value))
            throw new FormatException("atlas text line " + lineNumber + ": \"" + text + "\" is not a whole number");
        return value;
    }

    // Fields 1 to 4 of a line split at every single white-space character.
    static Rect Box(string line, int lineNumber)
    {
        string[] fields = line.Split(' ', '\t', '\v', '\f');
        if (fields.Length < 5)
            throw new FormatException("atlas text line " + lineNumber + ": \"" + line + "\" needs four numbers");
        return new Rect(Number(fields[1], lineNumber), Number(fields[2], lineNumber), Number(fields[3], lineNumber), Number(fields[4], lineNumber));
    }
}
