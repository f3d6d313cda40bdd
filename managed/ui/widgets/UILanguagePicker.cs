using QuarnEngine;

/// Fills the drop-down list on its object with the languages of the localization table and
/// switches the language when one is picked.
public class UILanguagePicker : MonoBehaviour
{
    /// The drop-down list filled with the languages; Start sets it to the list on the object.
    public UIDropDownList languageList;

    void Start()
    {
        languageList = GetComponent<UIDropDownList>();
        if (languageList == null)
            return;
        FillFromTable();
        languageList.selectionReceiver = gameObject;
        languageList.selectionMessage = UIKitNames.LanguagePickedMessage;
    }

    /// Puts the language table's languages into the list as its choices and selects the current one; nothing without a list or a table.
    public void FillFromTable()
    {
        UILanguageTable table = UILanguageTable.Existing;
        if (languageList == null || table == null || table.languageAssets == null)
            return;
        languageList.choices.Clear();
        foreach (TextAsset asset in table.languageAssets)
            if (asset != null)
                languageList.choices.Add(asset.name);
        languageList.Selection = table.CurrentLanguage;
    }

    /// Switches the language table to the picked language (the list sends this).
    public void OnLanguagePicked(string language)
    {
        UILanguageTable table = UILanguageTable.Existing;
        if (table != null)
            table.CurrentLanguage = language;
    }
}
