using System.Collections.Generic;
using QuarnEngine;

/// Called with a drop-down list's new choice when it changes.
public delegate void ListSelectionHandler(string choice);

/// Where a drop-down list opens: above the control when it lies in the lower half of its event
/// camera's view (else below), or always above or below.
public enum DropDownPlacement
{
    /// Above when the control lies in the lower half of its event camera's view, else below.
    ByScreenHalf = 0,
    /// Always above the control.
    Above = 1,
    /// Always below the control.
    Below = 2,
}

/// A clickable control offering a list of strings. A click builds the list next to the control (a
/// background sprite, one label per choice and a highlight behind the current one); the control's
/// label shows the chosen string. A change is announced through Current, the callback and a message.
public class UIDropDownList : MonoBehaviour
{
    /// The list whose choice is being announced, for the callback and the receivers of the message; null otherwise.
    public static UIDropDownList Current;

    /// The atlas of the background and highlight sprites; without it a click opens nothing.
    public UISpriteAtlas listAtlas;
    /// The font of the choices' labels; without it a click opens nothing.
    public UITextFont listFont;
    /// The control's label that shows the choice; without it each choice is announced but none kept.
    public UITextLabel selectionLabel;
    /// The atlas sprite behind the open list.
    public string backgroundSpriteName;
    /// The atlas sprite behind the highlighted choice; without it the list does not open and a warning is logged.
    public string highlightSpriteName;
    /// The strings offered, in order; an empty list opens nothing.
    public List<string> choices = new List<string>();
    /// The object that gets selectionMessage with the new choice; null sends none.
    public GameObject selectionReceiver;
    /// The message sent to selectionReceiver with the new choice ("OnListSelection").
    public string selectionMessage = UIKitNames.ListSelectionMessage;
    /// Called with the new choice on every change, before the message.
    public ListSelectionHandler selectionChanged;
    /// The choice shown on the control (Selection); with a label, Start announces it, or the first choice when empty.
    public string selectedChoice;
    /// The panel the open list is drawn in; null is found (or made) above the control on the first open.
    public UIDrawPanel listPanel;
    /// The object holding the open list's widgets; null while the list is closed.
    public GameObject openList;
    /// The background sprite of the open list; null while closed.
    public UIAtlasSprite listBackground;
    /// The highlight sprite of the open list; null while closed.
    public UIAtlasSprite listHighlight;
    /// The choice's label the highlight last moved to.
    public UITextLabel highlightedLabel;
    /// The labels of the open list's choices, in order; empty while closed.
    public List<UITextLabel> choiceLabels = new List<UITextLabel>();
    /// Where the list opens (by the screen half by default).
    public DropDownPlacement placement = DropDownPlacement.ByScreenHalf;
    /// The space round and between the choices, in the list's local units (4 4 by default).
    public Vector2 listMargin = new Vector2(4f, 4f);
    /// The size of the choices' text as a factor on the font's own size (1 by default).
    public float textScale = 1f;
    /// The colour of the choices' text (white by default).
    public Color textColor = Color.white;
    /// The colour of the background sprite (white by default).
    public Color backgroundColor = Color.white;
    /// The colour of the highlight sprite (a light green by default).
    public Color highlightColor = new Color(0.5960785f, 1f, 0.2f, 1f);
    /// Whether the list fades and slides in and out and the highlight glides (on by default).
    public bool animated = true;
    /// Whether the choices are shown through the language table, keyed by their strings.
    public bool localized;
    /// The background sprite's top border as last opened, in the list's local units.
    public float backgroundTopInset;

    const float EntrySeconds = 0.15f;
    const float HighlightSeconds = 0.1f;

    /// Whether the list is open.
    public bool IsOpen { get { return openList != null; } }

