using QuarnEngine;

// Sizes a scroll area's visible length to the main camera's view.
public class ScrollAreaFitter : MonoBehaviour
{
    void Start()
    {
        SkUIScrollableArea area = GetComponent<SkUIScrollableArea>();
        Camera main = Camera.main;
        if (area == null || main == null)
            return;
        area.SetVisibleAreaLength(area.GetContentLength() * (main.orthographicSize * 0.9f));
    }
}
