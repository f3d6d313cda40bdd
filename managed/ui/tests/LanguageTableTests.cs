using System.Text;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class LanguageReceiver : MonoBehaviour
    {
        public int changes;
        public void OnLanguageChanged(UILanguageTable table) { ++changes; }
    }

    public class LanguageTableTests
    {
        internal static TextAsset Language(string name, string text)
        {
            TextAsset asset = Native.NewTextAsset(Encoding.UTF8.GetBytes(text));
            asset.name = name;
            return asset;
        }

        [Test]
        public void LanguagesLoadOnceSwitchAndAnUnknownOneCanBeLeftAgain()
        {
            PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
            GameObject root = new GameObject("root");
            root.AddComponent<UIScreenRoot>();
            LanguageReceiver receiver = new GameObject("label").AddComponent<LanguageReceiver>();
            receiver.transform.parent = root.transform;

            GameObject go = new GameObject("languages");
            go.SetActive(false);
            UILanguageTable table = go.AddComponent<UILanguageTable>();
            table.languageAssets = new TextAsset[] {
                null,
                Language("en", "hello = Hello\ntitle = Title\ntitle" + UIKitNames.PlatformKeySuffix + " = Title on the device\n"),
                Language("de", "hello = Hallo\n"),
            };
            table.startingLanguage = "en";
            go.SetActive(true);
            Check.Equal("en", table.CurrentLanguage, "the starting language loads on a first run");
            Check.Equal("en", PlayerPrefs.GetString(UIKitNames.LanguagePreferenceKey, ""), "and is stored");
            Check.Equal(1, receiver.changes, "and broadcast once");
            Check.True(UILanguageTable.Instance == table, "the instance");

            // (language asked for, hello looked up, the current language, broadcasts so far)
            object[][] steps =
            {
                new object[] { "en", "Hello", "en", 1 },
                new object[] { "de", "Hallo", "de", 2 },
                new object[] { "fr", "hello", null, 2 },
                new object[] { "de", "Hallo", "de", 3 },
            };
            foreach (object[] s in steps)
            {
                table.CurrentLanguage = (string)s[0];
                Check.Equal((string)s[1], UILanguageTable.LookupText("hello"), "after " + s[0]);
                Check.True(table.CurrentLanguage == (string)s[2], "current after " + s[0] + ": " + table.CurrentLanguage);
                Check.Equal((int)s[3], receiver.changes, "broadcasts after " + s[0]);
                if (s[2] == null)
                    Check.False(PlayerPrefs.HasKey(UIKitNames.LanguagePreferenceKey), "an unknown language drops the stored one");
            }
            table.CurrentLanguage = "en";
            Check.Equal("Title on the device", table.Lookup("title"), "the platform key first");
            Check.Equal("missing", table.Lookup("missing"), "a missing key answers itself");

            GameObject second = new GameObject("second");
            second.AddComponent<UILanguageTable>();
            Check.True(second == null, "a second table removes its own object");
            Check.True(UILanguageTable.Instance == table, "the first one stays");
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(root);

            // Asked for with none loaded: one is made, which tries the stored language.
            UILanguageTable made = UILanguageTable.Instance;
            Check.Equal(UIKitNames.LanguageObjectName, made.gameObject.name, "made on demand");
            Check.Equal("hello", made.Lookup("hello"), "no assets: keys answer themselves");
            Object.DestroyImmediate(made.gameObject);
            PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
        }

        [Test]
        public void LocalizedLabelsFollowTheLanguageAndFillAnInputFieldsPlaceholder()
        {
            PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
            GameObject go = new GameObject("languages");
            go.SetActive(false);
            UILanguageTable table = go.AddComponent<UILanguageTable>();
            table.languageAssets = new TextAsset[] { Language("en", "greeting = Hello\nname = Name\n"),
                                                     Language("de", "greeting = Hallo\nname = Name (de)\n") };
            table.startingLanguage = "en";
            go.SetActive(true);

            UITextFont font = TextFixtures.Font();
            UITextLabel label = TextFixtures.Label(font, "greeting");
            UILocalizedText bound = label.gameObject.AddComponent<UILocalizedText>();
            label.gameObject.SendMessage("Start");
            Check.Equal("greeting", bound.key, "an empty key takes the label's text");
            Check.Equal("Hello", label.Text, "filled");
            table.CurrentLanguage = "de";
            bound.OnLanguageChanged(table);
            Check.Equal("Hallo", label.Text, "en -> de");
            label.Text = "changed by hand";
            bound.OnLanguageChanged(table);
            Check.Equal("changed by hand", label.Text, "a change to the language already shown does nothing");

            UITextLabel fieldLabel = TextFixtures.Label(font, "");
            UIInputField field = fieldLabel.gameObject.AddComponent<UIInputField>();
            field.textLabel = fieldLabel;
            UILocalizedText placeholder = fieldLabel.gameObject.AddComponent<UILocalizedText>();
            placeholder.key = "name";
            placeholder.Refresh();
            Check.Equal("Name (de)", field.PlaceholderText, "a field's own label sets its placeholder");

            GameObject bare = new GameObject("bare");
            UILocalizedText none = bare.AddComponent<UILocalizedText>();
            none.Refresh();
            Check.Equal("de", none.language, "nothing to fill: only the language is noted");
            Object.DestroyImmediate(bare);
            TextFixtures.Clean(fieldLabel, null);
            TextFixtures.Clean(label, font);
            Object.DestroyImmediate(go);
            PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
        }
    }
}
