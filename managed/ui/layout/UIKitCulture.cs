using System.Globalization;

/// Name order and prefix tests of the kit's layouts and flipbooks. They compare text the
/// culture-aware way, but in the invariant culture, so the order does not depend on the device's
/// language settings.
public static partial class UIKitHelpers
{
    public static int CompareNames(string a, string b)
    {
        return CultureInfo.InvariantCulture.CompareInfo.Compare(a, b);
    }

    public static bool StartsWithInvariant(string text, string prefix)
    {
        return CultureInfo.InvariantCulture.CompareInfo.IsPrefix(text, prefix);
    }
}
