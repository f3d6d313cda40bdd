using QuarnEngine;

/// Called with a slider's new stepped value, 0 to 1, when it changes.
public delegate void SliderValueHandler(float value);

/// The kit's slider: a value in 0..1, optionally snapped to steps, shown by a foreground bar scaled
/// to it (or a partial-fill sprite filled to it) and a thumb at the bar's end, changed by pressing
/// or dragging on the slider or the thumb and by the arrow keys, and reported by a message, a
/// delegate and Current.
public class UIValueSlider : UIRealTimeBehaviour
{
    /// The axis a slider's bar runs along.
    public enum Orientation
    {
        /// Left (0) to right (1).
        Horizontal = 0,
        /// Bottom (0) to top (1).
        Vertical = 1,
    }

    /// The slider whose change is being announced, for the handler and the receivers of the message; null otherwise.
    public static UIValueSlider Current;

    /// The bar scaled to the value (or the partial-fill sprite filled to it); null sizes the slider by its box collider and shows no bar.
    public Transform foreground;
    /// The thumb placed at the bar's end; with a collider it can be pressed and dragged too; null for none.
    public Transform thumb;
    /// The object that gets notifyMessage with the new value; null sends none.
    public GameObject notifyTarget;
    /// The message sent to notifyTarget with the new value ("OnSliderValueChanged").
    public string notifyMessage = UIKitNames.SliderValueMessage;
    /// Called with the new value on every change, after the message.
    public SliderValueHandler valueChangedHandler;
    BoxCollider box;
    Transform ownTransform;
    Transform foregroundTransform;
    UIWidget foregroundWidget;
    UIAtlasSprite foregroundSprite;
    /// The axis the bar runs along (horizontal by default).
    public Orientation orientation = Orientation.Horizontal;
    /// The number of values the slider snaps to, ends included; under 2 for no steps.
    public int stepCount;
    /// The value before stepping, 0 to 1 (1 by default).
    public float rawValue = 1f;
    bool initialized;
    /// The bar's size at the value 1, in the slider's local units; zero at start takes the bar's scale, else the collider's size (FullSize).
    public Vector2 fullSize = Vector2.zero;
    /// The centre of the full bar in the slider's local space; zero at start takes it from the bar, else the collider.
    public Vector2 barCentre = Vector2.zero;

    /// The value, 0 to 1, snapped to the steps; setting it moves the slider and announces the value when that changes.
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

    /// The bar's size at the value 1, in the slider's local units; setting another redraws the slider.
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

    /// Redraws the bar and the thumb for the value and announces it again.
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

    /// Finds the bar and takes the full size and the bar's centre from it, or from the box collider; with neither it logs a warning.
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

    /// Sets the value (clamped to 0 to 1, under 0.001 and NaN as 0), redraws the bar and the thumb and announces it when the stepped value changed, or always with force.
    public void SetValue(float value, bool force)
    {
        if (!initialized)
            Initialize();
        float v = UIKitMath.ClampFraction(value);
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

    /// Moves the value to the pointer on a press (not on a press by the keys).
    public void OnPressStateChanged(bool pressed)
    {
        if (pressed && UICamera.currentPointerId != -100)
            FollowPointer();
    }

    /// Moves the value to the pointer as it drags.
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

    /// Moves the value by one step (an eighth without steps) with the arrow keys of the slider's axis.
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
    /// The widget coloured; null colours nothing.
    public UIWidget tintTarget;
    /// The colours spread evenly from the value 0 to 1 (red, yellow, green by default); empty colours nothing.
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

    /// Stores the slider's value as the effects volume.
    public void OnSliderValueChanged(float value)
    {
        UIKitHelpers.SetEffectsVolume(value);
    }
}
