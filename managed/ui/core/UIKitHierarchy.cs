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
