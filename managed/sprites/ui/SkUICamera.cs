using QuarnEngine;

/// Marks a camera as one the UI input manager casts its rays through, on the layers that are both
/// in `hitMask` and visible to the camera.
public class SkUICamera : MonoBehaviour
{
    public LayerMask hitMask = -1;

    public void SetHitMask(LayerMask mask)
    {
        hitMask = mask;
    }

    public Camera OwnCamera
    {
        get { return GetComponent<Camera>(); }
    }

    public int EffectiveMask
    {
        get { return (int)hitMask & OwnCamera.cullingMask; }
    }

    void OnEnable()
    {
        if (OwnCamera == null)
        {
            Debug.LogError("SkUICamera on '" + gameObject.name + "' has no camera to cast UI rays through", this);
            enabled = false;
            return;
        }
        SkUIInputManager.EnlistCamera(this);
    }

    void OnDisable()
    {
        SkUIInputManager.DelistCamera(this);
    }
}
