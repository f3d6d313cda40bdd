using System.Collections.Generic;
using QuarnEngine;

/// The top of a UI hierarchy: scales itself by 2 over the layout height each frame, so that under an
/// orthographic camera of size 1 the layout height spans the screen.
public class UIScreenRoot : MonoBehaviour
{
    /// The height mode that follows the screen's height, kept between lowestHeight and highestHeight.
    public const int FollowScreen = 0;
    /// The height mode that uses fixedHeight whatever the screen.
    public const int FixedHeight = 1;
    /// The same as FixedHeight: fixedHeight whatever the screen.
    public const int FixedHeightOnAllScreens = 2;

    static List<UIScreenRoot> rootList = new List<UIScreenRoot>();

    Transform rootTransform;
    /// How the layout height is chosen: FollowScreen, FixedHeight (the default) or
    /// FixedHeightOnAllScreens.
    public int heightMode = FixedHeight;
    /// An older scene's switch: when set at wake-up, heightMode becomes FollowScreen and the switch
    /// is cleared.
    public bool followScreenSwitch;
    /// The layout height in pixels in the fixed modes.
    public int fixedHeight = 720;
    /// In FollowScreen mode, the smallest layout height: shorter screens are scaled up to it.
    public int lowestHeight = 320;
    /// In FollowScreen mode, the largest layout height: taller screens are scaled down to it.
    public int highestHeight = 1536;

    /// Every screen root awake, in wake-up order; the list itself, not a copy.
    public static List<UIScreenRoot> RootList { get { return rootList; } }

    /// The layout height in pixels for the current screen height.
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

    /// Layout pixels per screen pixel at the current screen height.
    public float PixelRatio { get { return PixelRatioFor(Screen.height); } }

    /// Layout pixels per screen pixel for a screen of this height (at least 2).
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

    /// The pixel ratio of the nearest screen root at or above the object; 1 when there is none.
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

    /// Sends the message to every object of every screen root's hierarchy, without requiring a
    /// receiver.
    public static void BroadcastToRoots(string message)
    {
        foreach (UIScreenRoot r in rootList)
            if (r != null)
                r.gameObject.BroadcastMessage(message, null, SendMessageOptions.DontRequireReceiver);
    }

    /// Sends the message with the argument to every object of every screen root's hierarchy; a null
    /// argument logs an error and sends nothing.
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

    /// Sets the root's scale to 2 over the active height on all three axes, when it is not that
    /// already.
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

    /// Sets the camera's orthographic size to half its viewport's height in pixels times the
    /// object's world y scale.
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
