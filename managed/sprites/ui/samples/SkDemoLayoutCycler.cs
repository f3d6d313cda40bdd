using System.Collections;
using QuarnEngine;

/// Morphs a layout through six rectangles, one step per request, the first being where the layout
/// starts and the last the 2D camera's visible area.
public class SkDemoLayoutCycler : SkDemoTransitions
{
    public SkUILayoutRect layout;
    public Vector3[] minCorners = {
        Vector3.zero, new Vector3(-0.8f, -0.7f, 0f), new Vector3(-0.9f, -0.9f, 0f), new Vector3(-1f, -0.9f, 0f),
        new Vector3(-1f, -1f, 0f), Vector3.zero };
    public Vector3[] maxCorners = {
        new Vector3(1f, 1f, 1f), new Vector3(0.8f, 0.7f, 0f), new Vector3(0.9f, 0.9f, 0f), new Vector3(0.6f, 0.7f, 0f),
        new Vector3(1f, 1f, 0f), new Vector3(1f, 1f, 1f) };
    public int keyIndex;
    public bool isIdle = true;

    void Start()
    {
        minCorners[0] = layout.GetMinBounds();
        maxCorners[0] = layout.GetMaxBounds();
    }

    public void TakeCameraArea()
    {
        SkOrthoCamera camera = SkOrthoCamera.GetMainInstance();
        if (camera == null)
            return;
        Rect area = camera.GetVisibleArea();
        int last = minCorners.Length - 1;
        minCorners[last] = new Vector3(area.x, area.y, 0f);
        maxCorners[last] = new Vector3(area.x + area.width, area.y + area.height, 0f);
    }

    public void NextKeyframe()
    {
        StartCoroutine(StepKeyframe());
    }

    public IEnumerator StepKeyframe()
    {
        if (!isIdle)
            yield break;
        isIdle = false;
        keyIndex = (keyIndex + 1) % minCorners.Length;
        yield return StartCoroutine(MoveLayout(layout, minCorners[keyIndex], maxCorners[keyIndex], 0.15f));
        isIdle = true;
    }
}
