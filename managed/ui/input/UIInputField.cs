using System.Text;
using QuarnEngine;

/// Called for each incoming character with the field's text so far: the character to insert (maybe
/// changed), or 0 to drop it.
public delegate char UIInputCharFilter(string text, char c);
/// Called with the field's text when it is submitted, before the submit message.
public delegate void UIInputSubmitHandler(string text);

/// Turns a label into an editable text box. A tap selects it through the event camera; on the touch
/// platforms selecting opens the on-screen keyboard, whose text is polled each frame, and the
/// keyboard's "done" submits. Elsewhere the event camera's typed text is edited in place. While
/// selected the label shows the caret; while empty and idle it shows the placeholder in the
/// placeholder colour; a password field masks its characters; a one-line label is kept scrolled to
/// the end of its text.
public class UIInputField : MonoBehaviour
{
    public UITextLabel textLabel;
    public string caretText = UIKitNames.InputCaret;
    public UIInputCharFilter charFilter;
    public GameObject submitReceiver;
    public string submitMessage = UIKitNames.SubmitMessage;
    public UIInputSubmitHandler submitHandler;
    public string value = "";
    public string placeholderText = "";
    [System.NonSerialized] public TouchScreenKeyboard touchKeyboard;
    public int lengthLimit;
    public int keyboardKind;
    public bool hideCharacters;
    public bool keyboardAutocorrect;
    public bool startWithLabelText;
    public Color editColor = Color.white;
    public Color placeholderColor = Color.white;
    public int savedPivot = UIPivot.Left;
    public float savedX;
    [System.NonSerialized] public bool needsInit = true;

    /// The field whose submit is being delivered, for the receivers of the submit message.
    public static UIInputField submitting;

    const int ControlRight = 305, ControlLeft = 306;

    // The platforms that type through the on-screen keyboard (this device is one of them).
    static bool TypesOnScreenKeyboard
    {
        get
        {
            int code = (int)Application.platform;
            return code == 8 || code == 11;
        }
    }

    public virtual string Value
    {
        get
        {
            if (needsInit)
                Init();
            return value;
        }
        set
        {
            if (needsInit)
                Init();
            this.value = value ?? "";
            if (textLabel == null)
                return;
            bool selected = IsSelected;
            string shown = this.value.Length > 0 ? this.value : placeholderText;
            textLabel.ParseMarkup = false;
            textLabel.Text = selected ? shown + caretText : shown;
            textLabel.RevealLastChar = selected;
            textLabel.Color = selected || shown != placeholderText ? editColor : placeholderColor;
        }
    }

    public bool IsSelected
    {
        get { return UICamera.SelectedTarget == gameObject; }
        set
        {
            if (value)
                UICamera.SetSelectedTarget(gameObject);
            else if (UICamera.SelectedTarget == gameObject)
                UICamera.SetSelectedTarget(null);
        }
    }

    public string PlaceholderText
    {
        get { return placeholderText; }
        set
        {
            if (needsInit)
                Init();
            if (textLabel != null && textLabel.Text == placeholderText)
                textLabel.Text = value;
            placeholderText = value;
        }
    }

    /// Takes the label, its colour as the placeholder colour and its place as the one to return to.
    /// Without a label there is nothing to edit and the field switches itself off.
    protected void Init()
    {
        needsInit = false;
        if (textLabel == null)
            textLabel = GetComponentInChildren<UITextLabel>();
        if (textLabel == null)
        {
            enabled = false;
            return;
        }
        if (startWithLabelText)
            value = textLabel.Text;
        placeholderText = textLabel.Text;
        placeholderColor = textLabel.Color;
        textLabel.ParseMarkup = false;
        textLabel.Masked = hideCharacters;
        savedPivot = textLabel.Pivot;
        savedX = textLabel.GetCachedTransform().localPosition.x;
    }

    bool CanEdit { get { return textLabel != null && enabled && UIKitHelpers.IsActive(gameObject); } }

    void OnEnable()
    {
        if (UICamera.HasEntryFor(gameObject))
            OnSelectionChanged(true);
    }

