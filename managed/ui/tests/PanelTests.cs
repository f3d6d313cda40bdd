using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class PanelTests
    {
        [Test]
        public void TwoQuadsOfOneMaterialShareOneBatchInDepthOrder()
        {
            GameObject root = new GameObject("root");
            Material m = UIFixtures.Material("ui");
            UITestQuad a = UIFixtures.Widget<UITestQuad>(root, "a", m, 1);
            UITestQuad b = UIFixtures.Widget<UITestQuad>(root, "b", m, 0);
            b.GetCachedTransform().localPosition = new Vector3(300f, 0f, 0f);
            UIDrawPanel panel = root.GetComponent<UIDrawPanel>();
            Check.True(panel != null, "a panel was made on the top ancestor");
            Check.True(a.Panel == panel && b.Panel == panel, "both widgets joined it");
            panel.LateUpdate();

            Check.Equal(1, panel.LiveBatches.count, "one batch");
            UIMeshBatch batch = panel.BatchFor(m, false);
            Mesh mesh = batch.ShownMesh;
            Check.Equal(8, mesh.vertexCount, "8 vertices");
            Check.Equal("0,1,2,2,3,0,4,5,6,6,7,4", UIFixtures.Join(mesh.triangles), "two triangles per quad");
            Check.Equal(4, batch.TriangleCount, "triangle count");
            Check.True(mesh.vertices[0].x > 200f, "b (depth 0) comes first");

            b.Depth = 5;
            panel.LateUpdate();
            Check.True(batch.ShownMesh.vertices[0].x < 100f, "raising b's depth draws it after a");
            Check.Equal(0f, batch.ShownMesh.vertices[0].z, "flat in panel space");

            // A centred 100 px quad spans -50..50 around its position.
            Vector3[] v = batch.ShownMesh.vertices;
            Check.Bits(new Vector3(50f, 50f, 0f), v[0], "a's top-right corner");
            Check.Bits(new Vector3(-50f, -50f, 0f), v[2], "a's bottom-left corner");

            GameObject batchObject = batch.gameObject;
            Object.DestroyImmediate(a.gameObject);
            panel.LateUpdate();
            Check.True(panel.BatchFor(m, false) != null, "one widget still draws");
            Object.DestroyImmediate(b.gameObject);
            panel.LateUpdate();
            Check.True(panel.BatchFor(m, false) == null, "the last widget's removal drops the batch");
            Native.RunDelayedCalls();
            Check.True(batchObject == null, "and destroys its object");
            Object.DestroyImmediate(root);
        }

        [Test]
        public void ALabelsParentStaysTrackedWhenTheLabelGoes()
        {
            GameObject root = new GameObject("root");
            Material m = UIFixtures.Material("ui");
            UITestQuad button = UIFixtures.Widget<UITestQuad>(root, "button", m, 0);
            UITestQuad label = UIFixtures.Widget<UITestQuad>(button.gameObject, "label", m, 1);
            UIDrawPanel panel = root.GetComponent<UIDrawPanel>();
            panel.LateUpdate();
            Check.Equal(8, panel.BatchFor(m, false).ShownMesh.vertexCount, "button and label");
            label.enabled = false;
            panel.LateUpdate();
            Check.True(panel.Tracks(button.GetCachedTransform()), "the button's record stays");
            Check.Equal(4, panel.BatchFor(m, false).ShownMesh.vertexCount, "the button still draws");
            Object.DestroyImmediate(root);
        }

        [Test]
        public void OneMaterialPastTheMeshLimitSplitsIntoBatches()
        {
            GameObject root = new GameObject("root");
            Material m = UIFixtures.Material("many");
            // 16,250 quads: exactly 65,000 vertices.
            for (int i = 0; i < 16250; ++i)
                UIFixtures.Widget<UITestQuad>(root, "q", m, 0);
            UIDrawPanel panel = root.GetComponent<UIDrawPanel>();
            CapturedLog log = CapturedLog.Of(() => panel.LateUpdate());
            Check.Equal(0, log.Texts.Length, "nothing logged");
            UIMeshBatch first = panel.BatchFor(m, false);
            Check.Equal(2, panel.LiveBatches.count, "two batches");
            int total = 0;
            for (int i = 0; i < panel.LiveBatches.count; ++i)
            {
                int n = panel.LiveBatches[i].ShownMesh.vertexCount;
                Check.True(n > 0 && n < UIMeshBatch.VertexLimit && n % 4 == 0, "whole quads below the limit: " + n);
                total += n;
            }
            Check.Equal(65000, total, "every vertex drawn");
            Check.True(first == panel.LiveBatches[0], "the first batch stays first");
            Object.DestroyImmediate(root);
            Native.RunDelayedCalls();
        }

        [Test]
        public void WidgetBasics()
        {
            GameObject root = new GameObject("root");
            Material m = UIFixtures.Material("ui");
            UITestQuad w = UIFixtures.Widget<UITestQuad>(root, "w", m, 0);
            w.Pivot = UIPivot.TopLeft;
            Check.True(w.GetPivotOffset() == Vector2.zero, "top-left offset");
            w.Pivot = UIPivot.BottomRight;
            Check.True(w.GetPivotOffset() == new Vector2(-1f, 1f), "bottom-right offset");

            Transform t = w.GetCachedTransform();
            t.localScale = new Vector3(100f, 50f, 1f);
            w.Pivot = UIPivot.TopLeft;
            t.localPosition = Vector3.zero;
            Vector3 corner = UIKitMath.GetWidgetWorldCorners(w)[0];
            w.Pivot = UIPivot.Center;
            Check.Bits(corner, UIKitMath.GetWidgetWorldCorners(w)[0], "the first corner stays put");
            Check.True(t.localPosition == new Vector3(50f, -25f, 0f), "whole-number position " + t.localPosition);

            t.localScale = new Vector3(31f, 20f, 1f);
            t.localPosition = new Vector3(10.3f, 4.6f, 0.4f);
            w.SnapToPixels();
            Check.True(t.localScale == new Vector3(31f, 20f, 1f), "scale snapped");
            Check.True(t.localPosition == new Vector3(10.5f, 5f, 0f), "odd centred width on a half pixel: " + t.localPosition);

            Bounds b = UIKitMath.GetWidgetLocalBounds(t);
            Check.True(b.size == new Vector3(1f, 1f, 0f) && b.center == Vector3.zero, "local bounds in local units");
            Bounds none = UIKitMath.GetWidgetWorldBounds(root.transform);
            Check.True(none.size != Vector3.zero, "the root's bounds hold the widget");

            Check.Equal(0, UIWidget.CompareByDepth(w, w), "equal depths");
            Object.DestroyImmediate(root);
        }
    }

    public class BatchTests
    {
        [Test]
        public void UploadBuildsQuadsAndRejectsOtherCounts()
        {
            GameObject go = new GameObject("batch");
            UIMeshBatch batch = go.AddComponent<UIMeshBatch>();
            batch.SharedMaterial = UIFixtures.Material("b");
            UIList<Vector2> uv;
            UIList<Color32> c;
            UIList<Vector3> p = UIFixtures.Quads(4, out uv, out c);
            batch.Upload(p, null, null, uv, c);
            Check.Equal("0,1,2,2,3,0", UIFixtures.Join(batch.ShownMesh.triangles), "one quad");
            Mesh firstMesh = batch.ShownMesh;
            Check.True(firstMesh.name.StartsWith(UIKitNames.MeshNamePrefixB), "the first upload builds mesh B");
            p = UIFixtures.Quads(4, out uv, out c);
            batch.Upload(p, null, null, uv, c);
            Check.True(batch.ShownMesh != firstMesh && batch.ShownMesh.name.StartsWith(UIKitNames.MeshNamePrefixA), "then mesh A");
            p = UIFixtures.Quads(4, out uv, out c);
            batch.Upload(p, null, null, uv, c);
            Check.True(batch.ShownMesh == firstMesh, "then B again");
            Check.Equal(2, batch.TriangleCount, "half the vertex count");

            p = UIFixtures.Quads(6, out uv, out c);
            UIList<Vector3> six = p;
            UIList<Vector2> sixUv = uv;
            UIList<Color32> sixC = c;
            CapturedLog log = CapturedLog.Of(() => batch.Upload(six, null, null, sixUv, sixC));
            Check.Equal(1, log.Count(UIKitNames.BadQuadBufferMessage + 6), "6 vertices are no quads");
            Check.Equal(0, batch.ShownMesh.vertexCount, "and leave no mesh shown");

            Check.True(UIMeshBatch.ClipSharpness(new Vector4(0f, 0f, 100f, 50f), new Vector2(0f, 10f)) == new Vector2(1000f, 5f), "feather sharpness");
            Object.DestroyImmediate(go);
        }

        [Test]
        public void AllWhiteQuadsUploadWithoutColours()
        {
            GameObject go = new GameObject("batch");
            UIMeshBatch batch = go.AddComponent<UIMeshBatch>();
            batch.SharedMaterial = UIFixtures.Material("b");
            Color32[] kept = { new Color32(255, 255, 255, 128), new Color32(255, 0, 255, 255) };
            foreach (Color32 other in kept)
            {
                UIList<Vector2> uv;
                UIList<Color32> c;
                UIList<Vector3> p = UIFixtures.Quads(8, out uv, out c);
                batch.Upload(p, null, null, uv, c);
                Check.Equal(0, batch.ShownMesh.colors32.Length, "all white: no colour channel");
                p = UIFixtures.Quads(8, out uv, out c);
                c.items[5] = other;
                batch.Upload(p, null, null, uv, c);
                Color32[] colours = batch.ShownMesh.colors32;
                Check.Equal(8, colours.Length, "one vertex " + other + ": the batch keeps its colours");
                Check.True(colours[5].r == other.r && colours[5].g == other.g && colours[5].a == other.a && colours[4].a == 255 && colours[4].g == 255,
                           "as written");
            }
            Object.DestroyImmediate(go);
        }
    }
}