    /// The choice shown; setting another shows it on the label (through the language table when localized) and announces it through Current, the callback and the message.
    public string Selection
    {
        get { return selectedChoice; }
        set
        {
            if (string.Equals(value, selectedChoice))
                return;
            selectedChoice = value;
            if (selectionLabel != null)
                selectionLabel.Text = localized ? UILanguageTable.LookupText(value) : value;
            Current = this;
            if (selectionChanged != null)
                selectionChanged(selectedChoice);
            if (selectionReceiver != null && !string.IsNullOrEmpty(selectionMessage) && Application.isPlaying)
                selectionReceiver.SendMessage(selectionMessage, selectedChoice, SendMessageOptions.DontRequireReceiver);
            Current = null;
            // A list without a label announces each choice but keeps none.
            if (selectionLabel == null)
                selectedChoice = null;
        }
    }

    /// The list handles the arrow keys itself while the focus navigation beside it is off.
    public bool OwnKeyHandling
    {
        get
        {
            UIFocusNavigation nav = GetComponent<UIFocusNavigation>();
            return nav == null || !nav.enabled;
        }
        set
        {
            UIFocusNavigation nav = GetComponent<UIFocusNavigation>();
            if (nav != null)
                nav.enabled = !value;
        }
    }

    float FontHeight { get { return listFont.FontSize * listFont.PixelScale * textScale; } }

    void Start()
    {
        if (selectionLabel == null)
            return;
        if (string.IsNullOrEmpty(selectedChoice))
        {
            if (choices.Count > 0)
                Selection = choices[0];
        }
        else
        {
            string s = selectedChoice;
            selectedChoice = null;
            Selection = s;
        }
    }

    /// Opens the list, or closes it when it is open.
    public void OnClicked() { Open(); }

    /// Closes the open list when the control loses the selection.
    public void OnSelectionChanged(bool selected)
    {
        if (!selected && IsOpen)
            Close();
    }

    /// Shows the choice in the new language when the list is localized.
    public void OnLanguageChanged(UILanguageTable table)
    {
        if (localized && selectionLabel != null && table != null)
            selectionLabel.Text = table.Lookup(selectedChoice);
    }

    /// Chooses the previous or next choice with the up and down arrows, and closes the list with escape, while the list handles keys itself.
    public void OnKeyPressed(KeyCode key)
    {
        if (!enabled || !gameObject.activeInHierarchy || !OwnKeyHandling)
            return;
        int i = highlightedLabel != null ? choiceLabels.IndexOf(highlightedLabel) : -1;
        if (key == KeyCode.UpArrow)
        {
            if (i > 0)
                Choose(choiceLabels[i - 1], false);
        }
        else if (key == KeyCode.DownArrow)
        {
            if (i + 1 < choiceLabels.Count)
                Choose(choiceLabels[i + 1], false);
        }
        else if (key == KeyCode.Escape)
            Close();
    }

