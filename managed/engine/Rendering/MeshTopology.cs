namespace QuarnEngine
{
    /// How the indices of a sub-mesh form primitives.
    public enum MeshTopology
    {
        /// Every three indices make a triangle.
        Triangles = 0,
        /// A strip: each index after the first two makes a triangle with the two before it.
        TriangleStrip = 1,
        /// Every four indices make a quad.
        Quads = 2,
        /// Every two indices make a line.
        Lines = 3,
        /// A line through all the indices in turn.
        LineStrip = 4,
        /// Each index is a point.
        Points = 5,
    }
}
