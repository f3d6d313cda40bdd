using QuarnEngine;

// In Start: a quad of 4 vertices and 2 triangles with white vertex colours, drawn by a mesh
// filter and mesh renderer of this game object with a green unlit material; then a cube primitive,
// whose name, mesh and material it logs before moving it out of the camera's view; and the fields
// of the scriptable-object asset it holds.
public class ScriptDrawBehaviour : MonoBehaviour
{
    public DrawNote note;

    void Start()
    {
        if (note != null)
            Debug.Log("ScriptDraw note name=" + note.name + " label=" + note.label + " count=" + note.count);
        else
            Debug.Log("ScriptDraw no note");

        Mesh mesh = new Mesh();
        mesh.name = "Drawn quad";
        mesh.vertices = new Vector3[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(-1, 1, 0), new Vector3(1, 1, 0) };
        mesh.triangles = new int[] { 0, 2, 1, 2, 3, 1 };
        Color32 white = new Color32(255, 255, 255, 255);
        mesh.colors32 = new Color32[] { white, white, white, white };
        mesh.RecalculateBounds();

        Material material = new Material(Shader.Find("Tests/UnlitColor"));
        material.color = Color.green;
        gameObject.AddComponent<MeshFilter>().sharedMesh = mesh;
        gameObject.AddComponent<MeshRenderer>().material = material;
        Debug.Log("ScriptDraw quad vertices=" + mesh.vertexCount + " triangles=" + mesh.triangles.Length / 3 +
                  " shader=" + material.shader.name);

        GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
        Mesh cubeMesh = cube.GetComponent<MeshFilter>().sharedMesh;
        Material cubeMaterial = cube.GetComponent<MeshRenderer>().sharedMaterial;
        Debug.Log("ScriptDraw primitive name=" + cube.name + " mesh=" + (cubeMesh != null ? cubeMesh.name : "none") +
                  " vertices=" + (cubeMesh != null ? cubeMesh.vertexCount : 0) + " shader=" + cubeMaterial.shader.name);
        cube.transform.position = new Vector3(0, 0, -50);
    }
}
