using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class GaugeAndQuadTests
    {
        static void Near(Vector3 want, Vector3 got, string what)
        {
            Check.True((want - got).magnitude < 1e-5f, what + ": want " + want + ", got " + got);
        }

        static SkUIAnchoredQuad Quad(int anchor, Vector2 size)
        {
            GameObject owner = new GameObject("quad");
            owner.SetActive(false);
            SkUIAnchoredQuad quad = owner.AddComponent<SkUIAnchoredQuad>();
            quad.anchor = anchor;
            quad.size = size;
            owner.SetActive(true);
            return quad;
        }

        [Test]
        public void AnAnchoredQuadSitsByItsAnchorAndKeepsItWhenReshaped()
        {
            SkUIAnchoredQuad quad = Quad(4, new Vector2(2f, 1f));
            Vector3[] v = quad.MeshFilterComponent.sharedMesh.vertices;
            Near(new Vector3(-1f, -0.5f, -1f), v[0], "lower left");
            Near(new Vector3(1f, -0.5f, -1f), v[1], "lower right");
            Near(new Vector3(-1f, 0.5f, -1f), v[2], "upper left");
            Near(new Vector3(1f, 0.5f, -1f), v[3], "upper right");
            Near(Vector3.zero, quad.MeshFilterComponent.sharedMesh.bounds.center, "bounds at z 0");
            BoxCollider box = quad.BoxColliderComponent;
            Check.True(box != null, "a collider by default");
            Near(new Vector3(0f, 0f, -1f), box.center, "collider centre");
            Near(new Vector3(2f, 1f, 0.0002f), box.size, "collider size");
            quad.createCollider = false;
            quad.Build();
            Check.True(quad.GetComponent<BoxCollider>() == null, "switched off: removed");
            Object.DestroyImmediate(quad.gameObject);

            quad = Quad(0, new Vector2(2f, 2f));
            quad.Reshape(new Vector3(-1f, 0f, 0f), Vector3.zero);
            Check.Equal(new Vector2(3f, 2f), quad.size, "one unit wider");
            Near(new Vector3(-1f, 0f, 0f), quad.transform.position, "moved left, the right edge stays");
            Object.DestroyImmediate(quad.gameObject);

            quad = Quad(8, new Vector2(0f, 2f));
            quad.Reshape(Vector3.zero, new Vector3(1f, 0f, 0f));
            Check.Equal(new Vector2(1f, 2f), quad.size, "from width 0 to 1");
            Near(Vector3.zero, quad.transform.position, "a width of 0 keeps its corner offset x at 0: no shift");
            Near(new Vector3(-1f, -2f, -1f), quad.MeshFilterComponent.sharedMesh.vertices[0], "anchored upper right");
            Object.DestroyImmediate(quad.gameObject);

            quad = Quad(99, new Vector2(1f, 1f));
            Near(new Vector3(0f, 0f, -1f), quad.MeshFilterComponent.sharedMesh.vertices[0], "an unknown anchor puts the corner at the pivot");
            Object.DestroyImmediate(quad.gameObject);
        }

        [Test]
        public void ALayoutResizesItsQuadThroughTheQuadsFrame()
        {
            SkUILayoutRect layout = new GameObject("layout").AddComponent<SkUILayoutRect>();
            SkUIAnchoredQuad quad = Quad(6, new Vector2(1f, 1f));
            quad.transform.parent = layout.transform;
            quad.transform.localScale = new Vector3(0.5f, 0.5f, 1f);
            SkUILayoutEntry entry = new SkUILayoutEntry();
            entry.gameObj = quad.gameObject;
            entry.quad = quad;
            entry.snapLeft = entry.snapRight = entry.snapTop = entry.snapBottom = true;
            layout.layoutEntries.Add(entry);
            layout.SetBounds(new Vector3(-2f, -3f, 0f), new Vector3(2f, 1f, 0f));
            Near(new Vector3(-2f, 1f, 0f), layout.transform.position, "the layout's pivot at the new upper-left corner");
            Near(new Vector3(-2f, 1f, 0f), quad.transform.position, "the quad's upper-left anchor with it");
            Check.True((quad.size - new Vector2(7f, 7f)).magnitude < 1e-5f, "the layout grew 3 world units each way, 6 of the half-scaled quad's own: " + quad.size);
            Object.DestroyImmediate(layout.gameObject);
        }

        static GameObject Sprited(string name)
        {
            GameObject owner = new GameObject(name);
            owner.AddComponent<MeshFilter>();
            owner.AddComponent<MeshRenderer>();
            return owner;
        }

        [Test]
        public void AGaugeClampsShowsOneBarAndReportsEachArrivalAtOne()
        {
            GameObject owner = new GameObject("gauge");
            SkUIProgressGauge gauge = owner.AddComponent<SkUIProgressGauge>();
            ControlMessageLog log = new GameObject("target").AddComponent<ControlMessageLog>();
            gauge.completedMessage = "Changed";
            int completed = 0;
            gauge.OnCompleted += () => completed++;
            gauge.scaledBar = new GameObject("scaled").transform;
            gauge.Level = 1.5f;
            Check.Equal(1f, gauge.Level, "stored as 1");
            Check.Equal(1f, gauge.scaledBar.localScale.x, "the bar full");
            Check.Equal(1, completed, "completion reported, without a target too");
            gauge.messageTarget = log.gameObject;
            gauge.Level = 1f;
            Check.Equal(1, completed, "once");
            gauge.Level = 0.5f;
            Check.Equal(0.5f, gauge.scaledBar.localScale.x, "half");
            gauge.Level = 1f;
            Check.Equal(2, completed, "a second arrival reports again");
            Check.Equal("Changed:gauge", string.Join(",", log.received.ToArray()), "the message with target and name");

            SkSpriteCatalog catalog = KitFixtures.QuadCatalog("bar", 16f);
            gauge.repeatBar = SkPatternSprite.AddComponent(Sprited("repeat"), catalog, 0);
            gauge.Level = 0.25f;
            Check.Equal(new Vector2(0.25f, 1f), gauge.repeatBar.PanelSize, "the repeat sprite follows");
            Check.Equal(1f, gauge.scaledBar.localScale.x, "the scaled bar does not");
            Object.DestroyImmediate(gauge.repeatBar.gameObject);
            Object.DestroyImmediate(gauge.scaledBar.gameObject);
            Object.DestroyImmediate(owner);

            gauge = new GameObject("sliced gauge").AddComponent<SkUIProgressGauge>();
            owner = gauge.gameObject;
            gauge.slicedBar = SkNineSliceSprite.AddComponent(Sprited("sliced"), catalog, 0);
            gauge.Level = -2f;
            Check.Equal(0f, gauge.Level, "-2 stored as 0");
            Check.True((gauge.slicedBar.PanelSize - new Vector2(12.8f, 50f)).magnitude < 1e-4f, "border-only width 0.4 x 32, not zero: " + gauge.slicedBar.PanelSize);
            gauge.Level = 0.5f;
            Check.True((gauge.slicedBar.PanelSize - new Vector2(31.4f, 50f)).magnitude < 1e-4f, "half way to the authored 50: " + gauge.slicedBar.PanelSize);
            Object.DestroyImmediate(gauge.slicedBar.gameObject);
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(log.gameObject);
            KitFixtures.Destroy(catalog);
        }

        [Test]
        public void AScrollbarShowsItsValueOnAGaugeAndLengthensWithItsTrack()
        {
            GameObject owner = new GameObject("scrollbar");
            owner.SetActive(false);
            SkUIScrollbar bar = owner.AddComponent<SkUIScrollbar>();
            bar.thumbVisual = new GameObject("thumb").transform;
            bar.thumbVisual.parent = owner.transform;
            bar.trackSpan = 5f;
            bar.thumbSpan = 1f;
            SkUIProgressGauge gauge = new GameObject("gauge").AddComponent<SkUIProgressGauge>();
            gauge.scaledBar = new GameObject("fill").transform;
            bar.valueProgressBar = gauge;
            SkUILayoutRect track = new GameObject("track").AddComponent<SkUILayoutRect>();
            bar.SetTrackLayout(track);
            owner.SetActive(true);
            bar.SetValue(0.5f);
            Check.Equal(0.5f, gauge.Level, "the gauge shows the value");
            Check.Equal(0.5f, gauge.scaledBar.localScale.x, "its bar too");
            track.Reshape(new Vector3(0f, -2f, 0f), Vector3.zero, true);
            Check.Equal(7f, bar.trackSpan, "a track 2 longer, counted once");
            Check.Equal(-2f, bar.thumbVisual.localPosition.y, "the thumb waits for the next value change");
            bar.SetValue(0.5f);
            Check.Equal(-3f, bar.thumbVisual.localPosition.y, "half of 6 of travel");
            Object.DestroyImmediate(gauge.scaledBar.gameObject);
            Object.DestroyImmediate(gauge.gameObject);
            Object.DestroyImmediate(track.gameObject);
            Object.DestroyImmediate(owner);
        }
    }
}
