using QuarnEngine;

public enum SkSizingKind
{
    ByOrthoSize = 0,
    ByPixelsPerMeter = 1,
}

/// How many world units one texture pixel of a run-time built collection covers.
[System.Serializable]
public class SkCollectionSizing
{
    public SkSizingKind kind = SkSizingKind.ByPixelsPerMeter;
    public float orthoSize = 10f;
    public float pixelsPerMeter = 100f;
    public float width = 960f;
    public float height = 640f;

    public float GetOrthoSize()
    {
        return kind == SkSizingKind.ByPixelsPerMeter ? 0.5f : orthoSize;
    }

    public float GetTargetHeight()
    {
        return kind == SkSizingKind.ByPixelsPerMeter ? pixelsPerMeter : height;
    }

    public static SkCollectionSizing Explicit(float orthoSize, float width, float height)
    {
        SkCollectionSizing sizing = new SkCollectionSizing();
        sizing.kind = SkSizingKind.ByOrthoSize;
        sizing.orthoSize = orthoSize;
        sizing.width = width;
        sizing.height = height;
        return sizing;
    }

    public static SkCollectionSizing ExplicitSquare(float orthoSize, float size)
    {
        return Explicit(orthoSize, size, size);
    }

    public static SkCollectionSizing FromPixelsPerMeter(float value)
    {
        SkCollectionSizing sizing = new SkCollectionSizing();
        sizing.kind = SkSizingKind.ByPixelsPerMeter;
        sizing.pixelsPerMeter = value;
        return sizing;
    }

    public static SkCollectionSizing Default
    {
        get { return FromPixelsPerMeter(100f); }
    }

    public static SkCollectionSizing OnePixelPerUnit
    {
        get { return FromPixelsPerMeter(1f); }
    }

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

    public void CopyFrom(SkCollectionSizing other)
    {
        kind = other.kind;
        orthoSize = other.orthoSize;
        pixelsPerMeter = other.pixelsPerMeter;
        width = other.width;
        height = other.height;
    }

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
