using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class UIListTests
    {
        static UIList<int> Of(params int[] values)
        {
            UIList<int> list = new UIList<int>();
            foreach (int v in values)
                list.Add(v);
            return list;
        }

        static string Text(UIList<int> list)
        {
            string s = "";
            for (int i = 0; i < list.count; ++i)
                s += (i > 0 ? "," : "") + list[i];
            return s;
        }

        [Test]
        public void GrowsByDoublingFrom32AndClearKeepsTheStorage()
        {
            UIList<int> list = new UIList<int>();
            Check.True(list.items == null, "a new list has no storage");
            int[] expected = { 32, 64, 128 };
            int[] at = { 1, 33, 65 };
            for (int i = 1, k = 0; i <= 65; ++i)
            {
                list.Add(i);
                if (k < at.Length && i == at[k])
                    Check.Equal(expected[k++], list.items.Length, "capacity after " + i + " elements");
            }
            int[] storage = list.items;
            list.Clear();
            list.Add(7);
            Check.True(storage == list.items, "Clear then Add reuses the storage");
            Check.Equal(1, list.count, "count restarts");
            Check.Equal(65, list[64], "a stale slot reads without error");
        }

        [Test]
        public void ToArrayReturnsTheShrunkStorageItself()
        {
            UIList<int> list = Of(1, 2, 3, 4, 5);
            int[] array = list.ToArray();
            Check.Equal(5, array.Length, "five elements");
            Check.True(array == list.items, "the result is the storage");
            list.Add(6);
            Check.Equal(32, list.items.Length, "the next growth is max(10, 32)");
            Check.True(array != list.items, "growing leaves the returned array alone");

            UIList<int> empty = new UIList<int>();
            empty.Add(1);
            empty.Clear();
            int[] none = empty.ToArray();
            Check.True(none != null && none.Length == 0, "an empty list gives an empty array");
            Check.True(empty.items == null, "and drops its storage");
            Check.True(new UIList<int>().ToArray().Length == 0, "a new list too");
            UIList<int> full = new UIList<int>();
            for (int i = 0; i < 32; ++i)
                full.Add(i);
            int[] storage = full.items;
            Check.True(full.ToArray() == storage, "a full list returns its storage unchanged");
        }

        [Test]
        public void InsertRemoveAndContains()
        {
            UIList<int> list = Of(1, 2, 3);
            list.Insert(0, 0);
            list.Insert(9, 4);
            list.Insert(4, 9);
            Check.Equal("0,1,2,3,9,4", Text(list), "insert at 0 moves all up; at or past count appends");
            list.Add(2);
            Check.True(list.Remove(2), "removes an element");
            Check.Equal("0,1,3,9,4,2", Text(list), "only the first occurrence goes");
            Check.False(list.Remove(42), "an absent element");
            list.RemoveAt(6);
            Check.Equal(6, list.count, "RemoveAt at count changes nothing");
            list.RemoveAt(0);
            Check.Equal("1,3,9,4,2", Text(list), "RemoveAt shifts down");
            Check.True(list.Contains(9) && !list.Contains(0), "Contains looks at the counted elements only");
            Check.False(new UIList<int>().Remove(1) || new UIList<int>().Contains(1), "no storage");
            Check.Throws<System.IndexOutOfRangeException>(() => { int x = new UIList<int>()[0]; }, "no storage to read");

            UIList<Vector3> points = new UIList<Vector3>();
            points.Add(Vector3.one);
            Check.True(points.Contains(new Vector3(1f, 1f, 1f)), "vectors compare by value");
        }

        [Test]
        public void AnIndexOutsideTheListLeavesItAsItWas()
        {
            // operation, index, the list after it, whether it throws; each starts from [1 2 3].
            object[][] cases =
            {
                new object[] { "RemoveAt", -1, "1,2,3", true },
                new object[] { "RemoveAt", -5, "1,2,3", true },
                new object[] { "RemoveAt", 3, "1,2,3", false },
                new object[] { "RemoveAt", 2, "1,2", false },
                new object[] { "Insert", -1, "1,2,3", true },
                new object[] { "Insert", -5, "1,2,3", true },
                new object[] { "Insert", 3, "1,2,3,9", false },
                new object[] { "Insert", 0, "9,1,2,3", false },
            };
            foreach (object[] c in cases)
            {
                UIList<int> list = Of(1, 2, 3);
                string op = (string)c[0];
                int index = (int)c[1];
                string label = op + "(" + index + ")";
                bool threw = false;
                try
                {
                    if (op == "RemoveAt")
                        list.RemoveAt(index);
                    else
                        list.Insert(index, 9);
                }
                catch (System.IndexOutOfRangeException)
                {
                    threw = true;
                }
                Check.Equal((bool)c[3], threw, label + " throws");
                Check.Equal((string)c[2], Text(list), label);
            }
            UIList<int> unstored = new UIList<int>();
            Check.Throws<System.IndexOutOfRangeException>(() => unstored.Insert(-1, 9), "a negative index on a new list");
            Check.True(unstored.items == null && unstored.count == 0, "which stays without storage");
        }

        [Test]
        public void SortIsStable()
        {
            UIList<int> list = Of(3, 1, 2);
            int calls = 0;
            list.Sort((a, b) => { ++calls; return a.CompareTo(b); });
            Check.Equal("1,2,3", Text(list), "ascending");
            Check.Equal(4, calls, "one pass with swaps and one without");

            UIList<KeyValuePair<int, string>> pairs = new UIList<KeyValuePair<int, string>>();
            pairs.Add(new KeyValuePair<int, string>(1, "a"));
            pairs.Add(new KeyValuePair<int, string>(0, "b"));
            pairs.Add(new KeyValuePair<int, string>(1, "c"));
            pairs.Add(new KeyValuePair<int, string>(0, "d"));
            pairs.Sort((a, b) => a.Key.CompareTo(b.Key));
            string order = "";
            for (int i = 0; i < pairs.count; ++i)
                order += pairs[i].Value;
            Check.Equal("bdac", order, "equal keys keep their order");
        }

        [Test]
        public void EnumerationSeesChanges()
        {
            IEnumerator<int> none = new UIList<int>().Enumerate();
            Check.False(none.MoveNext(), "no storage yields nothing");

            UIList<int> list = Of(1, 2);
            IEnumerator<int> e = list.Enumerate();
            string seen = "";
            while (e.MoveNext())
            {
                seen += e.Current;
                if (e.Current == 1)
                    list.Add(3);
            }
            Check.Equal("123", seen, "appended elements are visited");
            Check.False(e.MoveNext(), "the end stays");

            list = Of(1, 2, 3);
            e = list.Enumerate();
            e.MoveNext();
            list.RemoveAt(0);
            e.MoveNext();
            Check.Equal(3, e.Current, "removing at the current position skips the element moved into it");
            Check.Throws<System.NotSupportedException>(() => e.Reset(), "no restart");
        }
    }
}
