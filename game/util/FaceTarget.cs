using QuarnEngine;

// Turns its object about z so that its up axis points at the target, in the x/y plane.
public class FaceTarget : MonoBehaviour
{
    public Component target;

    void Update()
    {
        if (target == null)
            return;
        float angle = Angle(transform.position, target.transform.position);
        Debug.Log(angle);
        transform.eulerAngles = new Vector3(0f, 0f, angle);
    }

    public static float Angle(Vector3 p, Vector3 q)
    {
        float dx = q.x - p.x, dy = q.y - p.y;
        float d = Mathf.Sqrt(dx * dx + dy * dy);
        float deg = Layout.radToDeg;
        if (p.x < q.x && p.y < q.y)
            return -Mathf.Asin((q.x - p.x) / d) * deg;
        if (q.x < p.x && p.y < q.y)
            return Mathf.Asin((p.x - q.x) / d) * deg;
        if (q.x < p.x && q.y < p.y)
            return 90f + Mathf.Asin((p.y - q.y) / d) * deg;
        if (p.x < q.x && q.y < p.y)
            return -90f - Mathf.Asin((p.y - q.y) / d) * deg;
        return 0f;
    }
}
