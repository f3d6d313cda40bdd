using QuarnEngine;

// Partial fills of the atlas sprite: a bar along x or y, or an angular sweep over a quarter, half
// or whole turn.
public partial class UIAtlasSprite
{
    // Four rows of (x from, x to, y from, y to), one quarter of the normalised square each, in
    // order around the centre.
    static readonly float[] quadrantTable =
    {
        0.5f, 1f, 0f, 0.5f,
        0.5f, 1f, 0.5f, 1f,
        0f, 0.5f, 0.5f, 1f,
        0f, 0.5f, 0f, 0.5f,
    };

    /// Appends the part of the sprite that FillFraction and Shape leave: a cut quad for a bar or
    /// quarter sweep, up to two for a half sweep and four for a full one.
    protected void FillPartial(UIList<Vector3> v, UIList<Vector2> uv, UIList<Color32> c)
    {
        float left = 0f, right = 1f, top = 0f, bottom = -1f;
        float uMin = outerUV.xMin, uMax = outerUV.xMax, vMin = outerUV.yMin, vMax = outerUV.yMax;
        float f = fillFraction;
        if (fillShape == FillShape.Across)
        {
            if (!fillReversed) { right = f; uMax = uMin + (uMax - uMin) * f; }
            else { left = 1f - f; uMin = uMax - (uMax - uMin) * f; }
        }
        else if (fillShape == FillShape.Upward)
        {
            if (!fillReversed) { top = -(1f - f); vMax = vMin + (vMax - vMin) * f; }
            else { bottom = -f; vMin = vMax - (vMax - vMin) * f; }
        }
        Vector2[] q = { new Vector2(right, top), new Vector2(right, bottom), new Vector2(left, bottom), new Vector2(left, top) };
        Vector2[] w = { new Vector2(uMax, vMax), new Vector2(uMax, vMin), new Vector2(uMin, vMin), new Vector2(uMin, vMax) };
        Color32 color = VertexColor();
        if (fillShape == FillShape.QuarterSweep)
        {
            if (!CutQuarterSweep(q, w, f, fillReversed))
                return;
        }
        else if (fillShape == FillShape.HalfSweep)
        {
            for (int side = 0; side < 2; ++side)
            {
                Vector2[] a = UnitCorners(), b = UnitCorners();
                if (fillReversed == (side == 1))
                {
                    RotateCorners(a, 1);
                    RotateCorners(b, 1);
                }
                float lo, hi;
                if (side == 1) { lo = fillReversed ? 0.5f : 1f; hi = fillReversed ? 1f : 0.5f; }
                else { lo = fillReversed ? 1f : 0.5f; hi = fillReversed ? 0.5f : 1f; }
                a[1].y = Mathf.Lerp(lo, hi, a[1].y);
                a[2].y = Mathf.Lerp(lo, hi, a[2].y);
                b[1].y = Mathf.Lerp(lo, hi, b[1].y);
                b[2].y = Mathf.Lerp(lo, hi, b[2].y);
                WriteSector(v, uv, c, q, w, a, b, f * 2f - side, side % 2 == 1, color);
            }
            return;
        }
        else if (fillShape == FillShape.FullSweep)
        {
            for (int corner = 0; corner < 4; ++corner)
            {
                Vector2[] a = UnitCorners(), b = UnitCorners();
                if (!fillReversed && corner < 3)
                {
                    RotateCorners(a, 3 - corner);
                    RotateCorners(b, 3 - corner);
                }
                else if (fillReversed && corner > 0)
                {
                    RotateCorners(a, corner);
                    RotateCorners(b, corner);
                }
                int k = (fillReversed ? 3 - corner : corner) * 4;
                float x0 = quadrantTable[k], x1 = quadrantTable[k + 1], y0 = quadrantTable[k + 2], y1 = quadrantTable[k + 3];
                for (int j = 0; j < 4; ++j)
                {
                    a[j] = new Vector2(Mathf.Lerp(x0, x1, a[j].x), Mathf.Lerp(y0, y1, a[j].y));
                    b[j] = new Vector2(Mathf.Lerp(x0, x1, b[j].x), Mathf.Lerp(y0, y1, b[j].y));
                }
                WriteSector(v, uv, c, q, w, a, b, f * 4f - corner, corner % 2 == 1, color);
            }
            return;
        }
        for (int i = 0; i < 4; ++i)
            AddVertex(v, uv, c, q[i].x, q[i].y, w[i].x, w[i].y, color);
    }

    static Vector2[] UnitCorners()
    {
        return new Vector2[] { new Vector2(0f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f), new Vector2(1f, 0f) };
    }

    void WriteSector(UIList<Vector3> v, UIList<Vector2> uv, UIList<Color32> c, Vector2[] q, Vector2[] w,
                     Vector2[] a, Vector2[] b, float share, bool odd, Color32 color)
    {
        if (!CutQuarterSweep(a, b, share, !odd))
            return;
        if (fillReversed)
            odd = !odd;
        for (int n = 0; n < 4; ++n)
        {
            int i = odd ? n : 3 - n;
            AddVertex(v, uv, c, Mathf.Lerp(q[0].x, q[2].x, a[i].x), Mathf.Lerp(q[0].y, q[2].y, a[i].y),
                      Mathf.Lerp(w[0].x, w[2].x, b[i].x), Mathf.Lerp(w[0].y, w[2].y, b[i].y), color);
        }
    }

    /// Cuts a four-corner quad (positions and texture coordinates alike) to a sweep of up to a
    /// quarter turn about its corner 2; false when nothing is left.
    public static bool CutQuarterSweep(Vector2[] p, Vector2[] t, float f, bool reversed)
    {
        if (f < 0.001f)
            return false;
        if (!reversed && f > 0.999f)
            return true;
        float g = Mathf.Clamp01(f);
        if (!reversed)
            g = 1f - g;
        float angle = g * 1.5707964f;
        float s = Mathf.Sin(angle), c = Mathf.Cos(angle);
        if (c < s)
        {
            c *= 1f / s;
            s = 1f;
            if (!reversed)
            {
                p[0].y = Mathf.Lerp(p[2].y, p[0].y, c);
                p[3].y = p[0].y;
                t[0].y = Mathf.Lerp(t[2].y, t[0].y, c);
                t[3].y = t[0].y;
            }
        }
        else if (s < c)
        {
            s *= 1f / c;
            c = 1f;
            if (reversed)
            {
                p[0].x = Mathf.Lerp(p[2].x, p[0].x, s);
                p[1].x = p[0].x;
                t[0].x = Mathf.Lerp(t[2].x, t[0].x, s);
                t[1].x = t[0].x;
            }
        }
        else
        {
            s = c = 1f;
        }
        if (!reversed)
        {
            p[3].x = Mathf.Lerp(p[2].x, p[0].x, s);
            t[3].x = Mathf.Lerp(t[2].x, t[0].x, s);
        }
        else
        {
            p[1].y = Mathf.Lerp(p[2].y, p[0].y, c);
            t[1].y = Mathf.Lerp(t[2].y, t[0].y, c);
        }
        return true;
    }

    /// Shifts the four corners one place n times, swapping each corner's x and y as it moves.
    public static void RotateCorners(Vector2[] v, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Vector2 kept = v[3];
            v[3] = new Vector2(v[2].y, v[2].x);
            v[2] = new Vector2(v[1].y, v[1].x);
            v[1] = new Vector2(v[0].y, v[0].x);
            v[0] = new Vector2(kept.y, kept.x);
        }
    }
}
