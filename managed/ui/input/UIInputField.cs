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
    /// The label that shows the text; null takes the first UITextLabel among the object's children on first use, and without one the field switches itself off.
    public UITextLabel textLabel;
    /// The text shown after the value as the caret while the field is selected ("|").
    public string caretText = UIKitNames.InputCaret;
    /// Checks each typed character, and each character of the on-screen keyboard's text; null lets every character in.
    public UIInputCharFilter charFilter;
    /// The object that gets the submit message; null sends it to the field's own object (and the first submit sets it so).
    public GameObject submitReceiver;
    /// The message sent to submitReceiver on submit, with the text as its argument ("OnSubmitted").
    public string submitMessage = UIKitNames.SubmitMessage;
    /// Called with the text on submit, before the submit message.
    public UIInputSubmitHandler submitHandler;
    /// The text typed so far, without caret or placeholder; set Value to show a new one.
    public string value = "";
    /// The text shown while the field is empty and not selected; on first use it becomes the label's own text.
    public string placeholderText = "";
    /// The on-screen keyboard open for this field's edit, or null while none is.
    [System.NonSerialized] public TouchScreenKeyboard touchKeyboard;
    /// The most characters the value keeps; 0 or less for no limit.
    public int lengthLimit;
    /// The layout of the on-screen keyboard, as a TouchKeyboardLayout number; a password field always opens the default layout.
    public int keyboardKind;
    /// Whether this is a password field: its characters show as "*" and the on-screen keyboard opens secure, without correction.
    public bool hideCharacters;
    /// Whether the on-screen keyboard corrects words as they are typed (never for a password field).
    public bool keyboardAutocorrect;
    /// Whether the label's text at first use is also the field's starting value (it is the placeholder either way).
    public bool startWithLabelText;
    /// The label's colour while the field is selected or shows a value (white by default).
    public Color editColor = Color.white;
    /// The label's colour while it shows the placeholder; on first use it becomes the label's own colour.
    public Color placeholderColor = Color.white;
    /// The label's own pivot (a UIPivot value), taken on first use and put back after a one-line label was pinned at its right edge.
    public int savedPivot = UIPivot.Left;
    /// The label's own local x, taken on first use and put back after a one-line label was pinned at its right edge.
    public float savedX;
    /// Whether the field has yet to take its label: the first use runs Init.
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

    /// The field's text: setting it (null as empty) shows it on the label, or the placeholder in its colour when empty, with the caret while selected.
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

    /// Whether the field is the event camera's selection; setting true selects it, false deselects it if it is selected.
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

    /// The text shown while the field is empty and idle; setting it also replaces the label's text while that shows the old placeholder.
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

    /// Hands the value to submitHandler and then, as the submit message, to submitReceiver (submitting names the field meanwhile), and deselects the field.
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
