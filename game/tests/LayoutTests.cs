// ScreenSetup's layout values, the 2 : 3 resolution fix and the corner anchor.
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnGame.Tests
{
    public class LayoutTests
    {
        static Camera MainCamera(float size)
        {
            GameObject owner = new GameObject("game camera");
            owner.tag = "MainCamera";
            Camera camera = owner.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = size;
            return camera;
        }

        [Test]
        public void ScreensGiveTheReferenceLayout()
        {
            // width, height, orthographic size, half width, half height, units per pixel.
            float[,] cases =
            {
                { 640f, 1136f, 1f, 0.5633803f, 1f, 0.0008802817f },
                { 1136f, 640f, 1f, 0.5633803f, 1f, 0.0008802817f },
                { 640f, 960f, 0.8450704f, 0.5633803f, 0.8450704f, 0.0008802817f },
                { 768f, 1024f, 0.7511737f, 0.5633803f, 0.7511737f, 0.0008802817f },
                { 1024f, 768f, 0.7511737f, 0.5633803f, 0.7511737f, 0.0008802817f },
                // 1.3 is not tall: the scene's size stays and the height sets the factors.
                { 1000f, 1300f, 2f, 2f * 1000f / 1300f, 2f, 2f / 1136f },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                Camera camera = MainCamera(2f);
                ScreenSetup setup = camera.gameObject.AddComponent<ScreenSetup>();
                setup.Apply(cases[i, 0], cases[i, 1]);
                string what = cases[i, 0] + " x " + cases[i, 1];
                Check.Near(cases[i, 2], camera.orthographicSize, 1e-6f, what + " size");
                Check.Near(cases[i, 3], Layout.viewHalfWidth, 1e-6f, what + " half width");
                Check.Near(cases[i, 4], Layout.viewHalfHeight, 1e-6f, what + " half height");
                Check.Near(cases[i, 5], Layout.unitsPerPixel, 1e-9f, what + " units per pixel");
                Check.Near(1f / cases[i, 5], Layout.pixelsPerUnit, 1e-2f, what + " pixels per unit");
                Object.DestroyImmediate(camera.gameObject);
            }

            // Exactly the threshold aspect counts as tall.
            Camera edge = MainCamera(2f);
            ScreenSetup edgeSetup = edge.gameObject.AddComponent<ScreenSetup>();
            float w = 1f, h = Layout.TallAspect;
            Check.True(h / w >= Layout.TallAspect, "the threshold itself");
            edgeSetup.Apply(w, h);
            Check.Near(640f * h / 1136f, edge.orthographicSize, 1e-6f, "tall at the threshold");
            Check.Near(0.5633803f / 640f, Layout.unitsPerPixel, 1e-9f, "width-based factors");
            Object.DestroyImmediate(edge.gameObject);
            Check.Equal(60, Layout.frameRate, "frame rate");
        }

        [Test]
        public void FixResolutionKeepsTwoToThree()
        {
            int[,] cases = { { 640, 1136, 640, 960 }, { 768, 1024, 682, 1024 }, { 640, 960, 640, 960 }, { 1000, 1000, 666, 1000 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                int[] fitted = GameGlobals.FittedResolution(cases[i, 0], cases[i, 1]);
                Check.Equal(cases[i, 2], fitted[0], cases[i, 0] + " x " + cases[i, 1] + " width");
                Check.Equal(cases[i, 3], fitted[1], cases[i, 0] + " x " + cases[i, 1] + " height");
            }
            GameGlobals.FixResolution();
            int[] request = Native.ScreenRequest();
            int[] expected = GameGlobals.FittedResolution(Screen.width, Screen.height);
            Check.Equal(expected[0], request[0], "requested width");
            Check.Equal(expected[1], request[1], "requested height");
            Check.Equal(1, request[2], "full screen");
        }

        [Test]
        public void AnchorVariantSitsOnAPanelsSideWithTheOffsetInViewHeights()
        {
            Camera main = MainCamera(2f);
            GameObject panelObject = new GameObject("panel");
            UIDrawPanel panel = panelObject.AddComponent<UIDrawPanel>();
            panel.ClipMode = 1;
            panel.ClipRegion = new Vector4(10f, 20f, 100f, 40f);
            // side, relative offset, expected position: the clip area spans x -40 .. 60, y 0 .. 40.
            object[,] cases =
            {
                { ScreenAnchorVariant.Center, Vector2.zero, new Vector3(10f, 20f, 5f) },
                { ScreenAnchorVariant.TopRight, Vector2.zero, new Vector3(60f, 40f, 5f) },
                { ScreenAnchorVariant.BottomLeft, Vector2.zero, new Vector3(-40f, 0f, 5f) },
                { ScreenAnchorVariant.Left, new Vector2(0.1f, 0.5f), new Vector3(-30f, 30f, 5f) },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                GameObject owner = new GameObject("anchored");
                owner.transform.position = new Vector3(0f, 0f, 5f);
                ScreenAnchorVariant anchor = owner.AddComponent<ScreenAnchorVariant>();
                anchor.panelContainer = panel;
                anchor.side = (int)cases[i, 0];
                anchor.relativeOffset = (Vector2)cases[i, 1];
                anchor.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
                Check.Equal(cases[i, 2], owner.transform.position, "side " + cases[i, 0]);
                Object.DestroyImmediate(owner);
            }

            GameObject animated = new GameObject("animated");
            Animation animation = animated.AddComponent<Animation>();
            ScreenAnchorVariant held = animated.AddComponent<ScreenAnchorVariant>();
            held.panelContainer = panel;
            held.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
            Check.Equal(new Vector3(10f, 20f, 0f), animated.transform.position, "a stopped animation does not hold it");
            Check.False(animation.isPlaying, "not playing");
            Object.DestroyImmediate(animated);
            Object.DestroyImmediate(panelObject);
            Object.DestroyImmediate(main.gameObject);
        }
    }
}
