using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class LayoutTests
    {
        static GameObject Child(GameObject parent, string name)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            go.transform.localPosition = new Vector3(7f, 7f, 3f);
            return go;
        }

        static string At(Transform t)
        {
            Vector3 p = t.localPosition;
            return "(" + p.x + ", " + p.y + ")";
        }

        static string Places(GameObject parent)
        {
            List<string> all = new List<string>();
            for (int i = 0; i < parent.transform.childCount; ++i)
                all.Add(parent.transform.GetChild(i).name + At(parent.transform.GetChild(i)));
            return string.Join(" ", all.ToArray());
        }

        [Test]
        public void AGridFillsAcrossOrDownAndWraps()
        {
            GameObject go = new GameObject("grid");
            try
            {
                for (int i = 0; i < 5; ++i)
                    Child(go, "c" + i);
                UIGridLayout grid = go.AddComponent<UIGridLayout>();
                grid.maxPerLine = 2;
                grid.cellWidth = 100f;
                grid.cellHeight = 50f;
                grid.Reposition();
                Check.Equal("c0(7, 7)", Places(go).Substring(0, 8), "before start nothing moves");
                Check.True(grid.repositionRequested, "the request is kept");
                grid.Start();
                Check.Equal("c0(0, 0) c1(100, 0) c2(0, -50) c3(100, -50) c4(0, -100)", Places(go), "across first");
                Check.Equal(3f, go.transform.GetChild(4).localPosition.z, "the depth is kept");

                grid.fillOrder = GridFillOrder.DownFirst;
                grid.Reposition();
                Check.Equal("c0(0, 0) c1(0, -50) c2(100, 0) c3(100, -50) c4(200, 0)", Places(go), "down first");

                grid.fillOrder = GridFillOrder.AcrossFirst;
                int[] noWrap = { 0, -3 };
                foreach (int m in noWrap)
                {
                    grid.maxPerLine = m;
                    grid.Reposition();
                    Check.Equal("(400, 0)", At(go.transform.GetChild(4)), "maxPerLine " + m + ": one line");
                }

                // An inactive child keeps its place and takes no cell, unless inactive ones count.
                grid.maxPerLine = 0;
                Transform second = go.transform.GetChild(1);
                second.localPosition = new Vector3(-1f, -1f, 0f);
                second.gameObject.SetActive(false);
                grid.repositionRequested = true;
                grid.Update();
                Check.False(grid.repositionRequested, "the request is used up");
                Check.Equal("c0(0, 0) c1(-1, -1) c2(100, 0) c3(200, 0) c4(300, 0)", Places(go), "skipping the inactive child");
                grid.skipInactive = false;
                grid.Reposition();
                Check.Equal("(100, 0)", At(second), "counted when inactive ones take cells");

                // By name, in name order.
                go.transform.GetChild(0).name = "b";
                go.transform.GetChild(1).name = "a";
                go.transform.GetChild(2).name = "c";
                go.transform.GetChild(3).gameObject.SetActive(false);
                go.transform.GetChild(4).gameObject.SetActive(false);
                grid.skipInactive = true;
                grid.sortByName = true;
                second.gameObject.SetActive(true);
                grid.Reposition();
                Check.Equal("b(100, 0) a(0, 0) c(200, 0) c3(300, 0) c4(400, 0)", Places(go), "sorted by name: a, b, c");
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }

        // A child holding one widget of w x 10 whose box runs from the child's origin to the right
        // and down.
        static GameObject Cell(GameObject table, string name, float w)
        {
            GameObject go = Child(table, name);
            go.transform.localPosition = Vector3.zero;
            UITestQuad q = UIFixtures.Widget<UITestQuad>(go, name + " quad", UIFixtures.Material("ui"), 0);
            q.Pivot = UIPivot.TopLeft;
            q.transform.localPosition = Vector3.zero;
            q.transform.localScale = new Vector3(w, 10f, 1f);
            return go;
        }

        static string LeftEdges(UITableLayout table)
        {
            List<string> edges = new List<string>();
            for (int i = 0; i < table.transform.childCount; ++i)
            {
                Transform t = table.transform.GetChild(i);
                edges.Add(t.name + " " + t.localPosition.x + "," + t.localPosition.y);
            }
            return string.Join(" ", edges.ToArray());
        }

        [Test]
        public void ATableLinesCellsUpByTheirWidgetBoxes()
        {
            GameObject root = new GameObject("table root");
            try
            {
                GameObject go = Child(root, "table");
                go.transform.localPosition = Vector3.zero;
                Cell(go, "b", 10f);
                Cell(go, "a", 20f);
                Cell(go, "c", 30f);
                UITableLayout table = go.AddComponent<UITableLayout>();
                int laidOut = 0;
                table.repositionedHandler = () => ++laidOut;
                table.Start();
                Check.Equal("b 0,0 a 10,0 c 30,0", LeftEdges(table), "one row: left edges 0, 10, 30");
                Check.Equal(1, laidOut, "the handler ran after the layout");

                table.cellPadding = new Vector2(2f, 0f);
                table.Reposition();
                Check.Equal("b 2,0 a 16,0 c 40,0", LeftEdges(table), "padding (2, 0): 2, 16, 40");

                table.cellPadding = Vector2.zero;
                table.sortByName = true;
                table.Reposition();
                Check.Equal("b 20,0 a 0,0 c 30,0", LeftEdges(table), "by name: a, b, c");

                // An inactive child takes no cell and stays; counted, it takes one.
                table.sortByName = false;
                Transform a = go.transform.GetChild(1);
                a.localPosition = new Vector3(-5f, -5f, 0f);
                a.gameObject.SetActive(false);
                table.Reposition();
                Check.Equal("b 0,0 a -5,-5 c 10,0", LeftEdges(table), "skipping the inactive child");
                // Counted, it takes a cell; its widget is off, so the cell is an empty box at its
                // origin, centred on the row's height.
                table.skipInactive = false;
                table.Reposition();
                Check.Equal("b 0,0 a 10,-5 c 10,0", LeftEdges(table), "inactive ones take cells");

                // Two columns: the column widths run over all rows, rows step by their heights.
                table.skipInactive = true;
                a.gameObject.SetActive(true);
                Cell(go, "d", 5f);
                Cell(go, "e", 8f);
                table.columnCount = 2;
                table.Reposition();
                Check.Equal("b 0,0 a 30,0 c 0,-10 d 30,-10 e 0,-20", LeftEdges(table), "rows of 2, 2 and 1");
                table.fillDirection = UITableLayout.FillDirection.Upward;
                table.Reposition();
                Check.Equal("b 0,10 a 30,10 c 0,20 d 30,20 e 0,30", LeftEdges(table), "upward: rows stand on 0, 10, 20");
            }
            finally
            {
                Object.DestroyImmediate(root);
            }
        }

        [Test]
        public void ATableKeptInsideItsPanelMovesBackIntoTheClip()
        {
            GameObject root = new GameObject("clipped table root");
            try
            {
                UIDrawPanel panel = root.AddComponent<UIDrawPanel>();
                panel.ClipMode = UIClipMode.Masked;
                panel.ClipRegion = new Vector4(0f, 0f, 100f, 100f);
                GameObject go = Child(root, "table");
                go.transform.localPosition = new Vector3(30f, 0f, 0f);
                Cell(go, "a", 20f);
                Cell(go, "b", 20f);
                UITableLayout table = go.AddComponent<UITableLayout>();
                table.keepInsidePanel = true;
                table.Start();
                // The 40-wide table from x 30 would end at 70, past the clip's 50: moved back 20.
                Check.Equal(10f, go.transform.localPosition.x, "kept inside at once");
            }
            finally
            {
                Object.DestroyImmediate(root);
            }
        }

        [Test]
        public void ATableRequestedBeforeStartLaysOutAtStartAndOnceMore()
        {
            GameObject go = new GameObject("table");
            try
            {
                Cell(go, "x", 10f);
                Cell(go, "y", 10f);
                UITableLayout table = go.AddComponent<UITableLayout>();
                int laidOut = 0;
                table.repositionedHandler = () => ++laidOut;
                table.Reposition();
                Check.Equal(0, laidOut, "nothing before start");
                Check.Equal("x 0,0 y 0,0", LeftEdges(table), "nothing moved");
                table.Start();
                Check.Equal(1, laidOut, "start lays out");
                Check.Equal("x 0,0 y 10,0", LeftEdges(table), "laid out");
                Check.True(table.repositionRequested, "the early request is still set");
                table.LateUpdate();
                Check.Equal(2, laidOut, "the first late update lays out once more");
                table.LateUpdate();
                Check.Equal(2, laidOut, "and no more");
                Check.True(UITableLayout.CompareByName(go.transform.GetChild(0), go.transform.GetChild(1)) < 0, "x before y");
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }
    }
}
