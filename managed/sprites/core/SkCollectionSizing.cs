using QuarnEngine;

/// How a run-time built collection turns texture pixels into world units.
public enum SkSizingKind
{
    /// A texture pixel covers 2 x orthoSize / height units: a sprite looks pixel-exact through an
    /// orthographic camera of that size on a screen that many pixels high.
    ByOrthoSize = 0,
    /// A texture pixel covers 1 / pixelsPerMeter units.
    ByPixelsPerMeter = 1,
}

/// How many world units one texture pixel of a run-time built collection covers.
[System.Serializable]
public class SkCollectionSizing
{
    /// Which rule sizes the pixels; ByPixelsPerMeter when made.
    public SkSizingKind kind = SkSizingKind.ByPixelsPerMeter;
    /// The orthographic camera size (half the view's height in units) of the ByOrthoSize rule.
    public float orthoSize = 10f;
    /// The texture pixels one world unit holds under the ByPixelsPerMeter rule.
    public float pixelsPerMeter = 100f;
    /// The design screen width in pixels, stored with the ByOrthoSize rule; the pixel size does not
    /// depend on it.
    public float width = 960f;
    /// The design screen height in pixels of the ByOrthoSize rule.
    public float height = 640f;

    /// The orthographic size the pixel size is worked out from: orthoSize, or 0.5 under
    /// ByPixelsPerMeter.
    public float GetOrthoSize()
    {
        return kind == SkSizingKind.ByPixelsPerMeter ? 0.5f : orthoSize;
    }

    /// The screen height the pixel size is worked out from: height, or pixelsPerMeter under
    /// ByPixelsPerMeter.
    public float GetTargetHeight()
    {
        return kind == SkSizingKind.ByPixelsPerMeter ? pixelsPerMeter : height;
    }

    /// A ByOrthoSize sizing for that camera size and design screen.
    public static SkCollectionSizing Explicit(float orthoSize, float width, float height)
    {
        SkCollectionSizing sizing = new SkCollectionSizing();
        sizing.kind = SkSizingKind.ByOrthoSize;
        sizing.orthoSize = orthoSize;
        sizing.width = width;
        sizing.height = height;
        return sizing;
    }

    /// A ByOrthoSize sizing for that camera size and a square design screen of size pixels.
    public static SkCollectionSizing ExplicitSquare(float orthoSize, float size)
    {
        return Explicit(orthoSize, size, size);
    }

    /// A ByPixelsPerMeter sizing of value pixels to a unit.
    public static SkCollectionSizing FromPixelsPerMeter(float value)
    {
        SkCollectionSizing sizing = new SkCollectionSizing();
        sizing.kind = SkSizingKind.ByPixelsPerMeter;
        sizing.pixelsPerMeter = value;
        return sizing;
    }

    /// A new sizing of 100 pixels to a unit.
    public static SkCollectionSizing Default
    {
        get { return FromPixelsPerMeter(100f); }
    }

    /// A new sizing of one pixel to a unit.
    public static SkCollectionSizing OnePixelPerUnit
    {
        get { return FromPixelsPerMeter(1f); }
    }

    /// The sizing that makes sprites pixel-exact through the kit camera's current settings (a
    /// perspective camera gets 100 pixels to a unit).
    public static SkCollectionSizing ForCamera(SkOrthoCamera camera)
    {
        SkCollectionSizing sizing = new SkCollectionSizing();
        SkOrthoCameraSettings settings = camera.GetSettingsSource().GetSettings();
        if (settings.projection == SkProjection.Orthographic && settings.sizingKind == SkOrthoSizing.ByPixelsPerMeter)
        {
            sizing.kind = SkSizingKind.ByPixelsPerMeter;
            sizing.pixelsPerMeter = settings.pixelsPerMeter;
        }
        else if (settings.projection == SkProjection.Orthographic && settings.sizingKind == SkOrthoSizing.ByOrthoSize)
        {
            sizing.kind = SkSizingKind.ByOrthoSize;
            sizing.orthoSize = settings.orthographicSize;
            sizing.height = camera.designHeight;
        }
        else if (settings.projection == SkProjection.Perspective)
        {
            sizing.kind = SkSizingKind.ByPixelsPerMeter;
            sizing.pixelsPerMeter = 100f;
        }
        return sizing;
    }

    /// Copies every field of the other sizing.
    public void CopyFrom(SkCollectionSizing other)
    {
        kind = other.kind;
        orthoSize = other.orthoSize;
        pixelsPerMeter = other.pixelsPerMeter;
        width = other.width;
        height = other.height;
    }

    /// Sets the sizing from the settings of older data: one pixel to a unit when pixelPerfect, else
    /// ByOrthoSize with that size and height.
    public void SetFromLegacy(bool pixelPerfect, float orthoSize, float targetHeight)
    {
        if (pixelPerfect)
        {
            kind = SkSizingKind.ByPixelsPerMeter;
            pixelsPerMeter = 1f;
        }
        else
        {
            kind = SkSizingKind.ByOrthoSize;
            this.orthoSize = orthoSize;
            height = targetHeight;
        }
    }
}
