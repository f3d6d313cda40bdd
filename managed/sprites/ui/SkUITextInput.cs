using System.Collections;
using QuarnEngine;

/// A handler of a text field's edit, given the field.
public delegate void SkUITextInputEvent(SkUITextInput field);

/// A single-line text field drawn with labels. A tap on its item starts editing: the field shows
/// its focused state and a caret, reads the frame's typed characters on each input pass and, on
/// the device, opens the on-screen keyboard and mirrors its text. A press anywhere else ends
/// editing. The text is limited in length, may be masked, is cut from the front to fit the field's
/// width, and a placeholder shows while the field is empty and idle. Disabling the field ends its
/// editing: it could not hear the press that would.
public class SkUITextInput : MonoBehaviour
{
    /// The character a masked field shows in place of each character unless maskText says otherwise.
    public const string DefaultMask = "*";
    const char DeleteCharacter = '\b';
    const char LineFeed = '\n';
    const char CarriageReturn = '\r';
    const string TrailingSpace = " ";

    /// The item whose tap starts editing; its message target gets the edit message.
    public SkUIItem sourceItem;
    /// The label that shows the text (masked and cut to the field's width).
    public SkLabelMesh textLabel;
    /// The label that shows the placeholder while the field is empty and idle; may be null.
    public SkLabelMesh placeholderLabel;
    /// The object shown while the field is not being edited; may be null.
    public GameObject idleStateObject;
    /// The object shown while the field is being edited; may be null.
    public GameObject focusedStateObject;
    /// The object placed after the text and shown while editing; may be null.
    public GameObject caret;
    /// The text the placeholder label shows.
    public string placeholderText;
    /// A masked field shows its first character in place of each character (empty: "*").
    public string maskText = DefaultMask;
    /// A layout whose reshapes widen or narrow the field, which then fits its text again; may be null.
    public SkUILayoutRect widthLayout;
    /// The on-screen keyboard open while editing on a device; null otherwise.
    public TouchScreenKeyboard screenKeyboard;
    /// Called after typed characters change the text (not after a write of Content).
    public SkUITextInputEvent OnEdited;
    /// The method called on the message target, with the field, after typed characters change the text; empty
    /// for none.
    public string editedMessage = "";
    /// The text, at most maxLength characters.
    public string content = "";
    /// The width the shown text must fit in world units: the text is cut from the front until it does.
    public float fieldWidth = 1f;
    /// The most characters the text may have; longer texts are cut at the end.
    public int maxLength = 30;
    /// Whether the field shows mask characters in place of its text, and asks the on-screen keyboard for secure
    /// entry.
    public bool isMasked;
    /// Whether the field is being edited.
    public bool hasFocus;
    /// Whether the field has run its start-up.
    public bool started;
    /// Whether the field has taken its place in the input manager's press-anywhere report: at start-up or
    /// enabling when a manager exists, else when editing begins (which makes one).
    public bool anyPressHooked;
    /// Whether the field reads typed characters at each input pass.
    public bool keyListenerHooked;
    /// Whether the placeholder shows in place of the text label.
    public bool placeholderShown;

    /// The text; writing cuts it to maxLength and shows it, raising neither `OnEdited` nor the message.
    public string Content
    {
        get { return content; }
        set
        {
            if (value == content)
                return;
            content = value ?? "";
            if (content.Length > maxLength)
                content = content.Substring(0, System.Math.Max(0, maxLength));
            ShowText(content);
            if (hasFocus)
                PlaceCaret();
        }
    }

    /// Whether the field is being edited.
    public bool HasFocus
    {
        get { return hasFocus; }
    }

    /// Starts editing, as a tap on the field does; nothing when it is being edited already.
    public void Focus()
    {
        if (!hasFocus)
            BeginEditing();
    }

    /// The source item's message target, which gets the edit message; null without a source item.
    public GameObject MessageTarget
    {
        get { return sourceItem == null ? null : sourceItem.messageTarget; }
        set
        {
            if (sourceItem != null && sourceItem.messageTarget != value)
                sourceItem.messageTarget = value;
        }
    }

