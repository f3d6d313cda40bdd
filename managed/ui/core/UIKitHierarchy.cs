using QuarnEngine;

// Object operations of the kit's shared helpers: destruction that fits play and edit mode, and the
// live-and-active test.
public static partial class UIKitHelpers
{
    // In play mode a game object leaves its parent at once and is destroyed at the end of the
    // frame; outside play mode it goes immediately.
    public static void DestroySafely(Object obj)
    {
        if (obj == null)
            return;
        if (Application.isPlaying)
        {
            GameObject go = obj as GameObject;
            if (go != null)
                go.transform.parent = null;
            Object.Destroy(obj);
        }
        else
        {
            Object.DestroyImmediate(obj);
        }
    }

    public static void DestroyNowIfEditing(Object obj)
    {
        if (obj == null)
            return;
        if (Application.isEditor)
            Object.DestroyImmediate(obj);
        else
            Object.Destroy(obj);
    }

    public static bool IsActive(GameObject go)
    {
        return go != null && go.activeInHierarchy;
    }
}

public static partial class UIKitHelpers
{
    public static string DescribePath(GameObject go)
    {
        string text = go.name;
        for (Transform t = go.transform.parent; t != null; t = t.parent)
            text = t.gameObject.name + UIKitNames.PathSeparator + text;
        return UIKitNames.PathQuote + text + UIKitNames.PathQuote;
    }

    public static Camera FindCameraForLayer(int layer)
    {
        int mask = 1 << (layer & 31);
        foreach (Object o in Object.FindObjectsOfType(typeof(Camera)))
        {
            Camera c = o as Camera;
            if (c != null && (c.cullingMask & mask) != 0)
                return c;
        }
        return null;
    }
}
