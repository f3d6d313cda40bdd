using QuarnEngine;

// Object operations of the kit's shared helpers: destruction that fits play and edit mode, and the
// live-and-active test.
public static partial class UIKitHelpers
{
    /// In play mode a game object leaves its parent at once and is destroyed at the end of the
    /// frame; outside play mode it goes immediately.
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

    /// Destroys the object at once in the editor, at the end of the frame in the player; nothing
    /// for null.
    public static void DestroyNowIfEditing(Object obj)
    {
        if (obj == null)
            return;
        if (Application.isEditor)
            Object.DestroyImmediate(obj);
        else
            Object.Destroy(obj);
    }

    /// True when the object exists and is active in the hierarchy.
    public static bool IsActive(GameObject go)
    {
        return go != null && go.activeInHierarchy;
    }

    /// Sets the object's own active switch.
    public static void SetSelfActive(GameObject go, bool state)
    {
        go.SetActive(state);
    }

    /// The component of type T on go, or on its nearest ancestor that has one.
    public static T FindInSelfOrAncestors<T>(GameObject go) where T : Component
    {
        if (go == null)
            return null;
        for (Transform t = go.transform; t != null; t = t.parent)
        {
            T found = t.GetComponent<T>();
            if (found != null)
                return found;
        }
        return null;
    }
}

public static partial class UIKitHelpers
{
    /// The object's path from its root, names joined by "/", in double quotes.
    public static string DescribePath(GameObject go)
    {
        string text = go.name;
        for (Transform t = go.transform.parent; t != null; t = t.parent)
            text = t.gameObject.name + UIKitNames.PathSeparator + text;
        return UIKitNames.PathQuote + text + UIKitNames.PathQuote;
    }

    /// The first camera found whose culling mask holds the layer (only its low five bits count);
    /// null when none does.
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

// Creation of kit objects, depth order among siblings, trigger colliders that fit widgets, and
// hierarchy queries.
public static partial class UIKitHelpers
{
    /// A new empty object under parent (none when null), at its origin with no rotation, scale 1
    /// and the parent's layer.
    public static GameObject CreateChild(GameObject parent)
    {
        GameObject go = new GameObject();
        if (parent != null)
        {
            Transform t = go.transform;
            t.parent = parent.transform;
            t.localPosition = Vector3.zero;
            t.localRotation = Quaternion.identity;
            t.localScale = Vector3.one;
            go.layer = parent.layer;
        }
        return go;
    }

    /// A new widget of type T on a child of parent named after the type, 100 x 100 units, drawn
    /// above every widget under parent.
    public static T CreateWidget<T>(GameObject parent) where T : UIWidget
    {
        int depth = NextFreeDepth(parent);
        GameObject go = CreateChild(parent);
        go.name = typeof(T).Name;
        T w = go.AddComponent<T>();
        w.Depth = depth;
        Transform t = go.transform;
        t.localPosition = Vector3.zero;
        t.localRotation = Quaternion.identity;
        t.localScale = new Vector3(100f, 100f, 1f);
        if (parent != null)
            go.layer = parent.layer;
        return w;
    }

    /// One more than the highest depth of the widgets on active objects at or below go; 0 when
    /// there are none or go is null.
    public static int NextFreeDepth(GameObject go)
    {
        if (go == null)
            return 0;
        int depth = -1;
        foreach (UIWidget w in go.GetComponentsInChildren<UIWidget>())
            depth = Mathf.Max(depth, w.Depth);
        return depth + 1;
    }

    /// A box trigger around the widgets under go, pushed towards the camera by a quarter unit per
    /// depth step, so that objects drawn later are hit first.
    public static BoxCollider FitTriggerCollider(GameObject go)
    {
        if (go == null)
            return null;
        Collider c = go.GetComponent<Collider>();
        BoxCollider box = c as BoxCollider;
        if (box == null)
        {
            if (c != null)
            {
                if (Application.isPlaying)
                    Object.Destroy(c);
                else
                    Object.DestroyImmediate(c);
            }
            box = go.AddComponent<BoxCollider>();
        }
        int depth = NextFreeDepth(go);
        Bounds b = UIKitMath.GetWidgetLocalBounds(go.transform);
        box.isTrigger = true;
        box.center = b.center + new Vector3(0f, 0f, -1f) * (depth * 0.25f);
        box.size = new Vector3(b.size.x, b.size.y, 0f);
        return box;
    }

    /// True when child is parent or lies below it; false when either is null.
    public static bool IsUnder(Transform parent, Transform child)
    {
        if (parent == null || child == null)
            return false;
        for (Transform t = child; t != null; t = t.parent)
            if (t == parent)
                return true;
        return false;
    }

    /// Switches the object off, or on: then its children come back too, down the tree, wherever
    /// none of a parent's children was on by itself.
    public static void SetHierarchyActive(GameObject go, bool state)
    {
        if (state)
            ActivateHierarchy(go.transform);
        else
            go.SetActive(false);
    }

    // Switches t on; its children come back too only when none of them was on by itself.
    static void ActivateHierarchy(Transform t)
    {
        t.gameObject.SetActive(true);
        for (int i = 0; i < t.childCount; ++i)
            if (t.GetChild(i).gameObject.activeSelf)
                return;
        for (int i = 0; i < t.childCount; ++i)
            ActivateHierarchy(t.GetChild(i));
    }
}
