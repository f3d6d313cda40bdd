using QuarnEngine;

// Puts the textured quad's top-left corner on (-8, 8), snaps it to its texture's pixels and logs
// its size and place, and the material it made once it is drawn.
public class UILayoutPicture : MonoBehaviour
{
    public UITexturedQuad quad;

    void Start()
    {
        quad.Pivot = UIPivot.TopLeft;
        quad.transform.localPosition = new Vector3(-8f, 8f, 0f);
        quad.SnapToPixels();
        Vector3 s = quad.transform.localScale, p = quad.transform.localPosition;
        Debug.Log("UILayout picture quad " + s.x + "x" + s.y + "x" + s.z + " at " + p.x + "," + p.y);
    }

    // Once drawn, the quad has made its own material from its texture.
    void LateUpdate()
    {
        if (!logged && quad.HasOwnMaterial)
        {
            logged = true;
            Debug.Log("UILayout picture own material " + quad.Material.shader.name + " texture " + quad.Material.mainTexture.name);
        }
    }

    bool logged;
}
