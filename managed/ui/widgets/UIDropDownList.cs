using System.Collections.Generic;
using QuarnEngine;

public delegate void ListSelectionHandler(string choice);

/// Where a drop-down list opens: above the control when it lies in the lower half of its event
/// camera's view (else below), or always above or below.
public enum DropDownPlacement
{
    ByScreenHalf = 0,
    Above = 1,
    Below = 2,
}

/// A clickable control offering a list of strings. A click builds the list next to the control (a
/// background sprite, one label per choice and a highlight behind the current one); the control's
/// label shows the chosen string. A change is announced through Current, the callback and a message.
public class UIDropDownList : MonoBehaviour
{
    public static UIDropDownList Current;

    public UISpriteAtlas listAtlas;
    public UITextFont listFont;
    public UITextLabel selectionLabel;
    public string backgroundSpriteName;
    public string highlightSpriteName;
    public List<string> choices = new List<string>();
    public GameObject selectionReceiver;
    public string selectionMessage = UIKitNames.ListSelectionMessage;
    public ListSelectionHandler selectionChanged;
    public string selectedChoice;
    public UIDrawPanel listPanel;
    public GameObject openList;
    public UIAtlasSprite listBackground;
    public UIAtlasSprite listHighlight;
    public UITextLabel highlightedLabel;
    public List<UITextLabel> choiceLabels = new List<UITextLabel>();
    public DropDownPlacement placement = DropDownPlacement.ByScreenHalf;
    public Vector2 listMargin = new Vector2(4f, 4f);
    public float textScale = 1f;
    public Color textColor = Color.white;
    public Color backgroundColor = Color.white;
    public Color highlightColor = new Color(0.5960785f, 1f, 0.2f, 1f);
    public bool animated = true;
    public bool localized;
    public float backgroundTopInset;

    const float EntrySeconds = 0.15f;
    const float HighlightSeconds = 0.1f;

    public bool IsOpen { get { return openList != null; } }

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

    public void OnClicked() { Open(); }

    public void OnSelectionChanged(bool selected)
    {
        if (!selected && IsOpen)
            Close();
    }

    public void OnLanguageChanged(UILanguageTable table)
    {
        if (localized && selectionLabel != null && table != null)
            selectionLabel.Text = table.Lookup(selectedChoice);
    }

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

    public void Choose(UITextLabel label, bool instant)
    {
        Highlight(label, instant);
        UIEventRelay relay = label != null ? label.GetComponent<UIEventRelay>() : null;
        Selection = relay != null ? relay.relayValue as string : null;
        foreach (UISoundAction sound in GetComponents<UISoundAction>())
            if (sound.trigger == UISoundTrigger.Click)
                UIKitHelpers.PlayEffect(sound.soundClip, sound.volume, 1f);
    }

    public void OnChoiceHover(GameObject go, bool over)
    {
        if (over)
            Highlight(go.GetComponent<UITextLabel>(), false);
    }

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
