using System.Collections.Generic;
using QuarnEngine;

// The bounds of every mesh below a transform, in the local space of another transform.
public static class BoundsCalculator
{
    static readonly Vector3[] CornerSigns =
    {
        new Vector3(-1f, -1f, -1f), new Vector3(1f, -1f, -1f), new Vector3(-1f, 1f, -1f), new Vector3(1f, 1f, -1f),
        new Vector3(-1f, -1f, 1f), new Vector3(1f, -1f, 1f), new Vector3(-1f, 1f, 1f), new Vector3(1f, 1f, 1f),
    };

    public static Bounds Calculate(Transform relativeTo, Transform start)
    {
        return Calculate(relativeTo, start, new HashSet<Transform>(), true);
    }

    public static Bounds Calculate(Transform relativeTo, Transform start, HashSet<Transform> skip, bool visitColliders)
    {
        Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
        Vector3 max = new Vector3(-float.MaxValue, -float.MaxValue, -float.MaxValue);
        Matrix4x4 toRelative = relativeTo.worldToLocalMatrix;
        Visit(start, toRelative, skip, visitColliders, ref min, ref max);
        if (min.x == float.MaxValue)
            return new Bounds(Vector3.zero, Vector3.zero);
        Bounds bounds = new Bounds(Vector3.zero, Vector3.zero);
        bounds.SetMinMax(min, max);
        return bounds;
    }

    static void Visit(Transform node, Matrix4x4 toRelative, HashSet<Transform> skip, bool visitColliders, ref Vector3 min, ref Vector3 max)
    {
        if (!skip.Contains(node))
        {
            MeshFilter filter = node.GetComponent<MeshFilter>();
            Mesh mesh = filter != null ? filter.sharedMesh : null;
            if (mesh != null)
            {
                Matrix4x4 m = toRelative * node.localToWorldMatrix;
                Bounds b = mesh.bounds;
                foreach (Vector3 sign in CornerSigns)
                {
                    Vector3 corner = b.center + new Vector3(b.extents.x * sign.x, b.extents.y * sign.y, b.extents.z * sign.z);
                    Vector3 p = m.MultiplyPoint(corner);
                    min = new Vector3(Mathf.Min(min.x, p.x), Mathf.Min(min.y, p.y), Mathf.Min(min.z, p.z));
                    max = new Vector3(Mathf.Max(max.x, p.x), Mathf.Max(max.y, p.y), Mathf.Max(max.z, p.z));
                }
            }
        }
        for (int i = 0; i < node.childCount; ++i)
        {
            Transform child = node.GetChild(i);
            if (!visitColliders && child.GetComponent<Collider>() != null)
                continue;
            Visit(child, toRelative, skip, visitColliders, ref min, ref max);
        }
    }
}
