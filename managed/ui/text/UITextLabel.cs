using QuarnEngine;

/// What a label draws beneath its text: nothing, a shadow or an outline.
public enum LabelEffect
{
    /// Only the text.
    None = 0,
    /// One copy beneath, moved by the effect offset (right and down).
    Shadow = 1,
    /// Four copies beneath, moved diagonally by the effect offset.
    Outline = 2,
}

/// The widget that shows text. Its settings give a display text (masked, wrapped, measured: its
/// extent for layout), rebuilt lazily when text, extent or geometry is next asked for; its geometry
/// is the display text printed with its font, aligned by the pivot, with an optional shadow or
/// outline drawn beneath.
public class UITextLabel : UIWidget
{
    /// The font the text is printed with (Font).
    public UITextFont font;
    /// The text (Text).
    public string text = "";
    /// The text as last built for showing (masked, wrapped); not saved (DisplayText).
    [System.NonSerialized] public string displayText;
    /// The text the display text was last built from; not saved.
    [System.NonSerialized] public string lastText = "";
    /// The width the text wraps at, 0 for none (WrapWidth).
    public int wrapWidth;
    /// Whether markup in the text is read (ParseMarkup).
    public bool parseMarkup = true;
    /// The most lines shown, 0 for any number (MaxLines).
    public int maxLines;
    /// Whether each character shows as the password mask (Masked).
    public bool masked;
    /// Whether a masked label shows its last character (RevealLastChar).
    public bool revealLastChar;
    /// What is drawn beneath the text (Effect).
    public LabelEffect effect = LabelEffect.None;
    /// The colour of the shadow or outline (EffectColor).
    public Color effectColor = Color.black;
    /// How sprites in the text are tinted (SpriteStyle).
    public SequenceSpriteStyle spriteStyle = SequenceSpriteStyle.WhiteKeepAlpha;
    /// How far the shadow or outline is moved from the text (EffectOffset).
    public Vector2 effectOffset = Vector2.one;
    /// Whether the label shrinks its scale to fit the wrap width instead of wrapping (ScaleToFit).
    public bool scaleToFit;
    /// The wrap width of older stored data.
    public float legacyLineWidth;
    /// The multi-line switch of older stored data.
    public bool legacyMultiLine = true;
    /// Whether the display text must be built again regardless of the settings; not saved.
    [System.NonSerialized] public bool needsRebuild = true;
    /// The local scale the display text was last built at; not saved.
    [System.NonSerialized] public Vector3 lastScale = Vector3.one;
    /// The wrap width the display text was last built with; not saved.
    [System.NonSerialized] public int lastWrapWidth;
    /// The markup switch the display text was last built with; not saved.
    [System.NonSerialized] public bool lastParseMarkup = true;
    /// The line limit the display text was last built with; not saved.
    [System.NonSerialized] public int lastMaxLines;
    /// The mask switch the display text was last built with; not saved.
    [System.NonSerialized] public bool lastMasked;
    /// The reveal switch the display text was last built with; not saved.
    [System.NonSerialized] public bool lastRevealLastChar;
    /// The effect the display text was last built with, as a LabelEffect number; not saved.
    [System.NonSerialized] public int lastEffect;
    /// The label's size in font-size units as last built, at least 1 each way; not saved (LocalExtent).
    [System.NonSerialized] public Vector3 relativeSize = Vector3.zero;
    /// Whether the font's shader blends premultiplied alpha, so colour tags are premultiplied; set at start, not saved.
    [System.NonSerialized] public bool premultiply;

    /// The font; setting one marks the label for rebuilding.
    public UITextFont Font
    {
        get { return font; }
        set
        {
            if (font == value)
                return;
            font = value;
            Material = font != null ? font.Material : null;
            ForceDirty();
            NeedsRebuild = true;
            MarkChanged();
        }
    }

    /// The text; setting a different one marks the label for rebuilding.
    public string Text
    {
        get { return text; }
        set
        {
            if (string.IsNullOrEmpty(value))
            {
                if (!string.IsNullOrEmpty(text))
                    text = "";
                NeedsRebuild = true;
            }
            else if (text != value)
            {
                text = value;
                NeedsRebuild = true;
            }
        }
    }

    /// Whether markup in the text is read rather than shown; true turns masking off.
    public bool ParseMarkup
    {
        get { return parseMarkup; }
        set
        {
            if (parseMarkup == value)
                return;
            parseMarkup = value;
            NeedsRebuild = true;
            if (value)
                masked = false;
        }
    }