    /// Builds the list next to the control: the background, one label per choice and the highlight behind the current one, fading and sliding in when animated; when it is open, or there is nothing to show, it closes it instead.
    public void Open()
    {
        if (openList != null || listAtlas == null || listFont == null || choices == null || choices.Count == 0)
        {
            if (IsOpen)
                Close();
            return;
        }
        choiceLabels.Clear();
        OwnKeyHandling = true;
        Transform own = transform;
        if (listPanel == null)
            listPanel = UIDrawPanel.ForTransform(own, true);
        Bounds b = UIKitMath.GetWidgetBoundsIn(own.parent, own);

        openList = new GameObject(UIKitNames.DropDownListObjectName);
        openList.layer = gameObject.layer;
        Transform lt = openList.transform;
        lt.parent = own.parent;
        lt.localPosition = b.min;
        lt.localRotation = Quaternion.identity;
        lt.localScale = Vector3.one;

        listBackground = CreateSprite(backgroundSpriteName, backgroundColor);
        listBackground.Depth = UIKitHelpers.NextFreeDepth(listPanel != null ? listPanel.gameObject : null);
        Vector4 inset = listBackground.EdgeInsets();
        backgroundTopInset = inset.y;
        listBackground.transform.localPosition = new Vector3(0f, inset.y, 0f);

        listHighlight = CreateSprite(highlightSpriteName, highlightColor);
        UISpriteRecord r = listHighlight.GetSpriteRecord();
        if (r == null)
        {
            // Without its highlight the list cannot be laid out: drop the part already made.
            Debug.LogWarning(UIKitNames.MissingHighlightWarning + highlightSpriteName, this);
            UIKitHelpers.DestroySafely(openList);
            openList = null;
            listBackground = null;
            listHighlight = null;
            OwnKeyHandling = false;
            return;
        }
        float hlx = r.innerArea.x - r.outerArea.x, hly = r.innerArea.y - r.outerArea.y;
        float h = FontHeight;
        float left = inset.x + listMargin.x;
        float x = 0f, y = -listMargin.y;
        UILanguageTable table = localized ? UILanguageTable.Existing : null;
        for (int i = 0; i < choices.Count; ++i)
        {
            string s = choices[i];
            UITextLabel label = UIKitHelpers.CreateWidget<UITextLabel>(openList);
            label.Pivot = UIPivot.TopLeft;
            label.Font = listFont;
            label.Text = table != null ? table.Lookup(s) : s;
            label.Color = textColor;
            Transform t = label.transform;
            t.localPosition = new Vector3(left, y, -0.01f);
            label.SnapToPixels();
            if (textScale != 1f)
                t.localScale = t.localScale * textScale;
            y -= h + listMargin.y;
            x = Mathf.Max(x, label.LocalExtent().x * h);
            UIEventRelay relay = UIEventRelay.ForObject(label.gameObject);
            relay.HoverChanged += OnChoiceHover;
            relay.PressChanged += OnChoicePress;
            relay.relayValue = s;
            if (s == selectedChoice)
                Highlight(label, true);
            choiceLabels.Add(label);
        }
        x = Mathf.Max(x, b.size.x - left * 2f);
        for (int i = 0; i < choiceLabels.Count; ++i)
        {
            UITextLabel label = choiceLabels[i];
            BoxCollider box = UIKitHelpers.FitTriggerCollider(label.gameObject);
            box.center = new Vector3(x * 0.5f / h, -0.5f, box.center.z);
            box.size = new Vector3(x / h, (h + listMargin.y) / h, 1f);
        }
        x += left * 2f;
        y -= inset.y;
        listBackground.transform.localScale = new Vector3(x, inset.y - y, 1f);
        listHighlight.transform.localScale = new Vector3(x - left * 2f + hlx * 2f, h + hly * 2f, 1f);

        bool above = placement == DropDownPlacement.Above;
        if (placement == DropDownPlacement.ByScreenHalf)
        {
            UICamera ec = UICamera.EventCameraForLayer(gameObject.layer);
            if (ec != null && ec.CameraComponent != null)
                above = ec.CameraComponent.WorldToViewportPoint(own.position).y < 0.5f;
        }
        if (animated)
        {
            float bottom = y + h;
            AnimateEntry(listHighlight, above, bottom);
            for (int i = 0; i < choiceLabels.Count; ++i)
                AnimateEntry(choiceLabels[i], above, bottom);
            FadeIn(listBackground);
            GrowIn(listBackground, above, bottom);
        }
        if (above)
            lt.localPosition = new Vector3(b.min.x, b.max.y - y - inset.y, b.min.z);
    }

    UIAtlasSprite CreateSprite(string spriteName, Color colour)
    {
        UIAtlasSprite sprite = UIKitHelpers.CreateWidget<UIAtlasSprite>(openList);
        sprite.SpriteAtlas = listAtlas;
        sprite.SetSpriteName(spriteName);
        sprite.Pivot = UIPivot.TopLeft;
        sprite.Color = colour;
        return sprite;
    }

