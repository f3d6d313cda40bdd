using System.Collections.Generic;
using QuarnEngine;

/// The projection of a kit camera.
public enum SkProjection
{
    /// An orthographic projection set from the resolution rules.
    Orthographic = 0,
    /// A perspective projection of the settings' field of view, divided by the zoom.
    Perspective = 1,
}

/// Where a kit camera's world origin lies on the screen: its bottom left or its centre.
public enum SkOrthoOrigin
{
    /// The world origin lies at the bottom left of the design area.
    BottomLeft = 0,
    /// The world origin lies at the centre of the screen.
    Centre = 1,
}

/// How an orthographic kit camera is sized: by pixels per world unit or by its orthographic size.
public enum SkOrthoSizing
{
    /// A design pixel covers 1 / pixelsPerMeter world units.
    ByPixelsPerMeter = 0,
    /// A design pixel covers 2 x orthographicSize / designHeight world units.
    ByOrthoSize = 1,
}

/// A 2D camera's projection settings.
[System.Serializable]
public class SkOrthoCameraSettings
{
    /// Orthographic or perspective.
    public SkProjection projection = SkProjection.Orthographic;
    /// Half the design height in world units, when sized by the orthographic size.
    public float orthographicSize = 10f;
    /// Design pixels per world unit, when sized that way.
    public float pixelsPerMeter = 100f;
    /// Where the world origin lies on the screen.
    public SkOrthoOrigin origin = SkOrthoOrigin.Centre;
    /// How the orthographic projection is sized.
    public SkOrthoSizing sizingKind = SkOrthoSizing.ByPixelsPerMeter;
    /// How the Camera orders transparent objects.
    public TransparencySortMode transparencySortMode = (TransparencySortMode)0;
    /// The vertical field of view in degrees, for the perspective projection.
    public float fieldOfView = 60f;
    /// The viewport in normalised screen coordinates.
    public Rect viewportRect = new Rect(0f, 0f, 1f, 1f);
}

/// Which screens a resolution rule applies to: one exact size, one aspect ratio or any.
public enum SkRuleMatch
{
    /// Only a screen of exactly width x height pixels.
    ExactSize = 0,
    /// A screen whose aspect ratio is aspectNumerator : aspectDenominator.
    AspectRatio = 1,
    /// Every screen.
    AnyScreen = 2,
}

/// How a resolution rule scales the design area onto the screen.
public enum SkRuleScale
{
    /// The design area is scaled by the rule's scale.
    Fixed = 0,
    /// The design width fills the screen's width.
    FitWidth = 1,
    /// The design height fills the screen's height.
    FitHeight = 2,
    /// The whole design area fits on the screen, as large as it can.
    FitVisible = 3,
    /// The design area fills the screen, stretched apart across and up.
    Stretch = 4,
    /// Like FitVisible, the scale cut down to a whole number above 1, or a power of two below.
    FitVisibleSnapped = 5,
    /// A design pixel is a screen pixel.
    Unscaled = 6,
}

/// Where a resolution rule puts the design area: at its offset or centred.
public enum SkRuleFit
{
    /// The design area is moved by the rule's offset, in screen pixels.
    FixedOffset = 0,
    /// The design area is centred on the screen.
    Centred = 1,
}

/// Which screens a resolution rule applies to and how it scales the design area onto them.
[System.Serializable]
public class SkResolutionRule
{
    /// The rule's name.
    public string name = "";
    /// Which screens the rule applies to.
    public SkRuleMatch matchKind = SkRuleMatch.ExactSize;
    /// The screen width an exact-size rule applies to.
    public int width;
    /// The screen height an exact-size rule applies to.
    public int height;
    /// The width part of the aspect ratio an aspect rule applies to.
    public float aspectNumerator = 4f;
    /// The height part of the aspect ratio an aspect rule applies to.
    public float aspectDenominator = 3f;
    /// The scale of a fixed-scale rule.
    public float scale = 1f;
    /// The offset of the design area under a fixed-offset rule.
    public Vector2 offset = Vector2.zero;
    /// How the rule scales the design area.
    public SkRuleScale scaleMode = SkRuleScale.Fixed;
    /// Where the rule puts the design area.
    public SkRuleFit fitMode = SkRuleFit.FixedOffset;

