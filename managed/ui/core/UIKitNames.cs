// The fixed texts of the UI kit shared between its parts and the game's data: literal formats and
// separators, batch and mesh names, log messages, the UI shaders' names and suffixes and the
// property the clip variants read.
public static class UIKitNames
{
    // Six zero-padded upper-case hexadecimal digits.
    public const string Hex24Format = "X6";
    public const string BinaryGroupSeparator = " ";

    public const string MeshNamePrefixA = "UIMesh A ";
    public const string MeshNamePrefixB = "UIMesh B ";
    public const string BatchNamePrefix = "UIBatch (";
    public const string BatchNameSuffix = ")";
    public const string BadQuadBufferMessage = "UI batch geometry is not whole quads with matching texture coordinates and colours; vertices: ";
    public const string TooManyVerticesMessage = "UI batch has too many vertices for one mesh: ";

    // The clip variants of a UI shader are named after it with these suffixes.
    public const string MaskShaderSuffix = " (Mask)";
    public const string FeatherShaderSuffix = " (Feather)";
    public const string DepthShaderName = "Quarn/UI Depth";
    public const string ClipSharpnessProperty = "_ClipSharpness";
}
