using QuarnEngine;

/// Keeps a user's choice in the preferences across runs: the selection of the drop-down list on the
/// same object, else the state of its tick box (1 or 0), else the name of the checked tick box of
/// the group below the object. Single controls are saved at every change, a group when this is
/// disabled; every kind is restored when this is enabled.
public class UISavedChoice : MonoBehaviour
{
    /// The preferences key the choice is stored under; empty uses a key made from the object's name (StorageKey).
    public string storageKey;
    /// The drop-down list on the object, found at wake-up; its selection is saved at every change.
    public UIDropDownList watchedList;
    /// The tick box on the object, found at wake-up; its state is saved at every change (and restored when there is no list).
    public UITickBox watchedTickBox;

    /// The preferences key in use: storageKey, or when that is empty a fixed prefix followed by the object's name.
    public string StorageKey
    {
        get { return string.IsNullOrEmpty(storageKey) ? UIKitNames.SavedChoiceKeyPrefix + gameObject.name : storageKey; }
    }

    void Awake() { Hook(); }
    void OnDestroy() { Unhook(); }
    void OnEnable() { Restore(); }
    void OnDisable() { SaveGroup(); }

    /// Finds the list and the tick box on the object and saves their changes from now on.
    public void Hook()
    {
        watchedList = GetComponent<UIDropDownList>();
        watchedTickBox = GetComponent<UITickBox>();
        if (watchedList != null)
            watchedList.selectionChanged += SaveSelection;
        if (watchedTickBox != null)
            watchedTickBox.stateChangedHandler += SaveState;
    }

    /// Stops saving the list's and the tick box's changes.
    public void Unhook()
    {
        if (watchedList != null)
            watchedList.selectionChanged -= SaveSelection;
        if (watchedTickBox != null)
            watchedTickBox.stateChangedHandler -= SaveState;
    }

    /// Sets the list's selection, the tick box's state (checked when none was saved) or which box of the group is checked from the preferences.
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

    /// Saves the name of the checked tick box of the group below the object; nothing with a list or a tick box of its own, or when none is checked.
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

    /// Stores a text as the choice.
    public void SaveSelection(string choice) { PlayerPrefs.SetString(StorageKey, choice); }

    /// Stores a tick box's state as 1 or 0.
    public void SaveState(bool state) { PlayerPrefs.SetInt(StorageKey, state ? 1 : 0); }
}
