using System.Collections;
using QuarnEngine;

public delegate void SkUITextInputEvent(SkUITextInput field);

/// A single-line text field drawn with labels. A tap on its item starts editing: the field shows
/// its focused state and a caret, reads the frame's typed characters on each input pass and, on
/// the device, opens the on-screen keyboard and mirrors its text. A press anywhere else ends
/// editing. The text is limited in length, may be masked, is cut from the front to fit the field's
/// width, and a placeholder shows while the field is empty and idle.
public class SkUITextInput : MonoBehaviour
{
    public const string DefaultMask = "*";
    const char DeleteCharacter = '\b';
    const char LineFeed = '\n';
    const char CarriageReturn = '\r';
    const string TrailingSpace = " ";

    public SkUIItem sourceItem;
    public SkLabelMesh textLabel;
    public SkLabelMesh placeholderLabel;
    public GameObject idleStateObject;
    public GameObject focusedStateObject;
    public GameObject caret;
    public string placeholderText;
    public string maskText = DefaultMask;
    public SkUILayoutRect widthLayout;
    public TouchScreenKeyboard screenKeyboard;
    public SkUITextInputEvent OnEdited;
    public string editedMessage = "";
    public string content = "";
    public float fieldWidth = 1f;
    public int maxLength = 30;
    public bool isMasked;
    public bool hasFocus;
    public bool started;
    public bool anyPressHooked;
    public bool keyListenerHooked;
    public bool placeholderShown;

    /// Writing fits and shows the text; it raises neither `OnEdited` nor the message.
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

    public bool HasFocus
    {
        get { return hasFocus; }
    }

    public void Focus()
    {
        if (!hasFocus)
            BeginEditing();
    }

    public GameObject MessageTarget
    {
        get { return sourceItem == null ? null : sourceItem.messageTarget; }
        set
        {
            if (sourceItem != null && sourceItem.messageTarget != value)
                sourceItem.messageTarget = value;
        }
    }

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
        SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
        if (manager != null)
            manager.OnPressAnywhere += HandleAnyPress;
        anyPressHooked = true;
    }

    void OnEnable()
    {
        SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
        if (started && !anyPressHooked && manager != null)
            manager.OnPressAnywhere += HandleAnyPress;
        if (widthLayout != null)
            widthLayout.OnReshape += HandleLayoutReshape;
        if (sourceItem != null)
            sourceItem.OnTap += BeginEditing;
    }

    void OnDisable()
    {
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

    public void BeginEditing()
    {
        if (content.Length == 0)
            HidePlaceholder();
        hasFocus = true;
        if (!keyListenerHooked)
        {
            SkUIInputManager.Instance.OnInputPassDone += ReadTypedKeys;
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