    /// The layout whose reshapes change the field's width; writing moves the reshape handler to the new layout.
    public SkUILayoutRect WidthLayout
    {
        get { return widthLayout; }
        set
        {
            if (value == widthLayout)
                return;
            if (widthLayout != null)
                widthLayout.OnReshape -= HandleLayoutReshape;
            widthLayout = value;
            if (widthLayout != null)
                widthLayout.OnReshape += HandleLayoutReshape;
        }
    }

    void Awake()
    {
        ShowState();
        ShowPlaceholder();
    }

    void Start()
    {
        started = true;
        HookAnyPress(SkUIInputManager.InstanceIfExists);
    }

    void OnEnable()
    {
        if (started)
            HookAnyPress(SkUIInputManager.InstanceIfExists);
        if (widthLayout != null)
            widthLayout.OnReshape += HandleLayoutReshape;
        if (sourceItem != null)
            sourceItem.OnTap += BeginEditing;
    }

    // Joins the manager's press-anywhere report once; nothing without a manager.
    void HookAnyPress(SkUIInputManager manager)
    {
        if (anyPressHooked || manager == null)
            return;
        manager.OnPressAnywhere += HandleAnyPress;
        anyPressHooked = true;
    }

    void OnDisable()
    {
        if (hasFocus)
            EndEditing();
        SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
        if (manager != null)
        {
            manager.OnPressAnywhere -= HandleAnyPress;
            if (keyListenerHooked)
                manager.OnInputPassDone -= ReadTypedKeys;
        }
        anyPressHooked = false;
        if (sourceItem != null)
            sourceItem.OnTap -= BeginEditing;
        keyListenerHooked = false;
        if (widthLayout != null)
            widthLayout.OnReshape -= HandleLayoutReshape;
    }

    /// Starts editing: hides the placeholder, reads typed characters at each input pass, shows the focused
    /// state and the caret and, on a device, opens the on-screen keyboard.
    public void BeginEditing()
    {
        if (content.Length == 0)
            HidePlaceholder();
        hasFocus = true;
        SkUIInputManager manager = SkUIInputManager.Instance;
        // A field started before any manager existed joins the press-anywhere report now.
        HookAnyPress(manager);
        if (!keyListenerHooked)
        {
            manager.OnInputPassDone += ReadTypedKeys;
            keyListenerHooked = true;
        }
        ShowState();
        PlaceCaret();
        ApplicationPlatform platform = Application.platform;
        if ((int)platform == 0 || (int)platform == 7)
            return;
        // A masked field's text is a secret: the keyboard hides it and learns nothing from it.
        TouchScreenKeyboard.hideInput = true;
        screenKeyboard = TouchScreenKeyboard.Open(content, TouchKeyboardLayout.Default, false, false, isMasked, false);
        StartCoroutine(KeyboardWatch());
    }

    /// A coroutine that mirrors the on-screen keyboard's text each frame until it is done or closed, then ends
    /// editing.
    public IEnumerator KeyboardWatch()
    {
        while (screenKeyboard != null && !screenKeyboard.done && screenKeyboard.active)
        {
            Content = screenKeyboard.text;
            yield return 0;
        }
        if (screenKeyboard != null)
            Content = screenKeyboard.text;
        if (hasFocus)
            EndEditing();
    }

    /// Ends editing: shows the placeholder for an empty text, stops reading typed characters, shows the idle
    /// state and closes the on-screen keyboard.
    public void EndEditing()
    {
        if (content.Length == 0)
            ShowPlaceholder();
        hasFocus = false;
        if (keyListenerHooked)
        {
            SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
            if (manager != null)
                manager.OnInputPassDone -= ReadTypedKeys;
            keyListenerHooked = false;
        }
        ShowState();
        if (screenKeyboard != null && !screenKeyboard.done)
            screenKeyboard.active = false;
        screenKeyboard = null;
    }

    void HandleAnyPress()
    {
        if (hasFocus && SkUIInputManager.Instance.PressedItem != sourceItem)
            EndEditing();
    }

    void ReadTypedKeys()
    {
        ApplyTypedKeys(Input.inputString);
    }