    /// Takes the open list away, fading it out first when animated.
    public void Close()
    {
        choiceLabels.Clear();
        OwnKeyHandling = false;
        if (openList != null)
        {
            if (animated)
            {
                foreach (UIWidget w in openList.GetComponentsInChildren<UIWidget>())
                {
                    Color c = w.Color;
                    c.a = 0f;
                    UIColorTween.StartOn(w.gameObject, EntrySeconds, c).easing = UITweener.EasingMode.Decelerate;
                }
                foreach (Collider c in openList.GetComponentsInChildren<Collider>())
                    c.enabled = false;
                UpdateManager.DestroyLater(openList, EntrySeconds);
            }
            else
                UIKitHelpers.DestroySafely(openList);
        }
        listBackground = null;
        listHighlight = null;
        openList = null;
    }

    /// Moves the highlight behind a choice's label, at once or gliding; not while that label is still sliding in.
    public void Highlight(UITextLabel label, bool instant)
    {
        if (listHighlight == null || label == null)
            return;
        UIPositionTween sliding = label.GetComponent<UIPositionTween>();
        if (sliding != null && sliding.enabled)
            return;
        highlightedLabel = label;
        UISpriteRecord r = listHighlight.GetSpriteRecord();
        if (r == null)
            return;
        Vector3 target = label.transform.localPosition
                       + new Vector3(-(r.innerArea.x - r.outerArea.x), r.innerArea.y - r.outerArea.y, 0f);
        if (instant || !animated)
            listHighlight.transform.localPosition = target;
        else
            UIPositionTween.StartOn(listHighlight.gameObject, HighlightSeconds, target).easing = UITweener.EasingMode.Decelerate;
    }

    /// Highlights a choice's label, makes its string the choice and plays the control's click sounds.
    public void Choose(UITextLabel label, bool instant)
    {
        Highlight(label, instant);
        UIEventRelay relay = label != null ? label.GetComponent<UIEventRelay>() : null;
        Selection = relay != null ? relay.relayValue as string : null;
        foreach (UISoundAction sound in GetComponents<UISoundAction>())
            if (sound.trigger == UISoundTrigger.Click)
                UIKitHelpers.PlayEffect(sound.soundClip, sound.volume, 1f);
    }

    /// Highlights a choice when the pointer comes over it.
    public void OnChoiceHover(GameObject go, bool over)
    {
        if (over)
            Highlight(go.GetComponent<UITextLabel>(), false);
    }

    /// Chooses a choice when it is pressed.
    public void OnChoicePress(GameObject go, bool pressed)
    {
        if (pressed)
            Choose(go.GetComponent<UITextLabel>(), true);
    }

    void FadeIn(UIWidget w)
    {
        Color c = w.Color;
        w.Color = new Color(c.r, c.g, c.b, 0f);
        UIColorTween.StartOn(w.gameObject, EntrySeconds, c).easing = UITweener.EasingMode.Decelerate;
    }

    void SlideIn(UIWidget w, bool above, float bottom)
    {
        Transform t = w.transform;
        Vector3 target = t.localPosition;
        t.localPosition = new Vector3(target.x, above ? bottom : 0f, target.z);
        UIPositionTween.StartOn(w.gameObject, EntrySeconds, target).easing = UITweener.EasingMode.Decelerate;
    }

    void AnimateEntry(UIWidget w, bool above, float bottom)
    {
        FadeIn(w);
        SlideIn(w, above, bottom);
    }

    void GrowIn(UIWidget w, bool above, float bottom)
    {
        float m = listFont.FontSize * textScale + backgroundTopInset * 2f;
        Transform t = w.transform;
        Vector3 s = t.localScale;
        t.localScale = new Vector3(s.x, m, s.z);
        UIScaleTween.StartOn(w.gameObject, EntrySeconds, s).easing = UITweener.EasingMode.Decelerate;
        if (above)
        {
            Vector3 p = t.localPosition;
            t.localPosition = new Vector3(p.x, p.y - s.y + m, p.z);
            UIPositionTween.StartOn(w.gameObject, EntrySeconds, p).easing = UITweener.EasingMode.Decelerate;
        }
    }
}
