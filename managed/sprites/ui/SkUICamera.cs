using QuarnEngine;

/// Marks a camera as one the UI input manager casts its rays through, on the layers that are both
/// in `hitMask` and visible to the camera.
public class SkUICamera : MonoBehaviour
{
    /// The layers whose colliders the UI rays hit (all unless set), within those the camera sees.
    public LayerMask hitMask = -1;

    /// Sets the layers the UI rays hit.
    public void SetHitMask(LayerMask mask)
    {
        hitMask = mask;
    }

    /// The camera on this object.
    public Camera OwnCamera
    {
        get { return GetComponent<Camera>(); }
    }

    /// The layers the rays hit: the hit mask within the camera's culling mask.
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