    /// How sprites in the text are tinted.
    public SequenceSpriteStyle SpriteStyle
    {
        get { return spriteStyle; }
        set
        {
            if (spriteStyle == value)
                return;
            spriteStyle = value;
            NeedsRebuild = true;
        }
    }

    /// The width the text wraps at, 0 for none.
    public int WrapWidth
    {
        get { return wrapWidth; }
        set
        {
            if (wrapWidth == value)
                return;
            wrapWidth = value;
            NeedsRebuild = true;
        }
    }

    /// Whether the label may show more than one line (MaxLines other than 1); true turns masking off.
    public bool IsMultiLine
    {
        get { return maxLines != 1; }
        set
        {
            if (value == IsMultiLine)
                return;
            maxLines = value ? 0 : 1;
            NeedsRebuild = true;
            if (value)
                masked = false;
        }
    }

    /// The most lines shown, 0 for any number; 1 turns masking off.
    public int MaxLines
    {
        get { return maxLines; }
        set
        {
            if (maxLines == value)
                return;
            maxLines = value > 0 ? value : 0;
            NeedsRebuild = true;
            if (value == 1)
                masked = false;
        }
    }

    /// Whether each character shows as the password mask; true makes the label one line without markup.
    public bool Masked
    {
        get { return masked; }
        set
        {
            if (masked == value)
                return;
            if (value)
            {
                maxLines = 1;
                parseMarkup = false;
            }
            masked = value;
            NeedsRebuild = true;
        }
    }

    /// Whether a masked label shows its last character.
    public bool RevealLastChar
    {
        get { return revealLastChar; }
        set
        {
            if (revealLastChar == value)
                return;
            revealLastChar = value;
            NeedsRebuild = true;
        }
    }

    /// What is drawn beneath the text: nothing, a shadow or an outline.
    public LabelEffect Effect
    {
        get { return effect; }
        set
        {
            if (effect == value)
                return;
            effect = value;
            NeedsRebuild = true;
        }
    }

    /// The colour of the shadow or outline.
    public Color EffectColor
    {
        get { return effectColor; }
        set
        {
            if (effectColor.Equals(value))
                return;
            effectColor = value;
            if (effect != LabelEffect.None)
                NeedsRebuild = true;
        }
    }

    /// How far the shadow or outline is moved from the text.
    public Vector2 EffectOffset
    {
        get { return effectOffset; }
        set
        {
            if (!(effectOffset != value))
                return;
            effectOffset = value;
            NeedsRebuild = true;
        }
    }

    /// Whether the label shrinks its scale to fit the wrap width instead of wrapping.
    public bool ScaleToFit
    {
        get { return scaleToFit; }
        set
        {
            if (scaleToFit == value)
                return;
            scaleToFit = value;
            if (wrapWidth > 0)
                NeedsRebuild = true;
        }
    }

    /// True when a setting changed since the display text was last built; setting true forces a rebuild.
    public bool NeedsRebuild
    {
        get
        {
            return needsRebuild || text != lastText || wrapWidth != lastWrapWidth || parseMarkup != lastParseMarkup ||
                   maxLines != lastMaxLines || masked != lastMasked || revealLastChar != lastRevealLastChar ||
                   (int)effect != lastEffect;
        }
        set
        {
            if (value)
            {
                ForceDirty();
                needsRebuild = true;
            }
            else
            {
                needsRebuild = false;
                lastText = text;
                lastWrapWidth = wrapWidth;
                lastParseMarkup = parseMarkup;
                lastMaxLines = maxLines;
                lastMasked = masked;
                lastRevealLastChar = revealLastChar;
                lastEffect = (int)effect;
            }
        }
    }

    /// The text as shown (masked, wrapped), rebuilt first when a setting changed.
    public string DisplayText
    {
        get
        {
            Vector3 scale = GetCachedTransform().localScale;
            if (scale != lastScale)
            {
                lastScale = scale;
                needsRebuild = true;
            }
            if (NeedsRebuild)
                RebuildDisplayText();
            return displayText;
        }
    }

