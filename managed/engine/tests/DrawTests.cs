// Drawing from scripts: a mesh built by a script, drawn through MeshFilter and MeshRenderer by a
// camera, read back by pixel from the host's headless surface.
namespace QuarnEngine.Tests
{
    public class DrawTests
    {
        static string Rgb(int[] p)
        {
            return p.Length == 3 ? p[0] + " " + p[1] + " " + p[2] : "none";
        }

        [Test]
        public void AScriptBuiltQuadIsDrawnInItsMaterialsColour()
        {
            GameObject eye = new GameObject("Draw camera");
            eye.AddComponent<Camera>();
            eye.transform.position = new Vector3(0, 0, -5);

            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(-1, 1, 0), new Vector3(1, 1, 0) };
            mesh.triangles = new int[] { 0, 2, 1, 2, 3, 1 };
            Color32 white = new Color32(255, 255, 255, 255);
            mesh.colors32 = new Color32[] { white, white, white, white };
            mesh.RecalculateBounds();
            Material material = new Material(Shader.Find("Tests/UnlitColor"));
            material.color = Color.green;
            GameObject drawn = new GameObject("Drawn");
            drawn.AddComponent<MeshFilter>().mesh = mesh;
            drawn.AddComponent<MeshRenderer>().material = material;

            Check.True(Native.RenderFrame("managed_script_draw"), "frame rendered and written");
            Check.Equal("0 255 0", Rgb(Native.ReadPixel(32, 32)), "the quad at the centre");
            // The camera's own clear colour (49, 77, 121) at the corners.
            Check.Equal("49 77 121", Rgb(Native.ReadPixel(0, 0)), "clear colour at a corner");
            Check.Equal("49 77 121", Rgb(Native.ReadPixel(63, 63)), "and at the opposite one");
            Check.Equal("none", Rgb(Native.ReadPixel(64, 0)), "outside the frame");

            Object.DestroyImmediate(drawn);
            Object.DestroyImmediate(eye);
        }
    }
}
