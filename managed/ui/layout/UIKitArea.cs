using QuarnEngine;

public static partial class UIKitMath
{
    /// The rectangle a widget covers in its parent's space: its pixel size (local scale times its
    /// extent) placed by its pivot from its local position.
    public static Rect WidgetAreaInParent(UIWidget widget)
    {
        Transform t = widget.GetCachedTransform();
        Vector3 s = t.localScale, p = t.localPosition;
        Vector2 e = widget.LocalExtent();
        Vector2 o = widget.GetPivotOffset();
        o.y -= 1f;
        return new Rect(p.x + o.x * e.x * s.x, p.y + o.y * e.y * s.y, e.x * s.x, e.y * s.y);
    }
}
