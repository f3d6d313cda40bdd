using QuarnEngine;

// The atlas sprite's geometry: one quad (plain), three by three quads whose borders keep their
// pixel size (nine-slice), the inner rectangle tiled (repeat), and partial fills (bars and sweeps).
public partial class UIAtlasSprite
{
    /// Appends the sprite's quads for its kind, coloured by Color and the panel's alpha
    /// (premultiplied for a premultiplied atlas).
    public override void FillGeometry(UIList<Vector3> positions, UIList<Vector2> texCoords, UIList<Color32> colors)
    {
        switch (Kind)
        {
            case SpriteKind.Plain: FillPlain(positions, texCoords, colors); break;
            case SpriteKind.NineSlice: FillNineSlice(positions, texCoords, colors); break;
            case SpriteKind.Repeat: FillRepeat(positions, texCoords, colors); break;
            case SpriteKind.Partial: FillPartial(positions, texCoords, colors); break;
        }
    }

    Color32 VertexColor()
    {
        Color c = Color;
        c.a *= PanelAlpha;
        if (spriteAtlas != null && spriteAtlas.UsesPremultipliedAlpha)
            c = UIKitHelpers.PremultiplyAlpha(c);
        return c;
    }

    static void AddVertex(UIList<Vector3> v, UIList<Vector2> uv, UIList<Color32> c, float x, float y, float u, float w, Color32 color)
    {
        v.Add(new Vector3(x, y, 0f));
        uv.Add(new Vector2(u, w));
        c.Add(color);
    }

    /// Appends one quad over the widget showing the whole record.
    protected void FillPlain(UIList<Vector3> v, UIList<Vector2> uv, UIList<Color32> c)
    {
        Color32 color = VertexColor();
        AddVertex(v, uv, c, 1f, 0f, outerUV.xMax, outerUV.yMax, color);
        AddVertex(v, uv, c, 1f, -1f, outerUV.xMax, outerUV.yMin, color);
        AddVertex(v, uv, c, 0f, -1f, outerUV.xMin, outerUV.yMin, color);
        AddVertex(v, uv, c, 0f, 0f, outerUV.xMin, outerUV.yMax, color);
    }

    /// Appends three by three quads whose borders keep their size (the middle one left out without
    /// DrawCentre); one plain quad when the record has no borders.
    protected void FillNineSlice(UIList<Vector3> v, UIList<Vector2> uv, UIList<Color32> c)
    {
        if (outerUV.x == innerUV.x && outerUV.y == innerUV.y && outerUV.width == innerUV.width && outerUV.height == innerUV.height)
        {
            FillPlain(v, uv, c);
            return;
        }
        Vector2[] p = { Vector2.zero, Vector2.zero, new Vector2(1f, -1f), new Vector2(1f, -1f) };
        Vector2[] t = new Vector2[4];
        Texture tex = MainTexture;
        if (tex != null)
        {
            float s = spriteAtlas != null ? spriteAtlas.PixelScale : 1f;
            float bl = (innerUV.xMin - outerUV.xMin) * s, br = (outerUV.xMax - innerUV.xMax) * s;
            float bt = (innerUV.yMax - outerUV.yMax) * s, bb = (outerUV.yMin - innerUV.yMin) * s;
            Vector3 scale = GetCachedTransform().localScale;
            float kx = Mathf.Max(0f, scale.x) / tex.width, ky = Mathf.Max(0f, scale.y) / tex.height;
            float L = bl / kx, R = br / kx, T = bt / ky, B = bb / ky;
            int pv = Pivot;
            if (pv == UIPivot.TopRight || pv == UIPivot.Right || pv == UIPivot.BottomRight)
            {
                p[0].x = Mathf.Min(0f, 1f - (R + L));
                p[1].x = p[0].x + L;
                p[2].x = p[0].x + Mathf.Max(L, 1f - R);
                p[3].x = p[0].x + Mathf.Max(L + R, 1f);
            }
            else
            {
                p[0].x = 0f;
                p[1].x = L;
                p[2].x = Mathf.Max(L, 1f - R);
                p[3].x = Mathf.Max(L + R, 1f);
            }
            if (pv == UIPivot.BottomLeft || pv == UIPivot.Bottom || pv == UIPivot.BottomRight)
            {
                p[0].y = Mathf.Max(0f, -1f - (B + T));
                p[1].y = p[0].y + T;
                p[2].y = p[0].y + Mathf.Min(T, -1f - B);
                p[3].y = p[0].y + Mathf.Min(T + B, -1f);
            }
            else
            {
                p[0].y = 0f;
                p[1].y = T;
                p[2].y = Mathf.Min(T, -1f - B);
                p[3].y = Mathf.Min(T + B, -1f);
            }
            t[0] = new Vector2(outerUV.xMin, outerUV.yMax);
            t[1] = new Vector2(innerUV.xMin, innerUV.yMax);
            t[2] = new Vector2(innerUV.xMax, innerUV.yMin);
            t[3] = new Vector2(outerUV.xMax, outerUV.yMin);
        }
        Color32 color = VertexColor();
        for (int x = 0; x < 3; ++x)
        {
            int x2 = x + 1;
            for (int y = 0; y < 3; ++y)
            {
                if (!drawCentre && x == 1 && y == 1)
                    continue;
                int y2 = y + 1;
                AddVertex(v, uv, c, p[x2].x, p[y].y, t[x2].x, t[y].y, color);
                AddVertex(v, uv, c, p[x2].x, p[y2].y, t[x2].x, t[y2].y, color);
                AddVertex(v, uv, c, p[x].x, p[y2].y, t[x].x, t[y2].y, color);
                AddVertex(v, uv, c, p[x].x, p[y].y, t[x].x, t[y].y, color);
            }
        }
    }