    /// One frame's typed characters: the delete character removes the last one, line breaks, tab
    /// and escape are dropped, anything else is appended.
    public void ApplyTypedKeys(string typed)
    {
        if (string.IsNullOrEmpty(typed))
            return;
        string text = content;
        bool changed = false;
        foreach (char c in typed)
        {
            if (c == DeleteCharacter)
            {
                if (text.Length > 0)
                {
                    text = text.Substring(0, text.Length - 1);
                    changed = true;
                }
            }
            else if (c != LineFeed && c != CarriageReturn && c != '\t' && c != (char)27)
            {
                text += c;
                changed = true;
            }
        }
        if (!changed)
            return;
        Content = text;
        if (OnEdited != null)
            OnEdited(this);
        GameObject target = MessageTarget;
        if (target != null && !string.IsNullOrEmpty(editedMessage))
            target.SendMessage(editedMessage, this, SendMessageOptions.RequireReceiver);
    }

    // The label's width in the world; nothing without a label or a renderer.
    float LabelWidth()
    {
        Renderer renderer = textLabel == null ? null : textLabel.GetComponent<Renderer>();
        return renderer == null ? 0f : 2f * renderer.bounds.extents.x;
    }

    void WriteLabel(string shown)
    {
        if (textLabel == null)
            return;
        textLabel.SetText(shown);
        textLabel.FlushPendingCommits();
    }

    /// Shows the text in the label (masked when isMasked), cut from the front until it fits the field's width,
    /// and the placeholder when nothing is left while idle.
    public void ShowText(string text)
    {
        string shown = text;
        if (isMasked)
        {
            char mask = string.IsNullOrEmpty(maskText) ? '*' : maskText[0];
            shown = new string(mask, text.Length);
        }
        WriteLabel(shown);
        while (shown.Length > 0 && LabelWidth() > fieldWidth)
        {
            shown = shown.Substring(1);
            WriteLabel(shown);
        }
        if (shown.Length == 0 && !keyListenerHooked)
            ShowPlaceholder();
        else
            HidePlaceholder();
    }

    /// The text the label shows now (masked and cut); empty without a label.
    public string ShownText
    {
        get { return textLabel == null ? "" : textLabel.GetText(); }
    }

    void PlaceCaret()
    {
        if (caret == null || textLabel == null)
            return;
        int column = textLabel.GetAnchor() % 3;
        float factor = column == 0 ? 2f : column == 2 ? -2f : 1f;
        float offset = column == 2 ? 0.012f : 0.002f;
        if (content.EndsWith(TrailingSpace))
            offset += SpaceAdvance() * textLabel.GetScale().x / 2f;
        Renderer renderer = textLabel.GetComponent<Renderer>();
        float extent = renderer == null ? 0f : renderer.bounds.extents.x;
        Vector3 position = caret.transform.localPosition;
        position.x = textLabel.transform.localPosition.x + (extent + offset) * factor;
        caret.transform.localPosition = position;
    }

    float SpaceAdvance()
    {
        SkBitmapFont font = textLabel.GetFont();
        if (font == null)
            return 0f;
        if (font.usesGlyphMap)
        {
            SkFontChar glyph;
            return font.glyphMap != null && font.glyphMap.TryGetValue(32, out glyph) ? glyph.advance : 0f;
        }
        return font.glyphs != null && font.glyphs.Length > 32 && font.glyphs[32] != null ? font.glyphs[32].advance : 0f;
    }

    void ShowState()
    {
        SkUIControl.SetObjectActiveIfPresent(idleStateObject, !hasFocus);
        SkUIControl.SetObjectActiveIfPresent(focusedStateObject, hasFocus);
        SkUIControl.SetObjectActiveIfPresent(caret, hasFocus);
    }

    void ShowPlaceholder()
    {
        if (placeholderShown)
            return;
        placeholderShown = true;
        if (placeholderLabel != null)
        {
            placeholderLabel.SetText(placeholderText);
            placeholderLabel.FlushPendingCommits();
            placeholderLabel.gameObject.SetActive(true);
        }
        if (textLabel != null)
            textLabel.gameObject.SetActive(false);
    }

    void HidePlaceholder()
    {
        if (!placeholderShown)
            return;
        placeholderShown = false;
        if (placeholderLabel != null)
            placeholderLabel.gameObject.SetActive(false);
        if (textLabel != null)
            textLabel.gameObject.SetActive(true);
    }

    void HandleLayoutReshape(Vector3 minDelta, Vector3 maxDelta)
    {
        fieldWidth += maxDelta.x - minDelta.x;
        string previous = content;
        content = "";
        Content = previous;
    }
}
