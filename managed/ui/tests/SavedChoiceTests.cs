using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class SavedChoiceTests
    {
        [Test]
        public void ASavedTickBoxStartsCheckedAndSameNamedObjectsShareItsEntry()
        {
            string key = UIKitNames.SavedChoiceKeyPrefix + "saved box";
            PlayerPrefs.DeleteKey(key);
            GameObject first = new GameObject("saved box");
            UITickBox box = first.AddComponent<UITickBox>();
            box.startsChecked = false;
            UISavedChoice saved = first.AddComponent<UISavedChoice>();
            Check.Equal(key, saved.StorageKey, "no key of its own: the prefix and the object's name");
            first.SendMessage("Start");
            Check.True(box.IsChecked, "never saved: checked");
            Check.Equal(1, PlayerPrefs.GetInt(key, -1), "the announced start state is stored");
            box.OnClicked();
            Check.Equal(0, PlayerPrefs.GetInt(key, -1), "every change is stored");

            GameObject second = new GameObject("saved box");
            UITickBox twin = second.AddComponent<UITickBox>();
            second.AddComponent<UISavedChoice>();
            second.SendMessage("Start");
            Check.False(twin.IsChecked, "a same-named object reads the same entry");
            Object.DestroyImmediate(first);
            twin.OnClicked();
            Check.Equal(1, PlayerPrefs.GetInt(key, -1), "the destroyed one no longer listens, the twin still stores");
            Object.DestroyImmediate(second);

            GameObject own = new GameObject("saved box");
            own.AddComponent<UITickBox>();
            UISavedChoice keyed = own.AddComponent<UISavedChoice>();
            keyed.storageKey = "own key";
            Check.Equal("own key", keyed.StorageKey, "a key of its own wins");
            Object.DestroyImmediate(own);
            PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void AGroupRestoresTheStoredNameAndSavesTheCheckedOneWhenDisabled()
        {
            string key = UIKitNames.SavedChoiceKeyPrefix + "saved group";
            // (stored name, checked states of a b c after restoring)
            object[][] cases =
            {
                new object[] { "b", "FTF" },
                new object[] { "nothing like it", "FFF" },
            };
            foreach (object[] c in cases)
            {
                PlayerPrefs.SetString(key, (string)c[0]);
                GameObject root = new GameObject("saved group");
                root.SetActive(false);
                List<UITickBox> boxes = new List<UITickBox>();
                foreach (string n in new[] { "a", "b", "c" })
                {
                    GameObject go = new GameObject(n);
                    go.transform.parent = root.transform;
                    UITickBox b = go.AddComponent<UITickBox>();
                    b.radioGroupRoot = root.transform;
                    boxes.Add(b);
                }
                root.AddComponent<UISavedChoice>();
                root.SetActive(true);
                string states = "";
                foreach (UITickBox b in boxes)
                    states += b.IsChecked ? "T" : "F";
                Check.Equal((string)c[1], states, "restored from " + c[0]);

                foreach (UITickBox b in boxes)
                    b.gameObject.SendMessage("Start");
                boxes[2].OnClicked();
                root.SetActive(false);
                Check.Equal("c", PlayerPrefs.GetString(key, ""), "disabling stores the checked box's name");
                Object.DestroyImmediate(root);
            }
            PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void ADropDownListRestoresAStoredChoiceAndStoresEachChange()
        {
            string key = "saved list test";
            PlayerPrefs.DeleteKey(key);
            List<string> heard = new List<string>();
            for (int run = 0; run < 2; ++run)
            {
                GameObject go = new GameObject("saved list");
                go.SetActive(false);
                UIDropDownList list = go.AddComponent<UIDropDownList>();
                list.choices.AddRange(new[] { "A", "B" });
                list.selectedChoice = "A";
                list.selectionLabel = new GameObject("saved list label").AddComponent<UITextLabel>();
                list.selectionChanged = s => heard.Add(s);
                go.AddComponent<UISavedChoice>().storageKey = key;
                go.SetActive(true);
                if (run == 0)
                {
                    Check.Equal(0, heard.Count, "nothing stored: the list keeps its own selection");
                    Check.Equal("A", list.Selection, "its own");
                    list.Selection = "B";
                    Check.Equal("B", PlayerPrefs.GetString(key, ""), "a change is stored");
                }
                else
                {
                    Check.Equal("B", list.Selection, "the stored choice comes back");
                }
                heard.Clear();
                Object.DestroyImmediate(list.selectionLabel.gameObject);
                Object.DestroyImmediate(go);
            }
            PlayerPrefs.DeleteKey(key);
        }

        [Test]
        public void TheLanguagePickerListsTheLanguagesAndSwitchesToThePickedOne()
        {
            PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
            GameObject languages = new GameObject("picker languages");
            languages.SetActive(false);
            UILanguageTable table = languages.AddComponent<UILanguageTable>();
            table.languageAssets = new TextAsset[] {
                null, LanguageTableTests.Language("en", "hello = Hello\n"), LanguageTableTests.Language("de", "hello = Hallo\n") };
            table.startingLanguage = "en";
            languages.SetActive(true);

            GameObject go = new GameObject("picker");
            UIDropDownList list = go.AddComponent<UIDropDownList>();
            list.selectionLabel = new GameObject("picked").AddComponent<UITextLabel>();
            UILanguagePicker picker = go.AddComponent<UILanguagePicker>();
            go.SendMessage("Start");
            Check.Equal("en|de", string.Join("|", list.choices.ToArray()), "the languages that exist, in order");
            Check.Equal("en", list.Selection, "the loaded one selected");
            Check.True(list.selectionReceiver == go, "the list tells the picker");
            list.Selection = "de";
            Check.Equal("de", table.CurrentLanguage, "a choice in the list switches the language");
            Check.Equal("Hallo", UILanguageTable.LookupText("hello"), "and the table follows");
            picker.OnLanguagePicked("en");
            Check.Equal("en", table.CurrentLanguage, "picking by the message switches back");

            Object.DestroyImmediate(list.selectionLabel.gameObject);
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(languages);
            PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
        }
    }
}