    void OnDisable()
    {
        if (UICamera.HasEntryFor(gameObject))
            OnSelectionChanged(false);
    }

    void OnSelectionChanged(bool selected)
    {
        if (needsInit)
            Init();
        if (!CanEdit)
            return;
        if (selected)
            BeginEditing();
        else
            EndEditing();
    }

    void BeginEditing()
    {
        string shown = textLabel.Text;
        value = !startWithLabelText && shown == placeholderText ? "" : shown;
        textLabel.Color = editColor;
        if (hideCharacters)
            textLabel.Masked = true;
        if (TypesOnScreenKeyboard)
        {
            if (hideCharacters)
                touchKeyboard = TouchScreenKeyboard.Open(value, TouchKeyboardLayout.Default, false, false, true);
            else
                touchKeyboard = TouchScreenKeyboard.Open(value, (TouchKeyboardLayout)keyboardKind, keyboardAutocorrect);
        }
        else
        {
            Input.imeCompositionMode = IMECompositionMode.On;
            PlaceCompositionWindow();
        }
        RefreshLabel();
    }

    // The input method's window goes to the label's bottom-left corner on the screen.
    void PlaceCompositionWindow()
    {
        Camera cam = UICamera.pointerCamera;
        if (cam == null)
            return;
        Vector2 offset = textLabel.GetPivotOffset();
        Vector3 local = new Vector3(offset.x, offset.y + textLabel.LocalExtent().y, 0f);
        Vector3 screen = cam.WorldToScreenPoint(textLabel.GetCachedTransform().TransformPoint(local));
        Input.compositionCursorPos = new Vector2(screen.x, screen.y);
    }

    void EndEditing()
    {
        // The keyboard handle goes with the edit: a field the player left must not go on reading
        // the keyboard, which the next field opens for its own typing and "done".
        if (touchKeyboard != null)
        {
            touchKeyboard.active = false;
            touchKeyboard = null;
        }
        if (value.Length == 0)
        {
            textLabel.Text = placeholderText;
            textLabel.Color = placeholderColor;
            if (hideCharacters)
                textLabel.Masked = false;
        }
        else
        {
            textLabel.Text = value;
        }
        textLabel.RevealLastChar = false;
        if (!TypesOnScreenKeyboard)
            Input.imeCompositionMode = IMECompositionMode.Off;
        RestoreLabel();
    }

    void OnTextTyped(string input)
    {
        if (needsInit)
            Init();
        if (!IsSelected || !CanEdit || TypesOnScreenKeyboard || input == null)
            return;
        TypeCharacters(input);
    }

    // Edits the value with typed characters: backspace drops the last one, Enter submits or breaks
    // the line, printable characters pass the filter.
    internal void TypeCharacters(string input)
    {
        for (int i = 0; i < input.Length; ++i)
        {
            char c = input[i];
            if (c == '\b')
            {
                if (value.Length > 0)
                {
                    value = value.Substring(0, value.Length - 1);
                    SendTextChanged();
                }
            }
            else if (c == '\r' || c == '\n')
            {
                UICamera cam = UICamera.processingCamera;
                bool returnSubmits = cam != null && (cam.submitKey == (int)KeyCode.Return || cam.submitKeyAlt == (int)KeyCode.Return);
                bool control = Input.GetKey((KeyCode)ControlRight) || Input.GetKey((KeyCode)ControlLeft);
                if (returnSubmits && (textLabel.MaxLines == 1 || !control))
                {
                    Submit();
                    return;
                }
                char r = charFilter != null ? charFilter(value, c) : c;
                if (r == 0)
                    continue;
                if (r == '\r' || r == '\n')
                {
                    if (textLabel.MaxLines != 1)
                        value += UIKitNames.InputLineBreak;
                }
                else
                {
                    value += r;
                }
                SendTextChanged();
            }
            else if (c > 31)
            {
                char r = charFilter != null ? charFilter(value, c) : c;
                if (r != 0)
                {
                    value += r;
                    SendTextChanged();
                }
            }
        }
        RefreshLabel();
    }

