using QuarnEngine;

public delegate void SliderValueHandler(float value);

/// The kit's slider: a value in 0..1, optionally snapped to steps, shown by a foreground bar scaled
/// to it (or a partial-fill sprite filled to it) and a thumb at the bar's end, changed by pressing
/// or dragging on the slider or the thumb and by the arrow keys, and reported by a message, a
/// delegate and Current.
public class UIValueSlider : UIRealTimeBehaviour
{
    public enum Orientation
    {
        Horizontal = 0,
        Vertical = 1,
    }

    public static UIValueSlider Current;

    public Transform foreground;
    public Transform thumb;
    public GameObject notifyTarget;
    public string notifyMessage = UIKitNames.SliderValueMessage;
    public SliderValueHandler valueChangedHandler;
    BoxCollider box;
    Transform ownTransform;
    Transform foregroundTransform;
    UIWidget foregroundWidget;
    UIAtlasSprite foregroundSprite;
    public Orientation orientation = Orientation.Horizontal;
    public int stepCount;
    public float rawValue = 1f;
    bool initialized;
    public Vector2 fullSize = Vector2.zero;
    public Vector2 barCentre = Vector2.zero;

    public float SteppedValue
    {
        get
        {
            float v = rawValue;
            if (stepCount >= 2)
                v = Mathf.Round(v * (stepCount - 1)) / (stepCount - 1);
            return v;
        }
        set { SetValue(value, false); }
    }

    public Vector2 FullSize
    {
        get { return fullSize; }
        set
        {
            if (fullSize != value)
            {
                fullSize = value;
                Refresh();
            }
        }
    }

    public void Refresh()
    {
        SetValue(rawValue, true);
    }

    void Awake()
    {
        ownTransform = transform;
        box = GetComponent<Collider>() as BoxCollider;
    }

    void Start()
    {
        Initialize();
        if (Application.isPlaying && thumb != null && thumb.GetComponent<Collider>() != null)
        {
            UIEventRelay relay = UIEventRelay.ForObject(thumb.gameObject);
            relay.PressChanged += OnThumbPressed;
            relay.DragMoved += OnThumbDragged;
        }
        SetValue(rawValue, true);
    }

    public void Initialize()
    {
        initialized = true;
        if (foreground != null)
        {
            foregroundWidget = foreground.GetComponent<UIWidget>();
            foregroundSprite = foregroundWidget as UIAtlasSprite;
            foregroundTransform = foreground;
            Vector3 scale = foreground.localScale;
            if (fullSize == Vector2.zero)
                fullSize = new Vector2(scale.x, scale.y);
            if (barCentre == Vector2.zero)
            {
                Vector3 centre = foreground.localPosition + scale * 0.5f;
                barCentre = new Vector2(centre.x, centre.y);
            }
        }
        else if (box != null)
        {
            if (fullSize == Vector2.zero)
                fullSize = new Vector2(box.size.x, box.size.y);
            if (barCentre == Vector2.zero)
                barCentre = new Vector2(box.center.x, box.center.y);
        }
        else
        {
            Debug.LogWarning(UIKitNames.MissingBarWarning, this);
        }
    }

    public void SetValue(float value, bool force)
    {
        if (!initialized)
            Initialize();
        float v = Mathf.Clamp01(value);
        if (v < 0.001f)
            v = 0f;
        float before = SteppedValue;
        rawValue = v;
        float after = SteppedValue;
        if (!force && before == after)
            return;
        Vector3 scale = new Vector3(fullSize.x, fullSize.y, 0f);
        if (orientation == Orientation.Horizontal)
            scale.x *= after;
        else
            scale.y *= after;
        bool partial = foregroundSprite != null && foregroundSprite.Kind == UIAtlasSprite.SpriteKind.Partial;
        if (partial)
        {
            foregroundSprite.FillFraction = after;
        }
        else if (foreground != null)
        {
            foregroundTransform.localScale = scale;
            if (foregroundWidget != null)
            {
                if (after > 0.001f)
                {
                    foregroundWidget.enabled = true;
                    foregroundWidget.MarkChanged();
                }
                else
                {
                    foregroundWidget.enabled = false;
                }
            }
        }
        if (thumb != null)
            PlaceThumb(scale, partial);
        Current = this;
        if (notifyTarget != null && !string.IsNullOrEmpty(notifyMessage) && Application.isPlaying)
            notifyTarget.SendMessage(notifyMessage, after, SendMessageOptions.DontRequireReceiver);
        if (valueChangedHandler != null)
            valueChangedHandler(after);
        Current = null;
    }

