using QuarnEngine;

/// Keeps a user's choice in the preferences across runs: the selection of the drop-down list on the
/// same object, else the state of its tick box (1 or 0), else the name of the checked tick box of
/// the group below the object. Single controls are saved at every change, a group when this is
/// disabled; every kind is restored when this is enabled.
public class UISavedChoice : MonoBehaviour
{
    public string storageKey;
    public UIDropDownList watchedList;
    public UITickBox watchedTickBox;

    public string StorageKey
    {
        get { return string.IsNullOrEmpty(storageKey) ? UIKitNames.SavedChoiceKeyPrefix + gameObject.name : storageKey; }
    }

    void Awake() { Hook(); }
    void OnDestroy() { Unhook(); }
    void OnEnable() { Restore(); }
    void OnDisable() { SaveGroup(); }

    public void Hook()
    {
        watchedList = GetComponent<UIDropDownList>();
        watchedTickBox = GetComponent<UITickBox>();
        if (watchedList != null)
            watchedList.selectionChanged += SaveSelection;
        if (watchedTickBox != null)
            watchedTickBox.stateChangedHandler += SaveState;
    }

    public void Unhook()
    {
        if (watchedList != null)
            watchedList.selectionChanged -= SaveSelection;
        if (watchedTickBox != null)
            watchedTickBox.stateChangedHandler -= SaveState;
    }

    public void Restore()
    {
        string key = StorageKey;
        if (watchedList != null)
        {
            string s = PlayerPrefs.GetString(key, "");
            if (!string.IsNullOrEmpty(s))
                watchedList.Selection = s;
            return;
        }
        if (watchedTickBox != null)
        {
            // A box that was never saved starts checked.
            watchedTickBox.IsChecked = PlayerPrefs.GetInt(key, 1) != 0;
            return;
        }
        string name = PlayerPrefs.GetString(key, "");
        foreach (UITickBox box in GetComponentsInChildren<UITickBox>(true))
            box.IsChecked = box.gameObject.name == name;
    }

    public void SaveGroup()
    {
        if (watchedList != null || watchedTickBox != null)
            return;
        foreach (UITickBox box in GetComponentsInChildren<UITickBox>(true))
            if (box.IsChecked)
            {
                SaveSelection(box.gameObject.name);
                return;
            }
    }

    public void SaveSelection(string choice) { PlayerPrefs.SetString(StorageKey, choice); }

    public void SaveState(bool state) { PlayerPrefs.SetInt(StorageKey, state ? 1 : 0); }
}
