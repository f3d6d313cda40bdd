using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class ListSelectionReceiver : MonoBehaviour
    {
        public List<string> heard = new List<string>();
        public UIDropDownList expected;

        public void OnListSelection(string choice)
        {
            heard.Add("message " + choice + (UIDropDownList.Current == expected ? "" : " (not current)"));
        }
    }

    public class DropDownTests
    {
        // A panel root holding a 48 x 24 control (pivot top-left) at local (x, y), with a list of
        // plain background and highlight sprites (no insets) and the 20-pixel test font.
        sealed class Rig
        {
            public GameObject root;
            public UIDropDownList list;
            public UITextFont font;
            public UISpriteAtlas atlas;
            public ListSelectionReceiver receiver;
            GameObject labelRoot;
            public List<string> heard = new List<string>();

            public Rig(float x, float y, bool withLabel, params string[] choices)
            {
                Material m = UIFixtures.Material("list");
                atlas = new GameObject("list atlas").AddComponent<UISpriteAtlas>();
                atlas.AtlasMaterial = m;
                foreach (string n in new[] { "bg", "hl" })
                {
                    UISpriteRecord r = new UISpriteRecord();
                    r.recordName = n;
                    r.outerArea = new Rect(0f, 0f, 4f, 4f);
                    r.innerArea = new Rect(0f, 0f, 4f, 4f);
                    atlas.SpriteRecords.Add(r);
                }
                font = TextFixtures.Font();
                root = new GameObject("list root");
                root.AddComponent<UIDrawPanel>();
                UITestQuad control = UIFixtures.Widget<UITestQuad>(root, "control", m, 0);
                control.Pivot = UIPivot.TopLeft;
                control.transform.localScale = new Vector3(48f, 24f, 1f);
                control.transform.localPosition = new Vector3(x, y, 0f);
                list = control.gameObject.AddComponent<UIDropDownList>();
                list.listAtlas = atlas;
                list.listFont = font;
                list.backgroundSpriteName = "bg";
                list.highlightSpriteName = "hl";
                list.animated = false;
                list.placement = DropDownPlacement.Below;
                list.choices.AddRange(choices);
                if (withLabel)
                {
                    list.selectionLabel = TextFixtures.Label(font, "");
                    labelRoot = list.selectionLabel.GetCachedTransform().root.gameObject;
                }
                receiver = new GameObject("receiver").AddComponent<ListSelectionReceiver>();
                receiver.expected = list;
                receiver.heard = heard;
                list.selectionReceiver = receiver.gameObject;
                UIDropDownList l = list;
                list.selectionChanged = s => heard.Add("callback " + s + (UIDropDownList.Current == l ? "" : " (not current)"));
            }

            public string Heard()
            {
                string s = string.Join("|", heard.ToArray());
                heard.Clear();
                return s;
            }

            public void Clean()
            {
                // A closed list leaves its parent at once and is destroyed at the end of the frame,
                // which a test does not reach.
                for (GameObject left = GameObject.Find(UIKitNames.DropDownListObjectName); left != null;
                     left = GameObject.Find(UIKitNames.DropDownListObjectName))
                    Object.DestroyImmediate(left);
                Object.DestroyImmediate(root);
                if (labelRoot != null)
                    Object.DestroyImmediate(labelRoot);
                Object.DestroyImmediate(receiver.gameObject);
                Object.DestroyImmediate(atlas.gameObject);
                Object.DestroyImmediate(font.gameObject);
            }
        }

        [Test]
        public void FiveChoicesStackUnderTheControlWithTheSelectionHighlighted()
        {
            Rig rig = new Rig(-24f, 56f, true, "A", "B", "AB", "BA", "AA");
            rig.list.selectedChoice = "B";
            rig.list.gameObject.SendMessage("Start");
            Check.Equal("callback B|message B", rig.Heard(), "start announces the stored selection, callback first");
            Check.True(UIDropDownList.Current == null, "Current only while announcing");
            Check.Equal("B", rig.list.selectionLabel.Text, "the label shows it");

            rig.list.OnClicked();
            Check.True(rig.list.IsOpen, "a click opens the list");
            Check.True(rig.list.openList.transform.parent == rig.root.transform, "beside the control");
            Check.Equal(new Vector3(-24f, 32f, 0f), rig.list.openList.transform.localPosition, "below the control's box");
            List<UITextLabel> labels = rig.list.choiceLabels;
            Check.Equal(5, labels.Count, "one label per choice");
            float[] tops = { -4f, -28f, -52f, -76f, -100f };
            for (int i = 0; i < 5; ++i)
            {
                Vector3 p = labels[i].transform.localPosition;
                Check.Equal(tops[i], p.y, "label " + i + " top");
                Check.Equal(4f, p.x, "label " + i + " left");
                Check.Equal(rig.list.choices[i], labels[i].Text, "label " + i + " text");
                BoxCollider box = labels[i].GetComponent<BoxCollider>();
                Check.True(box != null, "label " + i + " takes the pointer");
            }
            Vector3 bg = rig.list.listBackground.transform.localScale;
            Check.Equal(124f, bg.y, "the background is 124 high");
            Check.Equal(48f, bg.x, "and as wide as the control");
            Check.True(rig.list.highlightedLabel == labels[1], "the selected choice is highlighted");
            Check.Equal(labels[1].transform.localPosition, rig.list.listHighlight.transform.localPosition, "under it");
            Check.Equal(new Vector3(40f, 20f, 1f), rig.list.listHighlight.transform.localScale, "a row high, inside the margins");

            rig.list.OnClicked();
            Check.False(rig.list.IsOpen, "a second click closes it");
            Check.Equal("", rig.Heard(), "opening and closing announce nothing");
            rig.Clean();
        }

        [Test]
        public void ByScreenHalfOpensAboveAControlInTheLowerHalf()
        {
            UIEventScene scene = new UIEventScene("list eye", 0f, -1);
            // (root height in the view, where the list's object lies)
            object[][] cases =
            {
                new object[] { -0.5f, 24f + 124f, "lower half: above, its bottom at the control's top" },
                new object[] { 0.5f, 0f, "upper half: below" },
            };
            try
            {
            foreach (object[] c in cases)
            {
                Rig rig = new Rig(0f, 24f, true, "A", "B", "AB", "BA", "AA");
                float unit = 1f / 256f;
                rig.root.transform.localScale = new Vector3(unit, unit, unit);
                rig.root.transform.position = new Vector3(0f, (float)c[0], 0f);
                rig.list.placement = DropDownPlacement.ByScreenHalf;
                rig.list.OnClicked();
                Check.Equal((float)c[1], rig.list.openList.transform.localPosition.y, (string)c[2]);
                rig.Clean();
            }
            }
            finally
            {
                scene.Dispose();
            }
        }

        [Test]
        public void SelectionAnnouncesOnceAndAListWithoutLabelKeepsNothing()
        {
            Rig rig = new Rig(0f, 0f, true, "A", "B");
            rig.list.Selection = "A";
            rig.list.Selection = "A";
            Check.Equal("callback A|message A", rig.Heard(), "the same selection twice announces once");
            Check.Equal("A", rig.list.Selection, "and is kept");
            rig.Clean();

            Rig bare = new Rig(0f, 0f, false, "A", "B");
            bare.list.gameObject.SendMessage("Start");
            Check.Equal("", bare.Heard(), "without a label start announces nothing");
            bare.list.Selection = "B";
            bare.list.Selection = "B";
            Check.Equal("callback B|message B|callback B|message B", bare.Heard(), "without a label every choice announces");
            Check.True(bare.list.Selection == null, "and none is kept");
            bare.Clean();
        }

        [Test]
        public void KeysMoveTheChoiceWithinTheListAndEscapeCloses()
        {
            Rig rig = new Rig(0f, 0f, true, "A", "B", "AB");
            UIFocusNavigation nav = rig.list.gameObject.AddComponent<UIFocusNavigation>();
            rig.list.gameObject.SendMessage("Start");
            rig.Heard();
            rig.list.OnKeyPressed(KeyCode.DownArrow);
            Check.Equal("", rig.Heard(), "keys do nothing while the focus navigation has them");
            rig.list.OnClicked();
            Check.False(nav.enabled, "an open list takes the keys from the focus navigation");
            // (key, heard, highlighted index after it)
            object[][] keys =
            {
                new object[] { KeyCode.UpArrow, "", 0 },
                new object[] { KeyCode.DownArrow, "callback B|message B", 1 },
                new object[] { KeyCode.DownArrow, "callback AB|message AB", 2 },
                new object[] { KeyCode.DownArrow, "", 2 },
                new object[] { KeyCode.A, "", 2 },
            };
            foreach (object[] k in keys)
            {
                rig.list.OnKeyPressed((KeyCode)k[0]);
                Check.Equal((string)k[1], rig.Heard(), "after " + k[0]);
                Check.Equal((int)k[2], rig.list.choiceLabels.IndexOf(rig.list.highlightedLabel), "highlight after " + k[0]);
            }
            Check.Equal("AB", rig.list.selectionLabel.Text, "the label follows");
            rig.list.OnKeyPressed(KeyCode.Escape);
            Check.False(rig.list.IsOpen, "escape closes");
            Check.True(nav.enabled, "and gives the keys back");
            rig.Clean();
        }

        [Test]
        public void PressingAChoiceSelectsItAndLosingTheSelectionCloses()
        {
            Rig rig = new Rig(0f, 0f, true, "A", "B", "AB");
            rig.list.gameObject.SendMessage("Start");
            rig.Heard();
            rig.list.OnClicked();
            rig.list.choiceLabels[2].gameObject.SendMessage(UIKitNames.PressMessage, true);
            Check.Equal("callback AB|message AB", rig.Heard(), "a press on a choice chooses it");
            Check.True(rig.list.highlightedLabel == rig.list.choiceLabels[2], "and highlights it");
            rig.list.OnSelectionChanged(true);
            Check.True(rig.list.IsOpen, "gaining the selection keeps it open");
            rig.list.OnSelectionChanged(false);
            Check.False(rig.list.IsOpen, "losing it closes");
            rig.Clean();
        }

        [Test]
        public void AMissingHighlightSpriteLeavesNoHalfBuiltList()
        {
            Rig rig = new Rig(0f, 0f, true, "A");
            rig.list.highlightSpriteName = "missing";
            int children = rig.root.transform.childCount;
            CapturedLog log = CapturedLog.Of(() => rig.list.OnClicked());
            Check.Equal(1, log.Count(UIKitNames.MissingHighlightWarning + "missing"), "warned: " + string.Join("|", log.Texts));
            Check.False(rig.list.IsOpen, "no list is open");
            Check.True(rig.list.listBackground == null && rig.list.listHighlight == null, "nothing of it is kept");
            Check.True(rig.root.transform.childCount == children, "its objects are gone");
            rig.Clean();
        }

        [Test]
        public void ALocalizedListShowsTheTablesTextsAndKeepsTheKeyAsItsSelection()
        {
            PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
            GameObject languages = new GameObject("list languages");
            languages.SetActive(false);
            UILanguageTable table = languages.AddComponent<UILanguageTable>();
            table.languageAssets = new TextAsset[] {
                LanguageTableTests.Language("en", "A = Ah\nB = Be\n"), LanguageTableTests.Language("de", "A = Aa\nB = Bee\n") };
            table.startingLanguage = "en";
            languages.SetActive(true);
            Rig rig = new Rig(0f, 0f, true, "A", "B");
            try
            {
                rig.list.localized = true;
                rig.list.Selection = "B";
                Check.Equal("Be", rig.list.selectionLabel.Text, "the label shows the looked-up text");
                Check.Equal("callback B|message B", rig.Heard(), "the key is announced");
                rig.list.OnClicked();
                Check.Equal("Ah|Be", rig.list.choiceLabels[0].Text + "|" + rig.list.choiceLabels[1].Text, "choices looked up");
                rig.list.choiceLabels[0].gameObject.SendMessage(UIKitNames.PressMessage, true);
                Check.Equal("A", rig.list.Selection, "a pressed choice selects its key");
                table.CurrentLanguage = "de";
                rig.list.OnLanguageChanged(table);
                Check.Equal("Aa", rig.list.selectionLabel.Text, "a language change relabels the selection");
            }
            finally
            {
                rig.Clean();
                Object.DestroyImmediate(languages);
                PlayerPrefs.DeleteKey(UIKitNames.LanguagePreferenceKey);
            }
        }
    }
}
