using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    // Records the list's reports as "<chosen index>:<open>".
    public class DropDownLog : MonoBehaviour
    {
        public List<string> received = new List<string>();

        void Chosen(SkUIDropDownList list)
        {
            received.Add(list.ChosenIndex + ":" + (list.IsOpen ? "open" : "closed"));
        }

        public string Take()
        {
            string text = string.Join(",", received.ToArray());
            received.Clear();
            return text;
        }
    }

    public class DropDownTests
    {
        static SkUIDropDownList List(DropDownLog log, string[] entries, int initialIndex)
        {
            GameObject owner = new GameObject("dropdown");
            owner.SetActive(false);
            SkUIDropDownList list = owner.AddComponent<SkUIDropDownList>();
            list.openButton = owner.AddComponent<SkUIItem>();
            list.openButton.messageTarget = log.gameObject;
            list.selectionChangedMessage = "Chosen";
            list.initialEntries = entries;
            list.initialIndex = initialIndex;
            GameObject template = new GameObject("template");
            template.transform.parent = owner.transform;
            template.transform.localPosition = new Vector3(0.5f, 7f, 0.25f);
            SkUIItem item = template.AddComponent<SkUIItem>();
            list.itemTemplate = template.AddComponent<SkUIDropDownItem>();
            list.itemTemplate.sourceItem = item;
            list.itemTemplate.itemHeight = 2f;
            template.AddComponent<SkUIUpDownHoverButton>().sourceItem = item;
            list.headerHeight = 1f;
            owner.SetActive(true);
            return list;
        }

        static string Shown(SkUIDropDownList list)
        {
            string text = "";
            foreach (SkUIDropDownItem entry in list.itemObjects)
                text += !entry.gameObject.activeSelf ? "-" : entry.highlightButton.IsHighlighted ? "H" : "o";
            return text;
        }

        [Test]
        public void TheSelectionIsRepairedAndReportedOnEveryWrite()
        {
            DropDownLog log = new GameObject("log").AddComponent<DropDownLog>();
            SkUIDropDownList list = List(log, new[] { "a", "b", "c" }, 5);
            Check.Equal("0:closed", log.Take(), "index 5 of three is repaired to 0, one report");
            Check.Equal("a", list.ChosenText, "entry 0");
            int[][] writes = { new[] { 0, 0 }, new[] { -3, 0 }, new[] { 99, 2 } };
            foreach (int[] write in writes)
            {
                list.ChosenIndex = write[0];
                Check.Equal(write[1], list.ChosenIndex, "writing " + write[0]);
            }
            Check.Equal("0:closed,0:closed,2:closed", log.Take(), "every write reports, the current index too");

            Check.Equal("---", Shown(list), "closed at start");
            Check.Equal(SkUIDropDownList.EntryObjectName, list.itemObjects[1].gameObject.name, "clones are named");
            Check.Near(-3f, list.itemObjects[1].transform.localPosition.y, 1e-6f, "without layouts: below the header by steps");
            Check.Near(0.5f, list.itemObjects[1].transform.localPosition.x, 1e-6f, "x stays the template's");
            Check.Equal(1, list.itemObjects[1].EntryIndex, "entries know their index");
            Check.True(list.itemObjects[1].sourceItem == list.itemObjects[1].GetComponent<SkUIItem>(), "each entry taps through its own item");
            list.openButton.SimulateTap();
            Check.Equal("ooH", Shown(list), "open, the selection highlighted");
            list.itemObjects[0].highlightButton.IsHighlighted = true;
            Check.Equal("Hoo", Shown(list), "one highlighted entry at a time");
            list.itemObjects[1].sourceItem.SimulateTap();
            Check.Equal("1:closed", log.Take(), "choosing closes before the report");
            Check.Equal("---", Shown(list), "closed");
            Object.DestroyImmediate(list.gameObject);
            Object.DestroyImmediate(log.gameObject);
        }

        [Test]
        public void RebuildingHidesTheSurplusAndReusesIt()
        {
            DropDownLog log = new GameObject("log").AddComponent<DropDownLog>();
            SkUIDropDownList list = List(log, new[] { "a", "b", "c" }, 0);
            list.Open();
            SkUIDropDownItem third = list.itemObjects[2];
            list.Entries = new List<string> { "x" };
            list.RebuildItems();
            Check.Equal("o--", Shown(list).Replace("H", "o"), "a shorter list deactivates the surplus, keeping it");
            list.Entries = new List<string> { "1", "2", "3", "4" };
            list.RebuildItems();
            Check.Equal(4, list.itemObjects.Count, "one more entry object");
            Check.True(third == list.itemObjects[2], "the old ones reused first");
            Check.Equal(3, list.itemObjects[3].EntryIndex, "the new one placed last");

            list.Close();
            list.Entries = new List<string>();
            list.RebuildItems();
            Check.Equal("", list.ChosenText, "no entries: the empty text");
            list.Open();
            Check.Equal("----", Shown(list), "opening shows nothing");
            Object.DestroyImmediate(list.gameObject);
            Object.DestroyImmediate(log.gameObject);
        }
    }
}
