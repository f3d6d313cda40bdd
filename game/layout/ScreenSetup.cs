using QuarnEngine;

// On the game camera's object: once per scene start fixes the frame rate, fits the orthographic size
// to the real screen and publishes the view size and pixel factors in Layout.
public class ScreenSetup : MonoBehaviour
{
    void Start()
    {
        Apply();
    }

    public void Apply()
    {
        Application.targetFrameRate = Layout.frameRate;
        Apply(Screen.width, Screen.height);
    }

    public void Apply(float w, float h)
    {
        if (h < w)
        {
            float swap = w;
            w = h;
            h = swap;
        }
        Camera own = GetComponent<Camera>();
        bool tall = h / w >= Layout.TallAspect;
        if (tall && own != null)
            own.orthographicSize = Layout.ReferenceWidth * h / (Layout.ReferenceHeight * w);

        Camera main = Camera.main;
        float size = main != null ? main.orthographicSize : (own != null ? own.orthographicSize : 1f);
        Layout.viewHalfWidth = size * w / h;
        Layout.viewHalfHeight = size;
        if (tall)
        {
            Layout.pixelsPerUnit = Layout.ReferenceWidth / Layout.viewHalfWidth;
            Layout.unitsPerPixel = Layout.viewHalfWidth / Layout.ReferenceWidth;
        }
        else
        {
            Layout.pixelsPerUnit = Layout.ReferenceHeight / Layout.viewHalfHeight;
            Layout.unitsPerPixel = Layout.viewHalfHeight / Layout.ReferenceHeight;
        }

        Debug.Log(w);
        Debug.Log(h);
        Debug.Log("orthographic size: " + size);
        Debug.Log("view half width: " + Layout.viewHalfWidth);
        Debug.Log("view half height: " + Layout.viewHalfHeight);
        Debug.Log("pixels per unit: " + Layout.pixelsPerUnit);
        Debug.Log("units per pixel: " + Layout.unitsPerPixel);
    }
}
