using System.Collections.Generic;
using QuarnEngine;

/// The top of a UI hierarchy: scales itself by 2 over the layout height each frame, so that under an
/// orthographic camera of size 1 the layout height spans the screen.
public class UIScreenRoot : MonoBehaviour
{
    public const int FollowScreen = 0, FixedHeight = 1, FixedHeightOnAllScreens = 2;

    static List<UIScreenRoot> rootList = new List<UIScreenRoot>();

    Transform rootTransform;
    public int heightMode = FixedHeight;
    public bool followScreenSwitch;
    public int fixedHeight = 720;
    public int lowestHeight = 320;
    public int highestHeight = 1536;

    public static List<UIScreenRoot> RootList { get { return rootList; } }

    public int GetActiveHeight() { return ActiveHeightFor(Screen.height); }

    internal int ActiveHeightFor(int screenHeight)
    {
        int h = Mathf.Max(2, screenHeight);
        if (heightMode != FollowScreen)
            return fixedHeight;
        if (h < lowestHeight)
            return lowestHeight;
        return h > highestHeight ? highestHeight : h;
    }

    public float PixelRatio { get { return PixelRatioFor(Screen.height); } }

    public float PixelRatioFor(int height)
    {
        int h = Mathf.Max(2, height);
        if (heightMode != FollowScreen)
            return (float)fixedHeight / h;
        if (h < lowestHeight)
            return (float)lowestHeight / h;
        if (h > highestHeight)
            return (float)highestHeight / h;
        return 1f;
    }

    public static float PixelRatioOf(GameObject go)
    {
        for (Transform t = go != null ? go.transform : null; t != null; t = t.parent)
        {
            UIScreenRoot root = t.gameObject.GetComponent<UIScreenRoot>();
            if (root != null)
                return root.PixelRatio;
        }
        return 1f;
    }

    public static void BroadcastToRoots(string message)
    {
        foreach (UIScreenRoot r in rootList)
            if (r != null)
                r.gameObject.BroadcastMessage(message, null, SendMessageOptions.DontRequireReceiver);
    }

    public static void BroadcastToRoots(string message, object argument)
    {
        if (argument == null)
        {
            Debug.LogError(UIKitNames.BroadcastWithoutArgumentMessage);
            return;
        }
        foreach (UIScreenRoot r in rootList)
            if (r != null)
                r.gameObject.BroadcastMessage(message, argument, SendMessageOptions.DontRequireReceiver);
    }

    void Awake()
    {
        rootTransform = transform;
        rootList.Add(this);
        if (followScreenSwitch)
        {
            heightMode = FollowScreen;
            followScreenSwitch = false;
        }
    }

    void OnDestroy() { rootList.Remove(this); }

    void Start()
    {
        UIPixelOrthoCamera pixelCamera = GetComponentInChildren<UIPixelOrthoCamera>();
        if (pixelCamera != null)
        {
            Debug.LogWarning(UIKitNames.PixelCameraUnderRootWarning, pixelCamera);
            pixelCamera.enabled = false;
            Camera cam = pixelCamera.GetComponent<Camera>();
            if (cam != null)
                cam.orthographicSize = 1f;
        }
    }

    public void Update() { ScaleFor(GetActiveHeight()); }

    internal void ScaleFor(int activeHeight)
    {
        if (rootTransform == null || activeHeight <= 0)
            return;
        float s = 2f / activeHeight;
        Vector3 scale = rootTransform.localScale;
        if (Mathf.Abs(scale.x - s) > float.Epsilon || Mathf.Abs(scale.y - s) > float.Epsilon || Mathf.Abs(scale.z - s) > float.Epsilon)
            rootTransform.localScale = new Vector3(s, s, s);
    }
}

/// Keeps its camera orthographic with one unit of the camera's scaled space per screen pixel.
public class UIPixelOrthoCamera : MonoBehaviour
{
    Camera targetCamera;
    Transform cachedTransform;

    void Start()
    {
        targetCamera = GetComponent<Camera>();
        cachedTransform = transform;
        if (targetCamera != null)
            targetCamera.orthographic = true;
    }

    public void Update() { SizeFor(Screen.height); }

    internal void SizeFor(int screenHeight)
    {
        if (targetCamera == null)
            Start();
        if (targetCamera == null)
            return;
        Rect r = targetCamera.rect;
        float bottom = r.y * screenHeight, top = (r.y + r.height) * screenHeight;
        float size = (top - bottom) * 0.5f * cachedTransform.lossyScale.y;
        if (!Mathf.NearlyEqual(targetCamera.orthographicSize, size))
            targetCamera.orthographicSize = size;
    }
}
