using QuarnEngine;

// Switches the sprite names of its object between two variants after a preference: the alternate
// variant's names end in a three-character suffix.
public class SpriteVariantSwitch : MonoBehaviour
{
    public const string VariantKey = "spriteVariant";
    public const string DefaultTag = "sd";
    public const string AlternateTag = "hd";
    public const string AlternateSuffix = "@2x";

    void Start()
    {
        string tag = CurrentTag();
        SkBaseSprite sprite = GetComponent<SkBaseSprite>();
        if (sprite != null)
        {
            SkSpriteEntry entry = sprite.GetCurrentDefinition();
            if (entry != null && VariantOf(entry.name) != tag)
                sprite.SetSpriteByName(Switched(entry.name, tag));
            SkButton button = GetComponent<SkButton>();
            if (button != null)
            {
                button.downSpriteName = SwitchedIfNeeded(button.downSpriteName, tag);
                button.upSpriteName = SwitchedIfNeeded(button.upSpriteName, tag);
                button.pressedSpriteName = SwitchedIfNeeded(button.pressedSpriteName, tag);
            }
        }
        UIAtlasSprite atlasSprite = GetComponent<UIAtlasSprite>();
        if (atlasSprite != null && VariantOf(atlasSprite.SpriteName) != tag)
            atlasSprite.SetSpriteName(Switched(atlasSprite.SpriteName, tag));
    }

    // The stored tag; a fresh installation stores the default tag.
    public static string CurrentTag()
    {
        string tag = PlayerPrefs.GetString(VariantKey, "");
        if (tag.Length == 0)
        {
            PlayerPrefs.SetString(VariantKey, DefaultTag);
            tag = DefaultTag;
        }
        return tag;
    }

    public static string VariantOf(string name)
    {
        return name != null && name.Length > 3 && name.EndsWith(AlternateSuffix, System.StringComparison.Ordinal) ? AlternateTag : DefaultTag;
    }

    public static string Switched(string name, string tag)
    {
        if (tag == AlternateTag)
            return name + AlternateSuffix;
        return tag == DefaultTag && name.Length > 3 ? name.Substring(0, name.Length - 3) : name;
    }

    static string SwitchedIfNeeded(string name, string tag)
    {
        return name == null || VariantOf(name) == tag ? name : Switched(name, tag);
    }
}
