using QuarnEngine;

/// A scene singleton that tells how many world units half the view height covers, at the origin
/// and per unit of depth, for a reference height in pixels.
public class SkPixelScaleCamera : MonoBehaviour
{
    /// The camera measured: the Camera on the same object, else this one, else the main camera.
    public Camera targetCamera;
    /// A reference height in pixels: the results are multiplied by referenceHeight / viewHeight.
    public int referenceHeight = 640;
    /// The unit of the results: the half-heights are divided by it.
    public float unitScale = 1f;
    /// The height in pixels referenceHeight is divided by.
    public float viewHeight = 640f;
    /// The half view height, in scaled units, that each unit of distance from a perspective camera
    /// adds; 0 for an orthographic one.
    public float halfHeightPerDepth;
    /// The half view height, in scaled units, at depth 0 (a perspective camera's distance from it).
    public float halfHeightAtOrigin;

    static SkPixelScaleCamera instance;

    /// The one set up by Awake, else the first found in the scene (refreshed, not kept), else null.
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

    /// Measures the camera again and sets halfHeightAtOrigin and halfHeightPerDepth; nothing is set
    /// without a camera. Awake runs it.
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

    /// True when the measured camera is orthographic.
    public bool IsOrthographic()
    {
        return targetCamera.orthographic;
    }

    /// Half the height a perspective view of that vertical field of view (degrees) covers at that
    /// distance.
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