    /// Builds the display text and the label's size from its settings now; nothing without a font.
    public void RebuildDisplayText()
    {
        if (font == null)
            return;
        ForceDirty();
        NeedsRebuild = false;
        if (text == null)
            text = "";
        lastText = displayText = text;
        Transform t = GetCachedTransform();
        Vector3 scale = t.localScale;
        if (masked)
        {
            System.Text.StringBuilder m = new System.Text.StringBuilder();
            int n = revealLastChar ? text.Length - 1 : text.Length;
            for (int i = 0; i < n; ++i)
                m.Append(UIKitNames.PasswordMask);
            if (revealLastChar && text.Length > 0)
                m.Append(text[text.Length - 1]);
            displayText = font.WrapToWidth(m.ToString(), wrapWidth / scale.x, maxLines, false, SequenceSpriteStyle.Off);
        }
        else if (!scaleToFit)
        {
            if (wrapWidth > 0)
                displayText = font.WrapToWidth(text, wrapWidth / scale.x, maxLines, parseMarkup, spriteStyle);
            else if (maxLines > 0)
                displayText = font.WrapToWidth(text, 100000f, maxLines, parseMarkup, spriteStyle);
        }
        float sx = Mathf.Abs(scale.x);
        Vector2 size = string.IsNullOrEmpty(displayText) ? Vector2.one : font.MeasureText(displayText, parseMarkup, spriteStyle);
        relativeSize = new Vector3(size.x, size.y, 0f);
        if (scaleToFit && wrapWidth > 0)
        {
            int fs = font.FontSize;
            if (sx > 0f)
            {
                float fit = (float)wrapWidth / fs;
                float f = relativeSize.x > fit ? fit / relativeSize.x * fs : fs;
                t.localScale = new Vector3(f, f, 1f);
            }
            else
            {
                relativeSize.x = 1f;
                t.localScale = new Vector3(fs, fs, 1f);
            }
        }
        else
        {
            relativeSize.x = Mathf.Max(relativeSize.x, sx > 0f ? wrapWidth / sx : 1f);
        }
        relativeSize.y = Mathf.Max(relativeSize.y, 1f);
    }

    /// The label's size in its own space, for layout.
    public override Vector2 LocalExtent()
    {
        if (font == null)
            return Vector2.one;
        if (NeedsRebuild)
            RebuildDisplayText();
        return new Vector2(relativeSize.x, relativeSize.y);
    }

    /// Marks the label for rebuilding.
    public override void MarkChanged()
    {
        NeedsRebuild = true;
        base.MarkChanged();
    }

    /// The label's material: the font's, unless another was set.
    public override Material Material
    {
        get
        {
            Material m = base.Material;
            if (m == null)
            {
                Material fm = font != null ? font.Material : null;
                if (fm != null)
                    base.Material = fm;
                return fm;
            }
            return m;
        }
        set { base.Material = value; }
    }

    /// Turns older stored wrap and multi-line settings into the wrap width and line limit, and notes whether the font's shader is premultiplied.
    protected override void OnWidgetStart()
    {
        if (legacyLineWidth > 0f)
        {
            wrapWidth = Mathf.RoundToInt(legacyLineWidth);
            legacyLineWidth = 0f;
        }
        if (!legacyMultiLine)
        {
            maxLines = 1;
            legacyMultiLine = true;
        }
        Material m = font != null ? font.Material : null;
        premultiply = m != null && m.shader != null && m.shader.name.Contains(UIKitNames.PremultipliedMarker);
    }

    /// Appends the quads of the display text (with its shadow or outline beneath) to the lists.
    public override void FillGeometry(UIList<Vector3> positions, UIList<Vector2> texCoords, UIList<Color32> colors)
    {
        if (font == null)
            return;
        SnapPosition();
        int first = positions.count;
        Color c = Color;
        float alpha = c.a * PanelAlpha;
        c.a = alpha;
        bool pre = font.UsesPremultipliedAlpha;
        if (pre)
            c = UIKitHelpers.PremultiplyAlpha(c);
        int p = Pivot;
        string shown = DisplayText;
        if (p == UIPivot.TopLeft || p == UIPivot.Left || p == UIPivot.BottomLeft)
        {
            font.BuildTextGeometry(shown, c, positions, texCoords, colors, parseMarkup, spriteStyle, LineAlignment.Left, 0, premultiply);
        }
        else
        {
            int lineWidth = Mathf.RoundToInt(LocalExtent().x * font.FontSize);
            LineAlignment a = (p == UIPivot.TopRight || p == UIPivot.Right || p == UIPivot.BottomRight) ? LineAlignment.Right : LineAlignment.Center;
            font.BuildTextGeometry(shown, c, positions, texCoords, colors, parseMarkup, spriteStyle, a, lineWidth, premultiply);
        }
        if (effect == LabelEffect.None)
            return;
        Vector3 scale = GetCachedTransform().localScale;
        if (scale.x == 0f || scale.y == 0f)
            return;
        int end = positions.count;
        float u = 1f / font.FontSize;
        float dx = u * effectOffset.x, dy = u * effectOffset.y;
        AppendEffectCopy(positions, texCoords, colors, first, end, dx, -dy, alpha, pre);
        if (effect == LabelEffect.Outline)
        {
            first = end;
            end = positions.count;
            AppendEffectCopy(positions, texCoords, colors, first, end, -dx, dy, alpha, pre);
            first = end;
            end = positions.count;
            AppendEffectCopy(positions, texCoords, colors, first, end, dx, dy, alpha, pre);
            first = end;
            end = positions.count;
            AppendEffectCopy(positions, texCoords, colors, first, end, -dx, -dy, alpha, pre);
        }
    }

