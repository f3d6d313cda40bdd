using QuarnEngine;

// What bench_managedmesh times: each method moves one vertex channel or the index list of the
// mesh between the engine and a managed array `count` times, as a script does.
public static class MeshChannelBench
{
    static Vector3[] s_Vertices;
    static Vector2[] s_UV;
    static Color32[] s_Colors;
    static int[] s_Triangles;

    // A mesh of `vertexCount` vertices with every benchmarked channel and one index per vertex
    // (rounded down to whole triangles), and the arrays the set methods write.
    public static Mesh Make(int vertexCount)
    {
        s_Vertices = new Vector3[vertexCount];
        s_UV = new Vector2[vertexCount];
        s_Colors = new Color32[vertexCount];
        s_Triangles = new int[vertexCount / 3 * 3];
        for (int i = 0; i < vertexCount; ++i)
        {
            s_Vertices[i] = new Vector3(i, i * 0.5f, -i);
            s_UV[i] = new Vector2(i * 0.25f, 1);
            s_Colors[i] = new Color32((byte)i, 255, 0, 255);
        }
        for (int i = 0; i < s_Triangles.Length; ++i)
            s_Triangles[i] = i;
        Mesh mesh = new Mesh();
        mesh.vertices = s_Vertices;
        mesh.uv = s_UV;
        mesh.colors32 = s_Colors;
        mesh.triangles = s_Triangles;
        return mesh;
    }

    public static int GetVertices(Mesh mesh, int count)
    {
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += mesh.vertices.Length;
        return total;
    }

    public static int SetVertices(Mesh mesh, int count)
    {
        for (int i = 0; i < count; ++i)
            mesh.vertices = s_Vertices;
        return count;
    }

    public static int GetUV(Mesh mesh, int count)
    {
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += mesh.uv.Length;
        return total;
    }

    public static int SetUV(Mesh mesh, int count)
    {
        for (int i = 0; i < count; ++i)
            mesh.uv = s_UV;
        return count;
    }

    public static int GetColors32(Mesh mesh, int count)
    {
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += mesh.colors32.Length;
        return total;
    }

    public static int SetColors32(Mesh mesh, int count)
    {
        for (int i = 0; i < count; ++i)
            mesh.colors32 = s_Colors;
        return count;
    }

    public static int GetTriangles(Mesh mesh, int count)
    {
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += mesh.triangles.Length;
        return total;
    }

    public static int SetTriangles(Mesh mesh, int count)
    {
        for (int i = 0; i < count; ++i)
            mesh.triangles = s_Triangles;
        return count;
    }

    // The managed allocation alone that every get makes: a new array of the channel's length.
    public static int AllocateVertices(Mesh mesh, int count)
    {
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += new Vector3[s_Vertices.Length].Length;
        return total;
    }

    public static int AllocateIndices(Mesh mesh, int count)
    {
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += new int[s_Triangles.Length].Length;
        return total;
    }
}
