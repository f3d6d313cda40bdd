using System.Globalization;

// Name order and prefix tests of the kit's layouts and flipbooks. They compare text the
// culture-aware way, but in the invariant culture, so the order does not depend on the device's
// language settings.
public static partial class UIKitHelpers
{
    /// Compares two names the culture-aware way in the invariant culture: negative, 0 or positive.
    public static int CompareNames(string a, string b)
    {
        return CultureInfo.InvariantCulture.CompareInfo.Compare(a, b);
    }

    /// Whether text starts with prefix, compared the culture-aware way in the invariant culture.
    public static bool StartsWithInvariant(string text, string prefix)
    {
        return CultureInfo.InvariantCulture.CompareInfo.IsPrefix(text, prefix);
    }
}
