using QuarnEngine;

// Path helpers beside the tweens (placing an object on a path, sampling and measuring it), debug
// drawing of paths and polylines, the screen-fill texture and the screen-fade overlay.
public partial class HashTween
{
    const string GizmoMode = "gizmos";
    const string EditorMode = "editor";
    const string PolylineEditorError = "Polylines are drawn in the editor only; the player draws none.";
    const string CurveEditorError = "Curves are drawn in the editor only; the player draws none.";
    const string ScreenFadeObjectName = "HashTween Screen Fade";

    /// Where debug lines go: the engine's gizmo line unless a caller (a test) listens instead.
    public static System.Action<Vector3, Vector3> gizmoLineSink;

    static void DrawGizmoLine(Vector3 from, Vector3 to)
    {
        if (gizmoLineSink != null)
            gizmoLineSink(from, to);
        else
            Gizmos.DrawLine(from, to);
    }

    static Vector3[] PointsOf(Transform[] path)
    {
        Vector3[] points = new Vector3[path.Length];
        for (int i = 0; i < path.Length; ++i)
            points[i] = path[i].position;
        return points;
    }

    // A curve needs two points; fewer are refused with the path error and nothing is done.
    static bool CurveAccepts(Vector3[] points)
    {
        if (points.Length >= 2)
            return true;
        Debug.LogError(OnePointPathError);
        return false;
    }

    /// Puts the target at fraction (0 to 1) of the curve through the points; a path of fewer than two points logs an error and moves nothing.
    public static void PlaceOnCurve(Transform target, Vector3[] path, float fraction)
    {
        if (CurveAccepts(path))
            target.position = EvaluateCurve(PadControlPoints(path), fraction);
    }

    /// Puts the object at fraction (0 to 1) of the curve through the points; a path of fewer than two points logs an error and moves nothing.
    public static void PlaceOnCurve(GameObject target, Vector3[] path, float fraction)
    {
        if (CurveAccepts(path))
            PlaceOnCurve(target.transform, path, fraction);
    }

    /// Puts the object at fraction (0 to 1) of the curve through the transforms' positions; a path of fewer than two logs an error and moves nothing.
    public static void PlaceOnCurve(GameObject target, Transform[] path, float fraction)
    {
        Vector3[] points = PointsOf(path);
        if (CurveAccepts(points))
            PlaceOnCurve(target.transform, points, fraction);
    }

    /// Puts the target at fraction (0 to 1) of the curve through the transforms' positions; a path of fewer than two logs an error and moves nothing.
    public static void PlaceOnCurve(Transform target, Transform[] path, float fraction)
    {
        PlaceOnCurve(target, PointsOf(path), fraction);
    }

    /// The point at fraction (0 to 1) of the curve through the points; a path of fewer than two logs an error and gives the origin.
    public static Vector3 CurvePointAt(Vector3[] path, float fraction)
    {
        return CurveAccepts(path) ? EvaluateCurve(PadControlPoints(path), fraction) : Vector3.zero;
    }

    /// The point at fraction (0 to 1) of the curve through the transforms' positions; a path of fewer than two logs an error and gives the origin.
    public static Vector3 CurvePointAt(Transform[] path, float fraction)
    {
        return CurvePointAt(PointsOf(path), fraction);
    }