    void SendTextChanged()
    {
        gameObject.SendMessage(UIKitNames.InputTextChangedMessage, this, SendMessageOptions.DontRequireReceiver);
    }

    /// Follows the on-screen keyboard: its text through the filter and the length limit (written
    /// back when that changed it), and its "done" as a submit.
    public void Update()
    {
        if (touchKeyboard == null)
            return;
        string typed = touchKeyboard.text ?? "";
        if (typed != value)
        {
            StringBuilder kept = new StringBuilder(typed.Length);
            for (int i = 0; i < typed.Length; ++i)
            {
                char c = typed[i];
                if (charFilter != null)
                    c = charFilter(kept.ToString(), c);
                if (c != 0)
                    kept.Append(c);
            }
            if (lengthLimit > 0 && kept.Length > lengthLimit)
                kept.Length = lengthLimit;
            value = kept.ToString();
            if (value != typed)
                touchKeyboard.text = value;
            RefreshLabel();
        }
        if (touchKeyboard != null && touchKeyboard.done)
        {
            touchKeyboard = null;
            Submit();
        }
    }

    protected void Submit()
    {
        submitting = this;
        try
        {
            if (submitHandler != null)
                submitHandler(value);
            if (submitReceiver == null)
                submitReceiver = gameObject;
            submitReceiver.SendMessage(submitMessage, value, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            submitting = null;
        }
        IsSelected = false;
    }

    /// Shows the value (masked, with the composition and the caret while selected); a one-line label
    /// shows the end that fits its width, pinned at its right edge.
    public void RefreshLabel()
    {
        if (needsInit)
            Init();
        if (lengthLimit > 0 && value.Length > lengthLimit)
            value = value.Substring(0, lengthLimit);
        if (textLabel == null || textLabel.Font == null)
            return;
        bool selected = IsSelected;
        string shown;
        if (selected)
        {
            string composition = TypesOnScreenKeyboard ? "" : Input.compositionString;
            if (hideCharacters)
            {
                StringBuilder masks = new StringBuilder();
                for (int i = 0; i < value.Length; ++i)
                    masks.Append(UIKitNames.PasswordMask);
                shown = masks.ToString() + composition + caretText;
            }
            else
            {
                shown = value + composition + caretText;
            }
        }
        else
        {
            shown = value;
        }
        textLabel.ParseMarkup = false;
        if (!textLabel.ScaleToFit)
        {
            Transform t = textLabel.GetCachedTransform();
            float scaleX = t.localScale.x;
            float width = scaleX != 0f ? textLabel.WrapWidth / scaleX : 0f;
            if (textLabel.MaxLines == 1)
            {
                string tail = textLabel.Font.TailThatFits(shown, width, false, SequenceSpriteStyle.Off);
                if (tail != shown)
                {
                    shown = tail;
                    textLabel.Pivot = RightTwin(savedPivot);
                    Vector3 p = t.localPosition;
                    p.x = savedX + textLabel.WrapWidth;
                    t.localPosition = p;
                }
                else
                {
                    RestoreLabel();
                }
            }
            else
            {
                shown = textLabel.Font.WrapToWidth(shown, width, 0, false, SequenceSpriteStyle.Off);
            }
        }
        textLabel.Text = shown;
        textLabel.RevealLastChar = selected;
    }

    // The pivot on the right of the same row for the left-hand pivots; any other stays as it is.
    int RightTwin(int pivot)
    {
        if (pivot == UIPivot.Left)
            return UIPivot.Right;
        if (pivot == UIPivot.TopLeft)
            return UIPivot.TopRight;
        if (pivot == UIPivot.BottomLeft)
            return UIPivot.BottomRight;
        return textLabel.Pivot;
    }

    void RestoreLabel()
    {
        textLabel.Pivot = savedPivot;
        Transform t = textLabel.GetCachedTransform();
        Vector3 p = t.localPosition;
        p.x = savedX;
        t.localPosition = p;
    }
}
