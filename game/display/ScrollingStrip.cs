using QuarnEngine;

// A textured quad whose texture repeats once per unit of scale and slides sideways a fixed amount
// each frame (not while paused).
public class ScrollingStrip : DigitDisplayBase
{
    void Start()
    {
        MeshFilter filter = GetComponent<MeshFilter>();
        Mesh mesh = filter != null ? filter.sharedMesh : null;
        if (mesh == null)
            return;
        Vector2[] uvs = mesh.uv;
        float repeat = transform.localScale.x;
        uvs[1] = new Vector2(repeat, uvs[1].y);
        uvs[3] = new Vector2(repeat, uvs[3].y);
        mesh.uv = uvs;
        filter.sharedMesh = mesh;
        Renderer renderer = GetComponent<Renderer>();
        Texture texture = renderer != null && renderer.sharedMaterial != null ? renderer.sharedMaterial.mainTexture : null;
        if (texture != null)
        {
            texture.wrapMode = (TextureWrapMode)0;
            texture.filterMode = (FilterMode)1;
        }
    }

    protected override void FrameHook()
    {
        ScrollStep();
    }

    public void ScrollStep()
    {
        MeshFilter filter = GetComponent<MeshFilter>();
        Mesh mesh = filter != null ? filter.sharedMesh : null;
        if (mesh == null)
            return;
        Vector2[] uvs = mesh.uv;
        for (int i = 0; i < uvs.Length; ++i)
            uvs[i] = new Vector2(uvs[i].x - 0.01f, uvs[i].y);
        mesh.uv = uvs;
        mesh.vertices = mesh.vertices;
        filter.sharedMesh = mesh;
    }
}