    /// True when the rule applies to a screen of that size.
    public bool Accepts(int screenWidth, int screenHeight)
    {
        switch (matchKind)
        {
            case SkRuleMatch.ExactSize: return screenWidth == width && screenHeight == height;
            case SkRuleMatch.AspectRatio: return Mathf.NearlyEqual(screenWidth * aspectDenominator / aspectNumerator, screenHeight);
            case SkRuleMatch.AnyScreen: return true;
            default: return false;
        }
    }

    /// The rule every camera starts with: any screen, fit the visible area, centred.
    public static SkResolutionRule CreateDefault()
    {
        SkResolutionRule rule = new SkResolutionRule();
        rule.name = SkKitNames.DefaultRuleName;
        rule.matchKind = SkRuleMatch.AnyScreen;
        rule.scaleMode = SkRuleScale.FitVisible;
        rule.fitMode = SkRuleFit.Centred;
        return rule;
    }

    /// Brings a rule stored by an older version of the kit up to date.
    public void ConvertOldData(int version)
    {
        if (version != 0)
            return;
        bool anySize = (width == -1 && height == -1) || (width == 0 && height == 0);
        matchKind = anySize ? SkRuleMatch.AnyScreen : SkRuleMatch.ExactSize;
    }
}

/// The kit's camera behaviour: before its Camera draws, it sets the projection so that the design
/// resolution maps onto the screen by the first matching resolution rule, and it publishes the
/// visible area and the design area in world units.
///
/// Engine messages: registration runs in Awake, enabling in OnEnable, unregistration in OnDestroy
/// and the per-frame preparation in OnPreCull (the camera's pre-cull message, sent just before it
/// culls and draws).
public class SkOrthoCamera : MonoBehaviour
{
    /// The version of the camera's stored data this kit writes.
    public const int CurrentVersion = 1;

    /// The camera's projection settings.
    public SkOrthoCameraSettings settings = new SkOrthoCameraSettings();
    /// The resolution rules, tried in order; the first that applies to the screen is used.
    public SkResolutionRule[] rules = { SkResolutionRule.CreateDefault() };
    /// A kit camera whose settings and rules this one uses instead of its own.
    public SkOrthoCamera inheritCamera;
    [System.NonSerialized] Camera cachedCamera;
    [System.NonSerialized] SkOrthoCamera settingsSource;
    // Set while a design height of 0 has been refused, so that it is logged once, not every frame.
    [System.NonSerialized] bool designHeightRefused;
    /// The version of the stored data.
    public int dataVersion;
    /// The width in pixels the game is designed for.
    public int designWidth = 960;
    /// The height in pixels the game is designed for.
    public int designHeight = 640;
    /// Whether the camera draws only its clip region of the screen.
    public bool regionClipping;
    /// The clip region, when regionClipping is set.
    public Vector4 clipRegion = new Vector4(0f, 0f, 100f, 100f);
    /// The screen size in pixels last measured.
    public Vector2 screenPixelSize = Vector2.zero;
    /// The zoom: 2 shows everything twice as large.
    public float magnification = 1f;
    /// Stored with the camera, not read at run time: an authoring preview choice and its size.
    public int previewChoice;
    /// The size of the authoring preview (not read at run time).
    public Vector2 previewSize = new Vector2(960f, 640f);
    /// The area of the world the camera shows, in world units, set by UpdateProjection.
    [System.NonSerialized] public Rect visibleArea;
    /// The design area in world units, set by UpdateProjection.
    [System.NonSerialized] public Rect designArea;
    static readonly Rect UnitRect = new Rect(0f, 0f, 1f, 1f);

    /// Counts every value this behaviour writes to its Camera: an unchanged frame adds nothing.
    [System.NonSerialized] public int cameraWrites;

    static SkOrthoCamera mainInstance;
    static readonly List<SkOrthoCamera> allCameras = new List<SkOrthoCamera>();

    /// The settings.
    public SkOrthoCameraSettings GetSettings() { return settings; }
    /// The camera whose settings this one uses, or null.
    public SkOrthoCamera GetInheritCamera() { return inheritCamera; }
    /// The area of the world the camera shows, in world units.
    public Rect GetVisibleArea() { return visibleArea; }
    /// The design area in world units.
    public Rect GetDesignArea() { return designArea; }
    /// The screen size in pixels last measured.
    public Vector2 GetScreenPixelSize() { return screenPixelSize; }
    /// The design size in pixels.
    public Vector2 GetDesignSize() { return new Vector2(designWidth, designHeight); }
    /// The zoom.
    public float GetMagnification() { return magnification; }

