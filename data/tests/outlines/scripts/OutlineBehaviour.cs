using System.Runtime.InteropServices;
using QuarnEngine;

// In Start: a readable 64 x 64 texture holding an opaque disc of radius 20 pixels, its outline
// traced at 32 pixels per unit (detail 0.25, alpha tolerance 200, holes detected) into paths and a
// mesh by the player's outline probe; logs the path count and whether the mesh covers the path's
// shoelace area within 1e-3, then draws the mesh red, two-sided.
public class OutlineBehaviour : MonoBehaviour
{
    // The outline probe linked into this data set's player (OutlineProbe.cpp): traces the texture
    // into the mesh; gives the number of paths and the first path's shoelace area in units².
    [DllImport("__Internal")]
    static extern int quarn_outline_probe_trace(int textureID, int meshID, float pixelsPerUnit, float detail,
                                                int alphaTolerance, int holes, out float pathArea);

    void Start()
    {
        Texture2D texture = new Texture2D(64, 64);
        Color[] pixels = new Color[64 * 64];
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
            {
                float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
                pixels[y * 64 + x] = dx * dx + dy * dy <= 400 ? new Color(1, 1, 1, 1) : new Color(0, 0, 0, 0);
            }
        texture.SetPixels(pixels);
        texture.Apply(false, false);

        Mesh mesh = new Mesh();
        mesh.name = "Outline mesh";
        float pathArea;
        int paths = quarn_outline_probe_trace(texture.GetInstanceID(), mesh.GetInstanceID(), 32, 0.25f, 200, 1, out pathArea);

        Vector3[] vertices = mesh.vertices;
        int[] triangles = mesh.triangles;
        float meshArea = 0;
        for (int i = 0; i + 2 < triangles.Length; i += 3)
        {
            Vector3 a = vertices[triangles[i]], b = vertices[triangles[i + 1]], c = vertices[triangles[i + 2]];
            float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            meshArea += Mathf.Abs(cross) * 0.5f;
        }
        bool covers = pathArea > 0 && Mathf.Abs(meshArea - pathArea) <= 1e-3f * pathArea;
        Debug.Log("Outlines paths=" + paths + " covered=" + covers + " triangles=" + (triangles.Length / 3 > 0));

        Material material = new Material(Shader.Find("Tests/UnlitColor"));
        material.color = Color.red;
        gameObject.AddComponent<MeshFilter>().sharedMesh = mesh;
        gameObject.AddComponent<MeshRenderer>().material = material;
    }
}