    /// Sends lines from each point to the next to the gizmo lines, in the default gizmo colour; the player draws no gizmos, so only a gizmoLineSink sees them.
    public static void DrawPolyline(Vector3[] path) { DrawPolyline(path, DefaultValues.gizmoColor); }
    /// Sends lines from each point to the next to the gizmo lines, in the colour; the player draws no gizmos, so only a gizmoLineSink sees them.
    public static void DrawPolyline(Vector3[] path, Color color) { DrawPolylineIn(path, color, GizmoMode); }
    /// Sends lines between the transforms' positions to the gizmo lines, in the default gizmo colour; the player draws no gizmos, so only a gizmoLineSink sees them.
    public static void DrawPolyline(Transform[] path) { DrawPolyline(path, DefaultValues.gizmoColor); }
    /// Sends lines between the transforms' positions to the gizmo lines, in the colour; the player draws no gizmos, so only a gizmoLineSink sees them.
    public static void DrawPolyline(Transform[] path, Color color) { DrawPolylineIn(path, color, GizmoMode); }
    /// The same as DrawPolyline.
    public static void DrawPolylineGizmos(Vector3[] path) { DrawPolyline(path); }
    /// The same as DrawPolyline.
    public static void DrawPolylineGizmos(Vector3[] path, Color color) { DrawPolyline(path, color); }
    /// The same as DrawPolyline.
    public static void DrawPolylineGizmos(Transform[] path) { DrawPolyline(path); }
    /// The same as DrawPolyline.
    public static void DrawPolylineGizmos(Transform[] path, Color color) { DrawPolyline(path, color); }
    /// Editor drawing of lines from each point to the next: the player has none and logs an error for each line instead.
    public static void DrawPolylineInEditor(Vector3[] path) { DrawPolylineInEditor(path, DefaultValues.gizmoColor); }
    /// Editor drawing of lines from each point to the next: the player has none and logs an error for each line instead.
    public static void DrawPolylineInEditor(Vector3[] path, Color color) { DrawPolylineIn(path, color, EditorMode); }
    /// Editor drawing of lines between the transforms' positions: the player has none and logs an error for each line instead.
    public static void DrawPolylineInEditor(Transform[] path) { DrawPolylineInEditor(path, DefaultValues.gizmoColor); }
    /// Editor drawing of lines between the transforms' positions: the player has none and logs an error for each line instead.
    public static void DrawPolylineInEditor(Transform[] path, Color color) { DrawPolylineIn(path, color, EditorMode); }

    /// Sends the curve through the points to the gizmo lines, in the default gizmo colour; the player draws no gizmos, so only a gizmoLineSink sees them.
    public static void DrawCurve(Vector3[] path) { DrawCurve(path, DefaultValues.gizmoColor); }
    /// Sends the curve through the points to the gizmo lines, in the colour; the player draws no gizmos, so only a gizmoLineSink sees them.
    public static void DrawCurve(Vector3[] path, Color color) { DrawCurveIn(path, color, GizmoMode); }
    /// Sends the curve through the transforms' positions to the gizmo lines, in the default gizmo colour; the player draws no gizmos, so only a gizmoLineSink sees them.
    public static void DrawCurve(Transform[] path) { DrawCurve(path, DefaultValues.gizmoColor); }
    /// Sends the curve through the transforms' positions to the gizmo lines, in the colour; the player draws no gizmos, so only a gizmoLineSink sees them.
    public static void DrawCurve(Transform[] path, Color color) { DrawCurveIn(path, color, GizmoMode); }
    /// The same as DrawCurve.
    public static void DrawCurveGizmos(Vector3[] path) { DrawCurve(path); }
    /// The same as DrawCurve.
    public static void DrawCurveGizmos(Vector3[] path, Color color) { DrawCurve(path, color); }
    /// The same as DrawCurve.
    public static void DrawCurveGizmos(Transform[] path) { DrawCurve(path); }
    /// The same as DrawCurve.
    public static void DrawCurveGizmos(Transform[] path, Color color) { DrawCurve(path, color); }
    /// Editor drawing of the curve through the points: the player has none and logs an error for each of its twenty pieces per point instead.
    public static void DrawCurveInEditor(Vector3[] path) { DrawCurveInEditor(path, DefaultValues.gizmoColor); }
    /// Editor drawing of the curve through the points: the player has none and logs an error for each of its twenty pieces per point instead.
    public static void DrawCurveInEditor(Vector3[] path, Color color) { DrawCurveIn(path, color, EditorMode); }
    /// Editor drawing of the curve through the transforms' positions: the player has none and logs an error for each of its twenty pieces per point instead.
    public static void DrawCurveInEditor(Transform[] path) { DrawCurveInEditor(path, DefaultValues.gizmoColor); }
    /// Editor drawing of the curve through the transforms' positions: the player has none and logs an error for each of its twenty pieces per point instead.
    public static void DrawCurveInEditor(Transform[] path, Color color) { DrawCurveIn(path, color, EditorMode); }

    static void DrawPolylineIn(Vector3[] path, Color color, string mode)
    {
        if (path.Length > 0)
            DrawPolylineWith(path, color, mode);
    }

    static void DrawPolylineIn(Transform[] path, Color color, string mode)
    {
        if (path.Length > 0)
            DrawPolylineWith(PointsOf(path), color, mode);
    }