    /// How far the visible area's corner lies from the design area's.
    public Vector2 GetVisibleAreaOffset()
    {
        return new Vector2(visibleArea.x - designArea.x, visibleArea.y - designArea.y);
    }

    /// The visible area's top right corner.
    public Vector2 GetVisibleAreaMax()
    {
        return new Vector2(visibleArea.x + visibleArea.width, visibleArea.y + visibleArea.height);
    }

    /// The same as GetVisibleAreaMax.
    public Vector2 GetVisibleAreaTopRight()
    {
        return GetVisibleAreaMax();
    }

    /// The visible area's size.
    public Vector2 GetVisibleAreaSize()
    {
        return new Vector2(visibleArea.width, visibleArea.height);
    }

    /// Makes this camera use the other's settings and rules (null: its own).
    public void SetInheritCamera(SkOrthoCamera camera)
    {
        if (camera == inheritCamera)
            return;
        inheritCamera = camera;
        settingsSource = null;
    }

    /// Sets the zoom, at least 0.01.
    public void SetZoomFactor(float value)
    {
        magnification = Mathf.Max(0.01f, value);
    }

    /// 1 / the zoom.
    public float GetInverseMagnification()
    {
        return 1f / Mathf.Max(0.001f, magnification);
    }

    /// Sets the zoom to 1 / value.
    public void SetInverseMagnification(float value)
    {
        SetZoomFactor(1f / Mathf.Max(0.001f, value));
    }

    /// The Camera on the same game object; an error is logged when there is none.
    public Camera GetCamera()
    {
        if (cachedCamera == null)
        {
            cachedCamera = GetComponent<Camera>();
            if (cachedCamera == null)
                Debug.LogError("SkOrthoCamera on \"" + name + "\" needs a Camera component on its game object", this);
        }
        return cachedCamera;
    }

    /// The last kit camera without region clipping that was enabled or updated, or null.
    public static SkOrthoCamera GetMainInstance()
    {
        return mainInstance;
    }

    /// The first kit camera whose Camera draws the layer, or null.
    public static SkOrthoCamera FindForLayer(int layer)
    {
        int bit = 1 << (layer & 31);
        foreach (SkOrthoCamera camera in allCameras)
        {
            if (camera == null)
                continue;
            Camera engineCamera = camera.GetCamera();
            if (engineCamera != null && (engineCamera.cullingMask & bit) == bit)
                return camera;
        }
        return null;
    }

    /// The end of the inheritance chain. A chain that comes back to a camera already walked (a
    /// cycle not through this camera) falls back to this camera instead of recursing for ever.
    public SkOrthoCamera GetSettingsSource()
    {
        if (settingsSource == null)
        {
            SkOrthoCamera current = this;
            List<SkOrthoCamera> walked = new List<SkOrthoCamera>();
            while (true)
            {
                walked.Add(current);
                SkOrthoCamera next = current.inheritCamera;
                if (next == null || next == current)
                    break;
                if (walked.Contains(next))
                {
                    current = this;
                    break;
                }
                current = next;
            }
            settingsSource = current;
        }
        return settingsSource;
    }

    /// The Camera whose size the rules are matched against.
    public Camera GetMeasuringCamera()
    {
        if (regionClipping && inheritCamera != null)
        {
            Camera inherited = inheritCamera.GetCamera();
            if (inherited != null && inherited.rect == UnitRect)
                return inherited;
        }
        return GetCamera();
    }

    /// The pixel size of the measuring Camera now.
    public Vector2 ReadScreenPixelSize()
    {
        Camera measuring = GetMeasuringCamera();
        return new Vector2(measuring.pixelWidth, measuring.pixelHeight);
    }

    /// The first rule that applies to the measuring Camera's size, or null.
    public SkResolutionRule FindActiveRule()
    {
        SkOrthoCamera source = GetSettingsSource();
        Camera measuring = GetMeasuringCamera();
        int width = (int)measuring.pixelWidth, height = (int)measuring.pixelHeight;
        if (source.rules == null)
            return null;
        foreach (SkResolutionRule rule in source.rules)
            if (rule != null && rule.Accepts(width, height))
                return rule;
        return null;
    }

