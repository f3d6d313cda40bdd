namespace QuarnEngine
{
    /// A terrain asset: height map, texture layers, details and trees. Made only from data.
    public sealed class TerrainData : Object
    {
    }
}
