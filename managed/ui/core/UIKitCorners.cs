using QuarnEngine;

// Widget corners and bounding boxes, in world space or in the space of another transform (the
// class's summary is in UIKitMath.cs).
public static partial class UIKitMath
{
    /// The four world corners of the widget's rectangle grown by its margins: top-left,
    /// bottom-left, bottom-right, top-right.
    public static Vector3[] GetWidgetWorldCorners(UIWidget widget)
    {
        Vector2 size = widget.LocalExtent();
        Vector2 offset = widget.GetPivotOffset();
        Vector4 pad = widget.MarginFraction();
        float x0 = offset.x * size.x - pad.x, y0 = offset.y * size.y + pad.y;
        float x1 = x0 + size.x + pad.x + pad.z, y1 = y0 - size.y - pad.y - pad.w;
        Transform t = widget.GetCachedTransform();
        return new Vector3[]
        {
            t.TransformPoint(new Vector3(x0, y0, 0f)), t.TransformPoint(new Vector3(x0, y1, 0f)),
            t.TransformPoint(new Vector3(x1, y1, 0f)), t.TransformPoint(new Vector3(x1, y0, 0f)),
        };
    }

    // The widget's rectangle without margins, as four world points.
    static void WidgetRectCorners(UIWidget w, Vector3[] corners)
    {
        Vector2 size = w.LocalExtent();
        Vector2 offset = w.GetPivotOffset();
        float cx = (offset.x + 0.5f) * size.x, cy = (offset.y - 0.5f) * size.y;
        float hx = size.x * 0.5f, hy = size.y * 0.5f;
        Transform t = w.GetCachedTransform();
        corners[0] = t.TransformPoint(new Vector3(cx - hx, cy - hy, 0f));
        corners[1] = t.TransformPoint(new Vector3(cx - hx, cy + hy, 0f));
        corners[2] = t.TransformPoint(new Vector3(cx + hx, cy - hy, 0f));
        corners[3] = t.TransformPoint(new Vector3(cx + hx, cy + hy, 0f));
    }

    static Bounds BoundsOfWidgets(UIWidget[] widgets, bool intoRoot, Matrix4x4 toRoot)
    {
        Vector3 vMin = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
        Vector3 vMax = -vMin;
        Vector3[] corners = new Vector3[4];
        foreach (UIWidget w in widgets)
        {
            WidgetRectCorners(w, corners);
            for (int i = 0; i < 4; ++i)
            {
                Vector3 p = intoRoot ? toRoot.MultiplyPointAffine(corners[i]) : corners[i];
                vMax = Vector3.Max(p, vMax);
                vMin = Vector3.Min(p, vMin);
            }
        }
        Bounds b = new Bounds(vMin, Vector3.zero);
        b.GrowToInclude(vMax);
        return b;
    }

    /// The world box around the rectangles (without margins) of every widget on an active object at or below t;
    /// a box of no size at t's position when there is none.
    public static Bounds GetWidgetWorldBounds(Transform t)
    {
        UIWidget[] widgets = t.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return new Bounds(t.position, Vector3.zero);
        return BoundsOfWidgets(widgets, false, Matrix4x4.identity);
    }

    /// The box, in root's local space, around the rectangles (without margins) of every active
    /// widget at or below child; a box of no size at root's origin when there is none.
    public static Bounds GetWidgetBoundsIn(Transform root, Transform child)
    {
        UIWidget[] widgets = child.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return new Bounds(Vector3.zero, Vector3.zero);
        return BoundsOfWidgets(widgets, true, root.worldToLocalMatrix);
    }

    /// The box, in t's local space, around the rectangles of every widget on an active object at or below t.
    public static Bounds GetWidgetLocalBounds(Transform t)
    {
        return GetWidgetBoundsIn(t, t);
    }

    /// The inner rectangle of a nine-slice sprite (inside its borders) in the space of root; other
    /// sprites give their whole rectangle.
    public static Bounds GetNineSliceInnerBoundsIn(Transform root, UIAtlasSprite sprite)
    {
        Transform t = sprite.GetCachedTransform();
        if (sprite.Kind != UIAtlasSprite.SpriteKind.NineSlice)
            return GetWidgetBoundsIn(root, t);
        Matrix4x4 m = root.worldToLocalMatrix;
        Vector2 size = sprite.LocalExtent();
        Vector2 offset = sprite.GetPivotOffset();
        float cx = (offset.x + 0.5f) * size.x, cy = (offset.y - 0.5f) * size.y;
        float hx = size.x * 0.5f, hy = size.y * 0.5f;
        Vector3 scale = t.localScale;
        Vector4 b = sprite.EdgeInsets();
        if (scale.x != 0f)
        {
            b.x /= scale.x;
            b.z /= scale.x;
        }
        if (scale.y != 0f)
        {
            b.y /= scale.y;
            b.w /= scale.y;
        }
        // The insets run left, top, right, bottom: the bottom border (w) raises the lower edge and
        // the top border (y) lowers the upper one, as the sprite draws its cells.
        float left = cx - hx + b.x, right = cx + hx - b.z, bottom = cy - hy + b.w, top = cy + hy - b.y;
        Bounds box = new Bounds(m.MultiplyPointAffine(t.TransformPoint(new Vector3(left, bottom, 0f))), Vector3.zero);
        box.GrowToInclude(m.MultiplyPointAffine(t.TransformPoint(new Vector3(left, top, 0f))));
        box.GrowToInclude(m.MultiplyPointAffine(t.TransformPoint(new Vector3(right, top, 0f))));
        box.GrowToInclude(m.MultiplyPointAffine(t.TransformPoint(new Vector3(right, bottom, 0f))));
        return box;
    }
}