    /// The design height, for everything that divides by it. A design height of 0 has no pixel size:
    /// it is refused (false) with one error, logged again only after the height has been sound in
    /// between, and each caller does without the height as its own summary says.
    bool DesignHeightDivisor(out float height)
    {
        height = designHeight;
        if (designHeight != 0)
        {
            designHeightRefused = false;
            return true;
        }
        if (!designHeightRefused)
        {
            designHeightRefused = true;
            Debug.LogError("SkOrthoCamera \"" + name + "\": a design height of 0 gives no units per pixel", this);
        }
        return false;
    }

    /// World units per design pixel at that distance from the camera, all from the settings source's
    /// settings (as its projection is); 1 where the source's design height of 0 is refused.
    public float UnitsPerPixelAt(float distance)
    {
        SkOrthoCamera source = GetSettingsSource();
        SkOrthoCameraSettings s = source.settings;
        float h;
        if (s.projection == SkProjection.Orthographic)
        {
            if (s.sizingKind == SkOrthoSizing.ByPixelsPerMeter)
                return 1f / s.pixelsPerMeter;
            return source.DesignHeightDivisor(out h) ? 2f * s.orthographicSize / h : 1f;
        }
        if (s.projection == SkProjection.Perspective)
            return source.DesignHeightDivisor(out h) ? Mathf.Tan(s.fieldOfView * 0.017453292f * 0.5f) * distance * 2f / h : 1f;
        return 1f;
    }

    void Awake()
    {
        Register();
    }

    void OnEnable()
    {
        Enable();
    }

    void OnDestroy()
    {
        Unregister();
    }

    void OnPreCull()
    {
        PrepareForDraw();
    }

    /// Converts older data and joins the list of kit cameras (FindForLayer looks there); a perspective
    /// camera takes the settings' transparency sort mode. Awake runs it.
    public void Register()
    {
        ConvertOldData();
        if (!allCameras.Contains(this))
            allCameras.Add(this);
        SkOrthoCamera source = GetSettingsSource();
        if (source.settings.projection == SkProjection.Perspective)
        {
            Camera camera = GetCamera();
            if (camera != null)
                camera.transparencySortMode = source.settings.transparencySortMode;
        }
    }

    /// Sets the projection, makes this the main kit camera unless it clips to a region and joins the
    /// kit cameras; OnEnable runs it.
    public void Enable()
    {
        if (GetCamera() == null)
            return;
        UpdateProjection();
        if (!regionClipping)
            mainInstance = this;
        if (!allCameras.Contains(this))
            allCameras.Add(this);
    }

    /// Leaves the list of kit cameras; OnDestroy runs it.
    public void Unregister()
    {
        allCameras.Remove(this);
    }

    /// Commits the label meshes changed during the frame, then sets the projection, so that this
    /// camera draws everything in its final form.
    public void PrepareForDraw()
    {
        SkLabelCommitQueue.FlushAll();
        UpdateProjection();
    }

    /// Brings data of version 0 up to date (one pixel to a unit, origin at the bottom left, the
    /// viewport and projection from the Camera) with a log line; nothing happens for current data.
    public void ConvertOldData()
    {
        if (dataVersion == CurrentVersion)
            return;
        int oldVersion = dataVersion;
        if (dataVersion == 0)
        {
            settings.pixelsPerMeter = 1f;
            settings.sizingKind = SkOrthoSizing.ByPixelsPerMeter;
            settings.origin = SkOrthoOrigin.BottomLeft;
            settings.projection = SkProjection.Orthographic;
            if (rules != null)
                foreach (SkResolutionRule rule in rules)
                    if (rule != null)
                        rule.ConvertOldData(0);
            Camera camera = GetComponent<Camera>();
            if (camera != null)
            {
                settings.viewportRect = camera.rect;
                if (!camera.orthographic)
                {
                    settings.projection = SkProjection.Perspective;
                    settings.fieldOfView = camera.fieldOfView * magnification;
                }
                camera.hideFlags = (HideFlags)3;
            }
        }
        Debug.Log("SkOrthoCamera \"" + name + "\" converted from data version " + oldVersion);
        dataVersion = CurrentVersion;
    }

