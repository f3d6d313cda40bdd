using System.Collections;
using QuarnEngine;

/// Morphs a layout through six rectangles, one step per request, the first being where the layout
/// starts and the last the 2D camera's visible area.
public class SkDemoLayoutCycler : SkDemoTransitions
{
    /// The layout morphed.
    public SkUILayoutRect layout;
    /// The lower-left corners of the six rectangles, in world space; the first is the layout's own at start-up.
    public Vector3[] minCorners = {
        Vector3.zero, new Vector3(-0.8f, -0.7f, 0f), new Vector3(-0.9f, -0.9f, 0f), new Vector3(-1f, -0.9f, 0f),
        new Vector3(-1f, -1f, 0f), Vector3.zero };
    /// The upper-right corners of the six rectangles, in world space; the first is the layout's own at
    /// start-up.
    public Vector3[] maxCorners = {
        new Vector3(1f, 1f, 1f), new Vector3(0.8f, 0.7f, 0f), new Vector3(0.9f, 0.9f, 0f), new Vector3(0.6f, 0.7f, 0f),
        new Vector3(1f, 1f, 0f), new Vector3(1f, 1f, 1f) };
    /// The index of the rectangle the layout is at or bound for.
    public int keyIndex;
    /// Whether no morph is under way; a request during one is ignored.
    public bool isIdle = true;

    void Start()
    {
        minCorners[0] = layout.GetMinBounds();
        maxCorners[0] = layout.GetMaxBounds();
    }

    /// Makes the last rectangle the main 2D camera's visible area; nothing without one.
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

    /// Starts the morph to the next rectangle (StepKeyframe).
    public void NextKeyframe()
    {
        StartCoroutine(StepKeyframe());
    }

    /// A coroutine that morphs the layout to the next rectangle, wrapping, over 0.15 s of UI time; nothing
    /// while a morph is under way.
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
