using QuarnEngine;

/// Fills the widget beside it from the localization table under a key: a label's text (or the
/// placeholder of the input field it belongs to), or an atlas sprite's sprite name. Refreshes on
/// start, on every later enable and when the language changes.
public class UILocalizedText : MonoBehaviour
{
    /// The table key of the text; empty takes the label's own text as the key on the first refresh.
    public string key;
    /// The language last filled in, so a change to another one refreshes.
    public string language;
    bool started;

    void Start()
    {
        started = true;
        if (UILanguageTable.Instance != null)
            Refresh();
    }

    void OnEnable()
    {
        if (started && UILanguageTable.Instance != null)
            Refresh();
    }

    /// Refreshes when the table's language is not the one last filled in.
    public void OnLanguageChanged(UILanguageTable table)
    {
        if (language != table.CurrentLanguage)
            Refresh();
    }

    /// Fills the label's text (or its input field's placeholder) or the atlas sprite's name from the language table now, making the table when there is none.
    public void Refresh()
    {
        UILanguageTable table = UILanguageTable.Instance;
        UIWidget w = GetComponent<UIWidget>();
        UITextLabel label = w as UITextLabel;
        UIAtlasSprite sprite = w as UIAtlasSprite;
        if (string.IsNullOrEmpty(language) && string.IsNullOrEmpty(key) && label != null)
            key = label.Text;
        string value = string.IsNullOrEmpty(key) ? "" : table.Lookup(key);
        if (label != null)
        {
            UIInputField field = UIKitHelpers.FindInSelfOrAncestors<UIInputField>(label.gameObject);
            if (field != null && field.textLabel == label)
                field.PlaceholderText = value;
            else
                label.Text = value;
        }
        else if (sprite != null)
        {
            sprite.SetSpriteName(value);
            sprite.SnapToPixels();
        }
        language = table.CurrentLanguage;
    }
}