    /// Sets the Camera's viewport and projection from the settings, the zoom and the first matching
    /// resolution rule, and the visible and design areas; OnEnable and every OnPreCull run it.
    public void UpdateProjection()
    {
        ConvertOldData();
        if (!regionClipping)
            mainInstance = this;
        Camera camera = GetCamera();
        if (camera == null)
            return;
        SkOrthoCamera source = GetSettingsSource();
        if (camera.rect != settings.viewportRect)
        {
            camera.rect = settings.viewportRect;
            cameraWrites++;
        }
        screenPixelSize = ReadScreenPixelSize();

        if (source.settings.projection == SkProjection.Perspective)
        {
            if (camera.orthographic)
            {
                camera.orthographic = false;
                cameraWrites++;
            }
            float fov = Mathf.Min(179.9f, source.settings.fieldOfView / Mathf.Max(0.001f, magnification));
            if (fov != camera.fieldOfView)
            {
                camera.fieldOfView = fov;
                cameraWrites++;
            }
            float aspect = camera.aspect;
            visibleArea = new Rect(-aspect, -1f, 2f * aspect, 2f);
            designArea = visibleArea;
            camera.ResetProjectionMatrix();
            cameraWrites++;
            return;
        }

        if (!camera.orthographic)
        {
            camera.orthographic = true;
            cameraWrites++;
        }
        SkResolutionRule rule = FindActiveRule();
        Matrix4x4 matrix = ComputeRuleProjection(source, rule, screenPixelSize.x, screenPixelSize.y, true);
        if ((int)Application.platform == 21)
        {
            int orientation = (int)Screen.orientation;
            if (orientation == 3 || orientation == 4)
                matrix = Matrix4x4.TRS(Vector3.zero, Quaternion.FromEulerDegrees(0f, 0f, orientation == 4 ? 90f : -90f), Vector3.one) * matrix;
        }
        if (camera.projectionMatrix != matrix)
        {
            camera.projectionMatrix = matrix;
            cameraWrites++;
        }
    }

    /// The screen pixels per design pixel, across and up, that the rule gives on a pw x ph screen; (1,
    /// 1) without a rule. Where the source's design height of 0 is refused, the height fits nothing:
    /// fitting the height or stretching up gives 1, and fitting the visible area fits the width.
    public Vector2 ComputeRuleScale(SkOrthoCamera source, SkResolutionRule rule, float pw, float ph)
    {
        if (rule == null)
            return Vector2.one;
        float W = source.designWidth, H;
        float s;
        switch (rule.scaleMode)
        {
            case SkRuleScale.FitWidth:
                s = pw / W;
                return new Vector2(s, s);
            case SkRuleScale.FitHeight:
                s = source.DesignHeightDivisor(out H) ? ph / H : 1f;
                return new Vector2(s, s);
            case SkRuleScale.FitVisible:
            case SkRuleScale.FitVisibleSnapped:
                s = !source.DesignHeightDivisor(out H) || pw / ph < W / H ? pw / W : ph / H;
                if (rule.scaleMode == SkRuleScale.FitVisibleSnapped)
                    s = SnapScale(s);
                return new Vector2(s, s);
            case SkRuleScale.Stretch:
                return new Vector2(pw / W, source.DesignHeightDivisor(out H) ? ph / H : 1f);
            case SkRuleScale.Unscaled:
                return Vector2.one;
            default:
                return new Vector2(rule.scale, rule.scale);
        }
    }

    /// Whole scales above 1, powers of two below.
    public static float SnapScale(float s)
    {
        return s > 1f ? Mathf.Floor(s) : Mathf.Pow(2f, Mathf.Floor(Mathf.Log(s, 2f)));
    }

    /// The screen-pixel shift of the design area under the rule: centred (whole pixels) for a
    /// bottom-left origin, none for a centre origin, or minus the rule's offset.
    public Vector2 ComputeRuleOffset(SkOrthoCamera source, SkResolutionRule rule, float sx, float sy, float pw, float ph)
    {
        if (rule == null)
            return Vector2.zero;
        if (rule.fitMode == SkRuleFit.Centred)
        {
            if (source.settings.origin != SkOrthoOrigin.BottomLeft)
                return Vector2.zero;
            return new Vector2((float)System.Math.Round((source.designWidth * sx - pw) / 2f, System.MidpointRounding.ToEven),
                               (float)System.Math.Round((source.designHeight * sy - ph) / 2f, System.MidpointRounding.ToEven));
        }
        return -rule.offset;
    }