    /// Copies the vertices of a range to the end of the lists and moves the ones in place by (dx, dy) in the effect colour, so the copy beneath becomes a shadow.
    public void AppendEffectCopy(UIList<Vector3> positions, UIList<Vector2> texCoords, UIList<Color32> colors,
                                 int start, int end, float dx, float dy)
    {
        bool pre = font != null && font.UsesPremultipliedAlpha;
        AppendEffectCopy(positions, texCoords, colors, start, end, dx, dy, Color.a * PanelAlpha, pre);
    }

    // Each vertex of the range is copied to the end of the lists (the text, drawn last, on top);
    // the vertex in place moves by (dx, dy) and takes the effect colour.
    void AppendEffectCopy(UIList<Vector3> positions, UIList<Vector2> texCoords, UIList<Color32> colors,
                          int start, int end, float dx, float dy, float alpha, bool pre)
    {
        Color ec = effectColor;
        ec.a = effectColor.a * alpha;
        if (pre)
            ec = UIKitHelpers.PremultiplyAlpha(ec);
        Color32 e = ec;
        for (int i = start; i < end; ++i)
        {
            positions.Add(positions.items[i]);
            texCoords.Add(texCoords.items[i]);
            colors.Add(colors.items[i]);
            Vector3 v = positions.items[i];
            v.x += dx;
            v.y += dy;
            positions.items[i] = v;
            colors.items[i] = e;
        }
    }

    /// Moves the label onto whole pixels when it is drawn at its font's size without rotation.
    public void SnapPosition()
    {
        float p = font.PixelScale;
        int s = font.FontSize;
        Transform t = GetCachedTransform();
        Vector3 scale = t.localScale;
        if (Mathf.RoundToInt(scale.x / p) != s || Mathf.RoundToInt(scale.y / p) != s || !(t.localRotation == Quaternion.identity))
            return;
        Vector2 e = LocalExtent() * scale.x;
        int w = Mathf.RoundToInt(e.x / p), h = Mathf.RoundToInt(e.y / p);
        Vector3 pos = t.localPosition;
        Vector3 before = pos;
        pos.x = Mathf.FloorToInt(pos.x / p);
        pos.y = Mathf.CeilToInt(pos.y / p);
        pos.z = Mathf.RoundToInt(pos.z);
        int pv = Pivot;
        if (w % 2 == 1 && (pv == UIPivot.Top || pv == UIPivot.Center || pv == UIPivot.Bottom))
            pos.x += 0.5f;
        if (h % 2 == 1 && (pv == UIPivot.Left || pv == UIPivot.Center || pv == UIPivot.Right))
            pos.y -= 0.5f;
        pos.x *= p;
        pos.y *= p;
        if (pos != before)
            t.localPosition = pos;
    }

    /// Moves the label onto whole pixels.
    public override void SnapToPixels()
    {
        if (font == null)
        {
            base.SnapToPixels();
            return;
        }
        float p = font.PixelScale;
        int s = font.FontSize;
        Transform t = GetCachedTransform();
        t.localScale = new Vector3(s * p, s * p, 1f);
        Vector2 e = LocalExtent() * (s * p);
        int w = Mathf.RoundToInt(e.x / p), h = Mathf.RoundToInt(e.y / p);
        Vector3 pos = t.localPosition;
        pos.x = Mathf.CeilToInt(pos.x / p * 4f) >> 2;
        pos.y = Mathf.CeilToInt(pos.y / p * 4f) >> 2;
        pos.z = Mathf.RoundToInt(pos.z);
        if (t.localRotation == Quaternion.identity)
        {
            int pv = Pivot;
            if (w % 2 == 1 && (pv == UIPivot.Top || pv == UIPivot.Center || pv == UIPivot.Bottom))
                pos.x += 0.5f;
            if (h % 2 == 1 && (pv == UIPivot.Left || pv == UIPivot.Center || pv == UIPivot.Right))
                pos.y += 0.5f;
        }
        pos.x *= p;
        pos.y *= p;
        t.localPosition = pos;
        t.localScale = new Vector3(s * p, s * p, 1f);
    }
}