    static void DrawCurveIn(Vector3[] path, Color color, string mode)
    {
        if (path.Length > 0)
            DrawCurveWith(path, color, mode);
    }

    static void DrawCurveIn(Transform[] path, Color color, string mode)
    {
        if (path.Length > 0)
            DrawCurveWith(PointsOf(path), color, mode);
    }

    /// Draws lines from each point to the next in the mode "gizmos" (to the gizmo lines) or "editor"; the editor mode has no drawing in the player and logs
    /// an error per segment instead. Another mode text draws nothing.
    public static void DrawPolylineWith(Vector3[] points, Color color, string mode)
    {
        Gizmos.color = color;
        for (int i = 0; i + 1 < points.Length; ++i)
        {
            if (mode == GizmoMode)
                DrawGizmoLine(points[i], points[i + 1]);
            else if (mode == EditorMode)
                Debug.LogError(PolylineEditorError);
        }
    }

    /// Draws the curve through the points in the mode "gizmos" (to the gizmo lines) or "editor" (an error logged per piece in the player), another mode drawing nothing; fewer than two points log an error. Twenty pieces per supplied point, each drawn from the newer sample back to the older.
    public static void DrawCurveWith(Vector3[] points, Color color, string mode)
    {
        if (!CurveAccepts(points))
            return;
        Vector3[] r = PadControlPoints(points);
        Vector3 previous = EvaluateCurve(r, 0f);
        Gizmos.color = color;
        int pieces = 20 * points.Length;
        for (int i = 1; i <= pieces; ++i)
        {
            Vector3 current = EvaluateCurve(r, (float)i / pieces);
            if (mode == GizmoMode)
                DrawGizmoLine(current, previous);
            else if (mode == EditorMode)
                Debug.LogError(CurveEditorError);
            previous = current;
        }
    }

    /// A new screen-sized texture of one colour; the caller owns it.
    public static Texture2D CreateScreenFillTexture(Color color)
    {
        Texture2D texture = new Texture2D(Screen.width, Screen.height, TextureFormat.ARGB32, false);
        Color[] pixels = new Color[Screen.width * Screen.height];
        for (int i = 0; i < pixels.Length; ++i)
            pixels[i] = color;
        texture.SetPixels(pixels);
        texture.Apply();
        return texture;
    }

    /// Makes the screen-fade overlay, a GUI texture of the texture at that depth, transparent until a screen fade tweens it; while an overlay exists it makes none and gives null.
    public static GameObject ScreenFadeCreate(Texture texture, int depth)
    {
        if (screenFadeObject)
            return null;
        GameObject overlay = new GameObject(ScreenFadeObjectName);
        overlay.transform.position = new Vector3(0.5f, 0.5f, depth);
        GUITexture picture = overlay.AddComponent<GUITexture>();
        picture.texture = texture;
        picture.color = new Color(0.5f, 0.5f, 0.5f, 0f);
        screenFadeObject = overlay;
        return overlay;
    }

    /// Makes the screen-fade overlay showing the texture, at the default depth, transparent until a screen fade tweens it; while an overlay exists it makes none and gives null.
    public static GameObject ScreenFadeCreate(Texture texture)
    {
        return ScreenFadeCreate(texture, DefaultValues.screenFadeDepth);
    }

    /// Makes a black screen-fade overlay at the default depth, transparent until a screen fade tweens it; while an overlay exists it makes none (and no texture) and gives null.
    public static GameObject ScreenFadeCreate()
    {
        if (screenFadeObject)
            return null;
        return ScreenFadeCreate(CreateScreenFillTexture(Color.black), DefaultValues.screenFadeDepth);
    }

    /// Moves the screen-fade overlay to that depth (its z); without an overlay it does nothing.
    public static void ScreenFadeSetDepth(int depth)
    {
        if (!screenFadeObject)
            return;
        Vector3 position = screenFadeObject.transform.position;
        screenFadeObject.transform.position = new Vector3(position.x, position.y, depth);
    }

    /// Gives the screen-fade overlay another texture; without an overlay it does nothing.
    public static void ScreenFadeSetTexture(Texture texture)
    {
        if (screenFadeObject)
            screenFadeObject.GetComponent<GUITexture>().texture = texture;
    }

    /// Destroys the screen-fade overlay; without one it does nothing.
    public static void ScreenFadeRemove()
    {
        if (screenFadeObject)
            Object.Destroy(screenFadeObject);
    }
}