    /// The orthographic projection for a pw x ph screen under the rule, the zoom and the clip region,
    /// setting the visible and design areas (and a clipping camera's viewport) on the way.
    public Matrix4x4 ComputeRuleProjection(SkOrthoCamera source, SkResolutionRule rule, float pw, float ph, bool halfTexel)
    {
        Vector2 scale = ComputeRuleScale(source, rule, pw, ph);
        float sx = scale.x, sy = scale.y;
        Vector2 offset = ComputeRuleOffset(source, rule, sx, sy, pw, ph);
        float ox = offset.x, oy = offset.y;
        float left = ox, bottom = oy, right = pw + ox, top = ph + oy;
        Vector2 designOffset = Vector2.zero;
        float W = source.designWidth, H = source.designHeight;
        Camera camera = GetCamera();
        bool centred = source.settings.origin == SkOrthoOrigin.Centre;

        if (regionClipping && inheritCamera != null)
        {
            float nw = (right - left) / sx, nh = (top - bottom) / sy;
            float vx = (int)clipRegion.x, vy = (int)clipRegion.y, vw = (int)clipRegion.z, vh = (int)clipRegion.w;
            float rx = -ox / pw + vx / nw, ry = -oy / ph + vy / nh, rw = vw / nw, rh = vh / nh;
            if (centred)
            {
                rx += (pw - W * sx) / pw / 2f;
                ry += (ph - H * sy) / ph / 2f;
            }
            Rect r = new Rect(rx, ry, rw, rh);
            Rect current = camera.rect;
            if (current.x != r.x || current.y != r.y || current.width != r.width || current.height != r.height)
            {
                camera.rect = r;
                cameraWrites++;
            }
            float fw = Mathf.Min(1f - rx, rw), fh = Mathf.Min(1f - ry, rh);
            float cx = vx * sx - ox, cy = vy * sy - oy;
            if (centred)
            {
                cx -= W * 0.5f * sx;
                cy -= H * 0.5f * sy;
            }
            if (rx < 0f)
            {
                cx += -rx * pw;
                fw = rx + rw;
            }
            if (ry < 0f)
            {
                cy += -ry * ph;
                fh = ry + rh;
            }
            left += cx;
            bottom += cy;
            right = pw * fw + ox + cx;
            top = ph * fh + oy + cy;
        }
        else
        {
            if (camera.rect != settings.viewportRect)
            {
                camera.rect = settings.viewportRect;
                cameraWrites++;
            }
            if (centred)
            {
                float halfWidth = (right - left) * 0.5f, halfHeight = (top - bottom) * 0.5f;
                left -= halfWidth;
                right -= halfWidth;
                bottom -= halfHeight;
                top -= halfHeight;
                designOffset = new Vector2(-designWidth / 2f, -designHeight / 2f);
            }
        }

        float z = 1f / magnification;
        int platform = (int)Application.platform;
        float t = halfTexel && (platform == 2 || platform == 5 || platform == 7) ? 0.5f : 0f;
        float u = source.settings.orthographicSize;
        if (source.settings.sizingKind == SkOrthoSizing.ByPixelsPerMeter)
            u = 1f / source.settings.pixelsPerMeter;
        else if (source.settings.sizingKind == SkOrthoSizing.ByOrthoSize)
        {
            float h;
            u = source.DesignHeightDivisor(out h) ? 2f * source.settings.orthographicSize / h : 1f;
        }
        float s = u * z;

        visibleArea = new Rect(left * s / sx, bottom * s / sy, (right - left) * s / sx, (top - bottom) * s / sy);
        designArea = new Rect(designOffset.x * s, designOffset.y * s, designWidth * s, designHeight * s);

        float l = u * (left + t) * z, rr = u * (right + t) * z, b = u * (bottom - t) * z, tp = u * (top - t) * z;
        return BuildOrthoMatrix(sx, sy, l, rr, b, tp, camera.nearClipPlane, camera.farClipPlane);
    }

    /// An orthographic projection of the box from left to right, bottom to top and near to far, its x
    /// and y scaled by sx and sy.
    public static Matrix4x4 BuildOrthoMatrix(float sx, float sy, float left, float right, float bottom, float top, float near, float far)
    {
        Matrix4x4 m = new Matrix4x4();
        m.m00 = 2f / (right - left) * sx;
        m.m11 = 2f / (top - bottom) * sy;
        m.m22 = -2f / (far - near);
        m.m03 = -(right + left) / (right - left);
        m.m13 = -(top + bottom) / (top - bottom);
        m.m23 = -(far + near) / (far - near);
        m.m33 = 1f;
        return m;
    }
}
