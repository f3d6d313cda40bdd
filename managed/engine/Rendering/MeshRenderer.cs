namespace QuarnEngine
{
    /// The renderer of a static mesh (class ID 23): draws the mesh of its game object's
    /// MeshFilter, one sub-mesh per material slot. Everything it offers scripts is Renderer's.
    public class MeshRenderer : Renderer
    {
    }
}