    /// Appends the inner rectangle tiled over the widget at its pixel size times the pixel scale,
    /// the last row and column cut; one stretched quad, with a warning, when a tile is under a
    /// hundredth of the widget.
    protected void FillRepeat(UIList<Vector3> v, UIList<Vector2> uv, UIList<Color32> c)
    {
        Material m = Material;
        Texture tex = m != null ? m.mainTexture : null;
        if (tex == null)
            return;
        Rect r = innerRect;
        if (spriteAtlas != null && spriteAtlas.RectUnits == AtlasRectUnits.UVUnits)
            r = UIKitMath.UVRectToPixels(r, tex.width, tex.height, true);
        float s = spriteAtlas != null ? spriteAtlas.PixelScale : 1f;
        Vector3 scale = GetCachedTransform().localScale;
        float tw = Mathf.Abs(r.width / scale.x) * s, th = Mathf.Abs(r.height / scale.y) * s;
        float W = tex.width, H = tex.height;
        Vector2 min = new Vector2(r.x / W, r.y / H), max = new Vector2((r.x + r.width) / W, (r.y + r.height) / H);
        Color32 color = VertexColor();
        // A tile under a hundredth of the widget (a zero-size inner rectangle among them) would
        // draw thousands of slivers: draw the tile once, stretched over the widget, and say so.
        if (!(tw >= 0.01f && th >= 0.01f))
        {
            Debug.LogWarning(UIKitNames.RepeatTileWarningHead + UIKitHelpers.DescribePath(gameObject) + UIKitNames.RepeatTileWarningTail, this);
            AddVertex(v, uv, c, 1f, 0f, max.x, 1f - min.y, color);
            AddVertex(v, uv, c, 1f, -1f, max.x, 1f - max.y, color);
            AddVertex(v, uv, c, 0f, -1f, min.x, 1f - max.y, color);
            AddVertex(v, uv, c, 0f, 0f, min.x, 1f - min.y, color);
            return;
        }
        float cy = max.y;
        for (float y = 0f; y < 1f; y += th)
        {
            float cx = max.x;
            float y2 = y + th;
            if (y2 > 1f)
            {
                cy = min.y + (max.y - min.y) * (1f - y) / (y2 - y);
                y2 = 1f;
            }
            for (float x = 0f; x < 1f; x += tw)
            {
                float x2 = x + tw;
                if (x2 > 1f)
                {
                    cx = min.x + (max.x - min.x) * (1f - x) / (x2 - x);
                    x2 = 1f;
                }
                AddVertex(v, uv, c, x2, -y, cx, 1f - min.y, color);
                AddVertex(v, uv, c, x2, -y2, cx, 1f - cy, color);
                AddVertex(v, uv, c, x, -y2, min.x, 1f - cy, color);
                AddVertex(v, uv, c, x, -y, min.x, 1f - min.y, color);
            }
        }
    }
}