    void PlaceThumb(Vector3 scale, bool partial)
    {
        Vector3 p = thumb.localPosition;
        if (partial)
        {
            if (foregroundSprite.Shape == UIAtlasSprite.FillShape.Across)
                p.x = foregroundSprite.FillReversed ? fullSize.x - scale.x : scale.x;
            else if (foregroundSprite.Shape == UIAtlasSprite.FillShape.Upward)
                p.y = foregroundSprite.FillReversed ? fullSize.y - scale.y : scale.y;
            else
                Debug.LogWarning(UIKitNames.UnsupportedFillWarning, this);
        }
        else if (orientation == Orientation.Vertical)
        {
            p.y = scale.y;
        }
        else
        {
            p.x = scale.x;
        }
        thumb.localPosition = p;
    }

    public void OnPressStateChanged(bool pressed)
    {
        if (pressed && UICamera.currentPointerId != -100)
            FollowPointer();
    }

    public void OnDragMoved(Vector2 delta)
    {
        FollowPointer();
    }

    void OnThumbPressed(GameObject go, bool pressed)
    {
        if (pressed)
            FollowPointer();
    }

    void OnThumbDragged(GameObject go, Vector2 delta)
    {
        FollowPointer();
    }

    // Moves the value to where the pointer's ray meets the slider's plane, measured from the bar's
    // start corner. A bar of no length along its axis ignores the pointer.
    void FollowPointer()
    {
        if (box == null || UICamera.pointerCamera == null || UICamera.currentPointer == null)
            return;
        UICamera.currentPointer.clickPolicy = UICamera.ClickPolicy.Off;
        Vector2 screen = UICamera.currentPointer.position;
        Ray ray = UICamera.pointerCamera.ScreenPointToRay(new Vector3(screen.x, screen.y, 0f));
        Plane plane = new Plane(ownTransform.rotation * new Vector3(0f, 0f, -1f), ownTransform.position);
        float distance;
        if (!plane.Raycast(ray, out distance))
            return;
        Vector3 hit = ownTransform.InverseTransformPoint(ray.GetPoint(distance));
        Vector2 d = new Vector2(hit.x, hit.y) + (fullSize * 0.5f - barCentre);
        float length = orientation == Orientation.Horizontal ? fullSize.x : fullSize.y;
        if (length == 0f)
            return;
        SetValue((orientation == Orientation.Horizontal ? d.x : d.y) / length, false);
    }

    public void OnKeyPressed(KeyCode key)
    {
        float step = stepCount > 1 ? 1f / (stepCount - 1) : 0.125f;
        if (orientation == Orientation.Horizontal)
        {
            if (key == KeyCode.LeftArrow)
                SetValue(rawValue - step, false);
            else if (key == KeyCode.RightArrow)
                SetValue(rawValue + step, false);
        }
        else
        {
            if (key == KeyCode.DownArrow)
                SetValue(rawValue - step, false);
            else if (key == KeyCode.UpArrow)
                SetValue(rawValue + step, false);
        }
    }
}

/// Colours a widget along evenly spread gradient stops by the slider's stepped value, keeping the
/// widget's own alpha.
public class UISliderTint : MonoBehaviour
{
    public UIWidget tintTarget;
    public Color[] gradientColours = { new Color(1f, 0f, 0f, 1f), new Color(1f, 0.92156863f, 0.015686275f, 1f), new Color(0f, 1f, 0f, 1f) };
    UIValueSlider slider;

    void Start()
    {
        slider = GetComponent<UIValueSlider>();
        Update();
    }

    void Update()
    {
        if (tintTarget == null || gradientColours == null || gradientColours.Length == 0 || slider == null)
            return;
        int n = gradientColours.Length;
        float x = slider.SteppedValue * (n - 1);
        int i = Mathf.FloorToInt(x);
        Color c = gradientColours[0];
        if (i >= 0)
        {
            if (i + 1 < n)
                c = Color.Lerp(gradientColours[i], gradientColours[i + 1], x - i);
            else if (i < n)
                c = gradientColours[i];
            else
                c = gradientColours[n - 1];
        }
        c.a = tintTarget.Color.a;
        tintTarget.Color = c;
    }
}

/// Binds the slider on its object to the kit's stored effects volume.
public class UIVolumeSlider : MonoBehaviour
{
    UIValueSlider slider;

    void Start()
    {
        slider = GetComponent<UIValueSlider>();
        slider.SteppedValue = UIKitHelpers.GetEffectsVolume();
        slider.notifyTarget = gameObject;
    }

    public void OnSliderValueChanged(float value)
    {
        UIKitHelpers.SetEffectsVolume(value);
    }
}
