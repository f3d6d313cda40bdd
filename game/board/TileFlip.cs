using System.Collections;
using QuarnEngine;

// Turns a tile about its vertical axis with a slight vertical skew, to swap one tile picture for
// another: flip out from face-on to edge-on, flip in back again. A flip started while another runs
// ends the running one: the two loops would otherwise turn the one angle both ways on every frame
// and neither would reach its end, leaving the tile edge-on (the game-over bonus flips a tile in
// 0.09 s after flipping it out, which at 60 frames a second is a frame before the flip-out ends).
public class TileFlip : MonoBehaviour
{
    public Mesh mesh;
    public Vector3[] skewedVertices = new Vector3[4];
    public Vector3[] baseVertices = new Vector3[4];
    public float speed = 1000f;
    public float angle;
    public float skew;
    public float skewAmplitude = 0.02f;
    public float depth = 0.01f;

    // The number of the latest flip; a loop whose number is no longer the latest stops.
    int latestFlip;

    void Start()
    {
        MeshFilter filter = GetComponent<MeshFilter>();
        mesh = filter != null ? filter.mesh : null;
        if (mesh != null)
        {
            Vector3[] vertices = mesh.vertices;
            for (int i = 0; i < 4 && i < vertices.Length; i++)
                baseVertices[i] = new Vector3(vertices[i].x, vertices[i].y, depth);
        }
        angle = 0f;
    }

    float XAngle()
    {
        return transform.eulerAngles.x;
    }

    void SetVertices(Vector3[] four)
    {
        if (mesh == null)
            return;
        Vector3[] vertices = mesh.vertices;
        for (int i = 0; i < 4 && i < vertices.Length; i++)
            vertices[i] = four[i];
        mesh.vertices = vertices;
    }

    void Skew()
    {
        skew = (angle % 90f) / 90f * skewAmplitude;
        if (mesh == null)
            return;
        Vector3[] current = mesh.vertices;
        for (int i = 0; i < 4 && i < current.Length; i++)
            skewedVertices[i] = new Vector3(current[i].x, baseVertices[i].y + (i % 2 == 0 ? skew : -skew), depth);
        SetVertices(skewedVertices);
    }

    public void FlipOut()
    {
        angle = 0f;
        transform.eulerAngles = new Vector3(XAngle(), 0f, 0f);
        SetVertices(baseVertices);
        StartCoroutine(FlipOutLoop(++latestFlip));
    }

    IEnumerator FlipOutLoop(int flip)
    {
        while (angle <= 90f)
        {
            angle += speed * Time.deltaTime;
            Skew();
            transform.eulerAngles = new Vector3(XAngle(), angle, 0f);
            yield return null;
            if (flip != latestFlip)
                yield break;
        }
        SetVertices(baseVertices);
        transform.eulerAngles = new Vector3(XAngle(), 90f, 0f);
    }

    public void FlipIn()
    {
        angle = 90f;
        transform.eulerAngles = new Vector3(XAngle(), 90f, 0f);
        SetVertices(baseVertices);
        StartCoroutine(FlipInLoop(++latestFlip));
    }

    IEnumerator FlipInLoop(int flip)
    {
        while (angle >= 0f)
        {
            angle -= speed * Time.deltaTime;
            Skew();
            transform.eulerAngles = new Vector3(XAngle(), angle, 0f);
            yield return null;
            if (flip != latestFlip)
                yield break;
        }
        SetVertices(baseVertices);
        transform.eulerAngles = new Vector3(XAngle(), 0f, 0f);
    }

    public void ResetFlip()
    {
        SetVertices(baseVertices);
        transform.eulerAngles = new Vector3(XAngle(), 0f, 0f);
    }
}
