using QuarnEngine;

/// A text input field whose text lives in the preferences under prefsKey (nothing is stored for an
/// empty key): read back on wake-up, written on every change, on submit and when the application
/// quits. A password field is never stored, and an entry left under its key is deleted.
public class UISavedInputField : UIInputField
{
    /// The preferences key the text is stored under; empty stores nothing.
    public string prefsKey = "";

    void Awake()
    {
        submitHandler = Store;
        if (string.IsNullOrEmpty(prefsKey))
            return;
        if (hideCharacters)
            Store(null);
        else if (PlayerPrefs.HasKey(prefsKey))
            Value = PlayerPrefs.GetString(prefsKey, "");
    }

    /// The field's text; setting it also stores it under prefsKey (a password field deletes the key instead).
    public override string Value
    {
        get { return base.Value; }
        set
        {
            base.Value = value;
            Store(value);
        }
    }

    void Store(string text)
    {
        if (string.IsNullOrEmpty(prefsKey))
            return;
        if (hideCharacters)
        {
            if (PlayerPrefs.HasKey(prefsKey))
                PlayerPrefs.DeleteKey(prefsKey);
            return;
        }
        PlayerPrefs.SetString(prefsKey, text ?? "");
    }

    void OnApplicationQuit()
    {
        Store(Value);
    }
}
