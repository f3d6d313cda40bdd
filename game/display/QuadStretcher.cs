using QuarnEngine;

// Stretches a quad (vertices 0 and 1 on its left edge, 2 and 3 on its right) to a width.
public class QuadStretcher : MonoBehaviour
{
    public static int unusedLimit = 99999999;

    public void SetWidth(float w)
    {
        MeshFilter filter = GetComponent<MeshFilter>();
        Mesh mesh = filter.sharedMesh;
        Vector3[] v = mesh.vertices;
        v[2] = new Vector3(v[0].x + w, v[2].y, v[2].z);
        v[3] = new Vector3(v[1].x + w, v[3].y, v[3].z);
        mesh.vertices = v;
        filter.sharedMesh = mesh;
    }
}
