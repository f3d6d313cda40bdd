using System;
using System.Security.Cryptography;
using System.Text;
using QuarnEngine;

// Helpers over an object's direct children (in child order), mesh extents, clocks and a digest.
public static class GameUtils
{
    public static readonly DateTime epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    const float Far = 9999999f;

    static Transform[] Children(GameObject owner)
    {
        Transform own = owner.transform;
        Transform[] children = new Transform[own.childCount];
        for (int i = 0; i < children.Length; ++i)
            children[i] = own.GetChild(i);
        return children;
    }

    public static void SetChildRenderersEnabled(GameObject owner, bool enabled)
    {
        foreach (Transform child in Children(owner))
        {
            Renderer renderer = child.GetComponent<Renderer>();
            if (renderer != null)
                renderer.enabled = enabled;
        }
    }

    public static void SetChildSpriteColors(GameObject owner, Color color)
    {
        foreach (Transform child in Children(owner))
            SetSpriteColor(child.gameObject, color);
    }

    public static void SetNamedChildSpriteColor(GameObject owner, string name, Color color)
    {
        foreach (Transform child in Children(owner))
            if (child.name == name)
                SetSpriteColor(child.gameObject, color);
    }

    public static void SetChildSpriteColorAt(GameObject owner, int index, Color color)
    {
        SetSpriteColor(owner.transform.GetChild(index).gameObject, color);
    }

    public static void SetSpriteColor(GameObject owner, Color color)
    {
        SkBaseSprite sprite = owner.GetComponent<SkBaseSprite>();
        if (sprite != null)
            sprite.SetColor(color);
    }

    public static SkBaseSprite FindChildSprite(GameObject owner, string name)
    {
        GameObject child = FindChild(owner, name);
        return child != null ? child.GetComponent<SkBaseSprite>() : null;
    }

    public static GameObject FindChild(GameObject owner, string name)
    {
        foreach (Transform child in Children(owner))
            if (child.name == name)
                return child.gameObject;
        return null;
    }

    public static void DestroyChildren(GameObject owner)
    {
        foreach (Transform child in Children(owner))
            DestroyLater(child.gameObject);
    }

    static void DestroyLater(GameObject target)
    {
        QuarnEngine.Object.Destroy(target);
    }

    public static float MeasureSpriteWidth(GameObject owner)
    {
        SkPlainSprite sprite = owner.GetComponent<SkPlainSprite>();
        if (sprite == null)
            return 0f;
        Vector3[] vertices = sprite.meshPositions;
        if (vertices == null || vertices.Length == 0)
        {
            GameObject copy = (GameObject)QuarnEngine.Object.Instantiate(owner, new Vector3(9999f, 9999f, 9999f), Quaternion.identity);
            SkPlainSprite copied = copy.GetComponent<SkPlainSprite>();
            vertices = copied != null ? copied.meshPositions : null;
            QuarnEngine.Object.Destroy(copy);
        }
        if (vertices == null || vertices.Length < 4)
            return 0f;
        return Mathf.Abs(vertices[2].x - vertices[3].x);
    }

    static float Axis(Vector3 v, int axis)
    {
        return axis == 0 ? v.x : v.y;
    }

    static Mesh SharedMesh(GameObject owner)
    {
        MeshFilter filter = owner.GetComponent<MeshFilter>();
        return filter != null ? filter.sharedMesh : null;
    }

    // Widens [low, high] by the given axis of every vertex of the object's mesh, offset by the object's
    // world position.
    static void Widen(GameObject owner, int axis, ref float low, ref float high)
    {
        Mesh mesh = SharedMesh(owner);
        if (mesh == null)
            return;
        float origin = Axis(owner.transform.position, axis);
        foreach (Vector3 vertex in mesh.vertices)
        {
            float value = origin + Axis(vertex, axis);
            if (value < low)
                low = value;
            if (value > high)
                high = value;
        }
    }

    static void WidenActiveDescendants(GameObject owner, int axis, ref float low, ref float high)
    {
        foreach (Transform child in Children(owner))
        {
            if (!child.gameObject.activeSelf)
                continue;
            Widen(child.gameObject, axis, ref low, ref high);
            if (child.childCount > 0)
                WidenActiveDescendants(child.gameObject, axis, ref low, ref high);
        }
    }

    static bool AnyActiveChild(GameObject owner)
    {
        foreach (Transform child in Children(owner))
            if (child.gameObject.activeSelf)
                return true;
        return false;
    }

    // [low, high] of the object's mesh along the axis; both 0 without a mesh.
    static void MeshExtent(GameObject owner, int axis, out float low, out float high)
    {
        low = 0f;
        high = 0f;
        if (SharedMesh(owner) == null)
            return;
        low = Far;
        high = -Far;
        Widen(owner, axis, ref low, ref high);
    }

    // [low, high] over the meshes of the active descendants; both 0 without an active child.
    static void ChildrenExtent(GameObject owner, int axis, out float low, out float high)
    {
        low = 0f;
        high = 0f;
        if (!AnyActiveChild(owner))
            return;
        low = Far;
        high = -Far;
        WidenActiveDescendants(owner, axis, ref low, ref high);
    }

    public static void VerticalExtent(GameObject owner, out float top, out float bottom)
    {
        MeshExtent(owner, 1, out bottom, out top);
    }

    public static void VerticalExtentOfChildren(GameObject owner, out float top, out float bottom)
    {
        ChildrenExtent(owner, 1, out bottom, out top);
    }

    public static void HorizontalExtent(GameObject owner, out float left, out float right)
    {
        MeshExtent(owner, 0, out left, out right);
    }

    public static void HorizontalExtentOfChildren(GameObject owner, out float left, out float right)
    {
        ChildrenExtent(owner, 0, out left, out right);
    }

    // The vertical space between two objects' meshes (0 when they overlap) and its middle.
    public static float VerticalGap(GameObject a, GameObject b, out float middle)
    {
        middle = 0f;
        float aTop, aBottom, bTop, bBottom;
        VerticalExtent(a, out aTop, out aBottom);
        VerticalExtent(b, out bTop, out bBottom);
        if (bTop < aBottom)
        {
            middle = (aBottom + bTop) / 2f;
            return aBottom - bTop;
        }
        if (aTop < bBottom)
        {
            middle = (bBottom + aTop) / 2f;
            return bBottom - aTop;
        }
        return 0f;
    }

    public static bool ObjectNamedExists(string name)
    {
        foreach (QuarnEngine.Object found in QuarnEngine.Object.FindObjectsOfType(typeof(GameObject)))
        {
            GameObject candidate = found as GameObject;
            if (candidate != null && candidate.activeInHierarchy && candidate.name == name)
                return true;
        }
        return false;
    }

    public static int UnixSeconds()
    {
        return (int)((DateTime.UtcNow - epoch).Ticks / 10000000L);
    }

    public static long UnixMilliseconds()
    {
        return (DateTime.UtcNow - epoch).Ticks / 10000L;
    }

    // The lower-case hexadecimal MD5 digest of the text's UTF-8 bytes.
    public static string HexDigest(string text)
    {
        byte[] hash;
        using (MD5 md5 = MD5.Create())
            hash = md5.ComputeHash(Encoding.UTF8.GetBytes(text));
        StringBuilder digest = new StringBuilder(hash.Length * 2);
        foreach (byte b in hash)
            digest.Append(b.ToString("X2"));
        char[] letters = digest.ToString().ToCharArray();
        for (int i = 0; i < letters.Length; ++i)
            if (letters[i] >= 'A' && letters[i] <= 'Z')
                letters[i] = (char)(letters[i] + 32);
        return new string(letters);
    }
}
