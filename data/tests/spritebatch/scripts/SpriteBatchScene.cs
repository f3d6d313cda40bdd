using QuarnEngine;

// Reports the stored batch as built when the level loaded (its mesh, sub-meshes and collider) and,
// once the physics world has stepped, casts rays from the camera through two screen points.
public class SpriteBatchScene : MonoBehaviour
{
    public SkStaticMeshBatcher batch;

    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 32f;
        camera.transform.position = new Vector3(0f, 0f, -10f);
        Mesh mesh = batch.renderMesh;
        MeshCollider collider = batch.GetComponent<MeshCollider>();
        Debug.Log("SpriteBatchScene mesh of " + mesh.vertexCount + " vertices in " + mesh.subMeshCount + " sub-meshes, " +
                  batch.GetComponent<Renderer>().sharedMaterials.Length + " materials; collider of " +
                  (collider != null && collider.sharedMesh != null ? collider.sharedMesh.vertexCount : 0) + " vertices");
    }

    void Update()
    {
        if (Time.frameCount != 3)
            return;
        Cast(48f, 48f);
        Cast(48f, 16f);
    }

    void Cast(float x, float y)
    {
        Ray ray = Camera.main.ScreenPointToRay(new Vector3(x, y, 0f));
        RaycastHit hit;
        bool any = Physics.Raycast(ray, out hit, 100f, -1);
        string what = !any ? "nothing" : hit.collider == batch.GetComponent<Collider>() ? "the batch" : "something else";
        Debug.Log("SpriteBatchScene ray through (" + x + ", " + y + ") hits " + what);
    }
}
