using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // Anchors, fits and marker viewports on the test host's 640 x 960 screen.
    public class PlacementTests
    {
        static GameObject Under(GameObject parent, string name)
        {
            GameObject go = new GameObject(name);
            if (parent != null)
                go.transform.parent = parent.transform;
            go.transform.localPosition = Vector3.zero;
            go.transform.localScale = Vector3.one;
            return go;
        }

        static string Xy(Vector3 v) { return v.x + "," + v.y; }

        [Test]
        public void AnAnchorPinsToAPanelAWidgetOrAClipRegion()
        {
            Check.Equal(640, Screen.width, "a 640 x 960 screen");
            GameObject top = new GameObject("anchor root");
            try
            {
                UIDrawPanel panel = top.AddComponent<UIDrawPanel>();
                GameObject pinned = Under(top, "pinned");
                UIScreenAnchor anchor = pinned.AddComponent<UIScreenAnchor>();
                anchor.referencePanel = panel;
                anchor.anchorPoint = AnchorPoint.TopLeft;
                anchor.Start();
                Check.Equal("-320,480", Xy(pinned.transform.localPosition), "no root: half the screen each way");

                // Under a root of active height 720 the screen is 720 layout units high.
                UIScreenRoot root = top.AddComponent<UIScreenRoot>();
                root.heightMode = UIScreenRoot.FixedHeight;
                root.fixedHeight = 720;
                anchor.Start();
                Check.Equal("-240,360", Xy(pinned.transform.localPosition), "TopLeft of 480 x 720");
                pinned.transform.hasChanged = false;
                anchor.Update();
                Check.False(pinned.transform.hasChanged, "an unchanged point writes nothing");

                panel.ClipMode = UIClipMode.Masked;
                panel.ClipRegion = new Vector4(10f, 20f, 100f, 50f);
                AnchorPoint[] points = { AnchorPoint.BottomRight, AnchorPoint.Left, AnchorPoint.Top, AnchorPoint.Bottom, AnchorPoint.Center };
                string[] want = { "60,-5", "-40,20", "10,45", "10,-5", "10,20" };
                for (int i = 0; i < points.Length; ++i)
                {
                    anchor.anchorPoint = points[i];
                    anchor.Update();
                    Check.Equal(want[i], Xy(pinned.transform.localPosition), "clip region " + points[i]);
                }

                // A 100-wide centred widget; half its width to the right of its centre.
                GameObject holder = Under(top, "holder");
                holder.transform.localPosition = new Vector3(30f, 40f, 0f);
                UITestQuad quad = UIFixtures.Widget<UITestQuad>(holder, "area", UIFixtures.Material("ui"), 0);
                quad.transform.localPosition = new Vector3(4f, 6f, 0f);
                quad.transform.localScale = new Vector3(100f, 20f, 1f);
                GameObject follower = Under(holder, "follower");
                UIScreenAnchor second = follower.AddComponent<UIScreenAnchor>();
                second.referenceWidget = quad;
                second.offsetFraction = new Vector2(0.5f, 0f);
                second.Start();
                Check.Equal("54,6", Xy(follower.transform.localPosition), "50 right of the widget's centre");

                // While the object's legacy animation plays, the anchor leaves it alone.
                AnimationClip clip = new AnimationClip();
                clip.name = "hold";
                clip.SetCurve("", typeof(Transform), "localScale.z", AnimationCurve.Linear(0, 1, 1, 1));
                Animation animation = follower.AddComponent<Animation>();
                animation.AddClip(clip, "hold");
                second.Awake();
                animation.Play("hold");
                follower.transform.localPosition = new Vector3(-1f, -1f, 0f);
                second.Update();
                Check.Equal("-1,-1", Xy(follower.transform.localPosition), "left alone while playing");
                animation.Stop();
                second.Update();
                Check.Equal("54,6", Xy(follower.transform.localPosition), "back once it stopped");
            }
            finally
            {
                Object.DestroyImmediate(top);
            }
        }

        [Test]
        public void AnAnchorOnACameraRoundsToPixelsAtTheObjectsDepth()
        {
            GameObject eye = new GameObject("anchor eye");
            GameObject pinned = new GameObject("pinned");
            try
            {
                Camera cam = eye.AddComponent<Camera>();
                cam.orthographic = true;
                cam.orthographicSize = 480f;
                eye.transform.position = new Vector3(0f, 0f, -10f);
                pinned.transform.position = new Vector3(0f, 0f, 5f);
                UIScreenAnchor anchor = pinned.AddComponent<UIScreenAnchor>();
                anchor.referenceCamera = cam;
                anchor.anchorPoint = AnchorPoint.TopRight;
                anchor.offsetFraction = new Vector2(-0.10001f, 0f);
                anchor.Start();
                Vector3 p = pinned.transform.position;
                // 640 - 64.0064 = 575.99 px rounds to 576, 256 px right of the centre.
                Check.Equal("256,480", Xy(p), "rounded screen point, no half pixel here");
                Check.Equal(5f, p.z, "at its own depth");
            }
            finally
            {
                Object.DestroyImmediate(pinned);
                Object.DestroyImmediate(eye);
            }
        }

        [Test]
        public void FitToAreaStylesScaleToTheArea()
        {
            GameObject top = new GameObject("fit root");
            try
            {
                UIDrawPanel panel = top.AddComponent<UIDrawPanel>();
                GameObject go = Under(top, "fitted");
                go.transform.localScale = new Vector3(1f, 1f, 7f);
                UIFitToArea fit = go.AddComponent<UIFitToArea>();
                fit.areaPanel = panel;
                fit.style = UIFitToArea.FitStyle.FitBoth;
                fit.relativeSize = new Vector2(0.5f, 1f);
                fit.Start();
                fit.Update();
                Check.True(go.transform.localScale == new Vector3(320f, 960f, 7f), "half the screen's width, all its height: " + go.transform.localScale);
                go.transform.hasChanged = false;
                fit.Update();
                Check.False(go.transform.hasChanged, "an unchanged area writes no scale");

                // A 1600 x 900 widget, content 4 x 3.
                UITestQuad quad = UIFixtures.Widget<UITestQuad>(top, "area", UIFixtures.Material("ui"), 0);
                quad.transform.localScale = new Vector3(1600f, 900f, 1f);
                fit.areaPanel = null;
                fit.areaWidget = quad;
                fit.initialSize = new Vector2(4f, 3f);
                UIFitToArea.FitStyle[] styles = { UIFitToArea.FitStyle.CoverKeepRatio, UIFitToArea.FitStyle.ContainKeepRatio,
                                                  UIFitToArea.FitStyle.FitWidth, UIFitToArea.FitStyle.SquareFromHeight };
                Vector3[] want = { new Vector3(1600f, 1200f, 7f), new Vector3(1200f, 900f, 7f), new Vector3(800f, 900f, 7f),
                                   new Vector3(450f, 900f, 7f) };
                for (int i = 0; i < styles.Length; ++i)
                {
                    fit.style = styles[i];
                    fit.Update();
                    Check.True(go.transform.localScale == want[i], styles[i] + ": " + go.transform.localScale);
                }
                Check.Equal(-800f, fit.Area.x, "the widget's area starts at its left edge");

                // A content ratio that is not a number takes the height branch in both styles.
                fit.initialSize = Vector2.zero;
                fit.style = UIFitToArea.FitStyle.CoverKeepRatio;
                fit.Update();
                Check.Equal(900f, go.transform.localScale.y, "cover: from the height");

                // A camera's pixels under a root whose ratio is not 1 become the root's units.
                GameObject eye = Under(null, "fit eye");
                Camera cam = eye.AddComponent<Camera>();
                UIScreenRoot root = top.AddComponent<UIScreenRoot>();
                root.fixedHeight = 720;
                fit.areaWidget = null;
                fit.viewCamera = cam;
                fit.Start();
                fit.viewCamera = cam;
                fit.style = UIFitToArea.FitStyle.FitBoth;
                fit.relativeSize = Vector2.one;
                fit.Update();
                Object.DestroyImmediate(eye);
                Check.True(go.transform.localScale == new Vector3(480f, 720f, 7f), "640 x 960 pixels as 480 x 720: " + go.transform.localScale);

                fit.style = UIFitToArea.FitStyle.NoFit;
                go.transform.localScale = Vector3.one;
                fit.Update();
                Check.True(go.transform.localScale == Vector3.one, "NoFit leaves the scale");
            }
            finally
            {
                Object.DestroyImmediate(top);
            }
        }

        [Test]
        public void MarkersSetTheViewportAndTheSize()
        {
            GameObject eye = new GameObject("marker source");
            GameObject inner = new GameObject("marker viewport");
            GameObject a = new GameObject("top left"), b = new GameObject("bottom right");
            try
            {
                Camera source = eye.AddComponent<Camera>();
                source.orthographic = true;
                source.orthographicSize = 480f;
                eye.transform.position = new Vector3(0f, 0f, -10f);
                Camera own = inner.AddComponent<Camera>();
                UIMarkerViewport viewport = inner.AddComponent<UIMarkerViewport>();
                viewport.sourceCamera = source;
                viewport.fullSize = 3f;
                viewport.Awake();
                viewport.sourceCamera = source;
                viewport.LateUpdate();
                Check.True(own.rect == new Rect(0f, 0f, 1f, 1f), "no markers: untouched");

                // Screen (0, 480) and (640, 0): the lower half.
                a.transform.position = new Vector3(-320f, 0f, 0f);
                b.transform.position = new Vector3(320f, -480f, 0f);
                viewport.topLeftMarker = a.transform;
                viewport.bottomRightMarker = b.transform;
                viewport.LateUpdate();
                Check.True(own.rect == new Rect(0f, 0f, 1f, 0.5f), "the lower half: " + own.rect);
                Check.Equal(1.5f, own.orthographicSize, "half the full size");

                // Swapped markers give a negative size, passed on as it is.
                viewport.topLeftMarker = b.transform;
                viewport.bottomRightMarker = a.transform;
                viewport.LateUpdate();
                Check.True(own.rect.width < 0f && own.rect.height < 0f, "negative: " + own.rect);
            }
            finally
            {
                Object.DestroyImmediate(a);
                Object.DestroyImmediate(b);
                Object.DestroyImmediate(inner);
                Object.DestroyImmediate(eye);
            }
        }
    }
}
