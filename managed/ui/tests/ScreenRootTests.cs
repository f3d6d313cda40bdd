using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class ScreenRootTests
    {
        [Test]
        public void ActiveHeightScaleAndPixelRatio()
        {
            GameObject go = new GameObject("root");
            UIScreenRoot root = go.AddComponent<UIScreenRoot>();
            Check.True(UIScreenRoot.RootList.Contains(root), "listed once awake");
            Check.Equal(720, root.ActiveHeightFor(1136), "fixed 720");
            root.ScaleFor(root.ActiveHeightFor(1136));
            Check.True(go.transform.localScale == new Vector3(2f / 720f, 2f / 720f, 2f / 720f), "scaled by 2/720");
            Check.Equal(720f / 1136f, root.PixelRatioFor(1136), "ratio 720/1136");

            root.heightMode = UIScreenRoot.FollowScreen;
            int[,] cases = { { 480, 480 }, { 2048, 1536 }, { 100, 320 }, { 0, 320 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Check.Equal(cases[i, 1], root.ActiveHeightFor(cases[i, 0]), "follow screen " + cases[i, 0]);
            Check.Equal(1f, root.PixelRatioFor(480), "inside the bounds: exactly 1");
            Check.Equal(0.75f, root.PixelRatioFor(2048), "1536/2048");
            Check.Equal(160f, root.PixelRatioFor(1), "a height of 1 counts as 2");
            GameObject outside = new GameObject("outside");
            Check.Equal(1f, UIScreenRoot.PixelRatioOf(outside), "outside any root");
            Object.DestroyImmediate(outside);
            Object.DestroyImmediate(go);
            Check.False(UIScreenRoot.RootList.Contains(root), "dropped when destroyed");
        }

        [Test]
        public void PixelCameraSizeFollowsTheScreen()
        {
            GameObject go = new GameObject("eye");
            Camera cam = go.AddComponent<Camera>();
            UIPixelOrthoCamera pixel = go.AddComponent<UIPixelOrthoCamera>();
            pixel.SizeFor(960);
            Check.True(cam.orthographic, "orthographic");
            Check.Equal(480f, cam.orthographicSize, "half of 960");
            cam.rect = new Rect(0f, 0f, 1f, 0.5f);
            pixel.SizeFor(960);
            Check.Equal(240f, cam.orthographicSize, "the lower half of the screen");
            Object.DestroyImmediate(go);
        }
    }
}
