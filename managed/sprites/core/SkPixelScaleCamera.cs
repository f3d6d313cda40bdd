using QuarnEngine;

/// A scene singleton that tells how many world units half the view height covers, at the origin
/// and per unit of depth, for a reference height in pixels.
public class SkPixelScaleCamera : MonoBehaviour
{
    public Camera targetCamera;
    public int referenceHeight = 640;
    public float unitScale = 1f;
    public float viewHeight = 640f;
    public float halfHeightPerDepth;
    public float halfHeightAtOrigin;

    static SkPixelScaleCamera instance;

    public static SkPixelScaleCamera Instance
    {
        get
        {
            if (instance == null)
            {
                SkPixelScaleCamera found = Object.FindObjectOfType(typeof(SkPixelScaleCamera)) as SkPixelScaleCamera;
                if (found == null)
                    return null;
                found.Refresh();
                return found;
            }
            return instance;
        }
    }

    public virtual void Refresh()
    {
        float r = referenceHeight / viewHeight;
        Camera own = GetComponent<Camera>();
        if (own != null)
            targetCamera = own;
        if (targetCamera == null)
            targetCamera = Camera.main;
        if (targetCamera == null)
            return;
        if (IsOrthographic())
        {
            halfHeightAtOrigin = r * targetCamera.orthographicSize / unitScale;
            halfHeightPerDepth = 0f;
        }
        else
        {
            float k = r * Mathf.Tan(targetCamera.fieldOfView * 0.017453292f * 0.5f) / unitScale;
            halfHeightAtOrigin = k * -targetCamera.transform.position.z;
            halfHeightPerDepth = k;
        }
    }

    public bool IsOrthographic()
    {
        return targetCamera.orthographic;
    }

    public static float ViewHalfHeightAt(float fieldOfView, float distance)
    {
        return Mathf.Abs(Mathf.Tan(fieldOfView * 0.017453292f * 0.5f) * distance);
    }

    void Awake()
    {
        Refresh();
        instance = this;
    }
}
