using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnTween.Tests
{
    public class UtilityTests
    {
        static readonly Vector3[] ThreePoints = { new Vector3(0f, 0f, 0f), new Vector3(2f, 1f, 0f), new Vector3(4f, 0f, 3f) };

        // Collects the debug lines drawn while the action runs.
        static List<Vector3[]> Lines(System.Action draw)
        {
            List<Vector3[]> lines = new List<Vector3[]>();
            HashTween.gizmoLineSink = (a, b) => lines.Add(new[] { a, b });
            try { draw(); }
            finally { HashTween.gizmoLineSink = null; }
            return lines;
        }

        [Test]
        public void PlacingOnACurveReachesItsEnds()
        {
            GameObject target = new GameObject("placed");
            float[] fractions = { 0f, 1f, -0.5f };
            Vector3[] expected = { ThreePoints[0], ThreePoints[2], ThreePoints[0] };
            for (int i = 0; i < fractions.Length; i++)
            {
                HashTween.PlaceOnCurve(target, ThreePoints, fractions[i]);
                Check.True(Vector3.Distance(expected[i], target.transform.position) < 1e-5f, "fraction " + fractions[i]);
                Check.True(Vector3.Distance(expected[i], HashTween.CurvePointAt(ThreePoints, fractions[i])) < 1e-5f,
                           "sampled at " + fractions[i]);
            }
            GameObject[] holders = { new GameObject("p0"), new GameObject("p1") };
            holders[1].transform.position = new Vector3(5f, 5f, 5f);
            Transform[] path = { holders[0].transform, holders[1].transform };
            HashTween.PlaceOnCurve(target.transform, path, 1f);
            Check.True(Vector3.Distance(new Vector3(5f, 5f, 5f), target.transform.position) < 1e-5f, "a path of transforms");

            CapturedLog log = CapturedLog.Of(() => HashTween.PlaceOnCurve(target, new[] { Vector3.one }, 0.5f));
            Check.Equal(1, log.Count("A path needs at least two points."), "one point is refused with the path error");
            Check.True(Vector3.Distance(new Vector3(5f, 5f, 5f), target.transform.position) < 1e-5f, "nothing moved");
            foreach (GameObject holder in holders)
                Object.DestroyImmediate(holder);
            Object.DestroyImmediate(target);
        }

        [Test]
        public void DrawingGivesLinesInOrderAndTheEditorModeLogs()
        {
            List<Vector3[]> curve = Lines(() => HashTween.DrawCurve(ThreePoints));
            Check.Equal(60, curve.Count, "20 pieces per point");
            Check.True(Vector3.Distance(ThreePoints[2], curve[59][0]) < 1e-5f, "the last piece from the newer sample (the end)");
            Check.True(curve[0][1] == ThreePoints[0] && curve[1][1] == curve[0][0], "from the start, each piece back to where the last began");
            List<Vector3[]> polyline = Lines(() => HashTween.DrawPolyline(ThreePoints, Color.red));
            Check.Equal(2, polyline.Count, "two segments");
            Check.True(polyline[0][0] == ThreePoints[0] && polyline[0][1] == ThreePoints[1] && polyline[1][1] == ThreePoints[2], "0 to 1, 1 to 2");

            CapturedLog none = null;
            List<Vector3[]> empty = Lines(() => none = CapturedLog.Of(() =>
            {
                HashTween.DrawCurve(new Vector3[0]);
                HashTween.DrawPolylineInEditor(new Transform[0]);
                HashTween.DrawCurveInEditor(new Vector3[0], Color.green);
            }));
            Check.Equal(0, empty.Count + none.Texts.Length, "empty arrays neither draw nor log");

            CapturedLog editor = null;
            List<Vector3[]> drawn = Lines(() => editor = CapturedLog.Of(() =>
                HashTween.DrawPolylineInEditor(new[] { Vector3.zero, Vector3.one, Vector3.up, Vector3.right })));
            Check.Equal(0, drawn.Count, "the editor mode draws nothing");
            Check.Equal(3, editor.Texts.Length, "and logs one error per segment");
            CapturedLog one = CapturedLog.Of(() => HashTween.DrawCurve(new[] { Vector3.one }));
            Check.Equal(1, one.Count("A path needs at least two points."), "a one-point curve is refused");
        }

        [Test]
        public void AScreenFillTextureCoversTheScreen()
        {
            Texture2D fill = HashTween.CreateScreenFillTexture(new Color(1f, 0f, 0.5f, 1f));
            Check.Equal(Screen.width, fill.width, "screen wide");
            Check.Equal(Screen.height, fill.height, "screen high");
            Object.DestroyImmediate(fill);
        }

        [Test]
        public void TheScreenFadeIsOneOverlay()
        {
            Texture2D texture = new Texture2D(2, 2);
            GameObject overlay = HashTween.ScreenFadeCreate(texture);
            Check.True(overlay != null && HashTween.screenFadeObject == overlay, "created and kept");
            Check.Equal(new Vector3(0.5f, 0.5f, 999999f), overlay.transform.position, "at the centre, the default depth");
            GUITexture picture = overlay.GetComponent<GUITexture>();
            Check.True(picture.color == new Color(0.5f, 0.5f, 0.5f, 0f), "invisible at first");
            Check.True(HashTween.ScreenFadeCreate() == null, "a second overlay is refused");
            HashTween.ScreenFadeSetDepth(7);
            Check.Equal(7f, overlay.transform.position.z, "the depth moves");
            Texture2D other = new Texture2D(2, 2);
            HashTween.ScreenFadeSetTexture(other);
            Check.True(picture.color.a == 0f, "a new texture, the colour kept");

            HashTween.ScreenFadeRemove();
            Native.RunDelayedCalls();
            Check.False(HashTween.screenFadeObject, "destroyed");
            HashTween.ScreenFadeSetDepth(3);
            HashTween.ScreenFadeSetTexture(texture);
            GameObject again = HashTween.ScreenFadeCreate(texture, 5);
            Check.True(again != null && again.transform.position.z == 5f, "a new overlay after the removal");
            HashTween.ScreenFadeRemove();
            Native.RunDelayedCalls();
            Object.DestroyImmediate(texture);
            Object.DestroyImmediate(other);
        }

        [Test]
        public void TheScreenFadeEntriesFadeTheOverlay()
        {
            TweenFrames.Begin();
            CapturedLog missing = CapturedLog.Of(() => HashTween.TweenScreenFadeTo(0.5f, 1f));
            Check.Equal(1, missing.Count("There is no screen fade to tween."), "no overlay: the error");
            GameObject overlay = HashTween.ScreenFadeCreate(new Texture2D(2, 2));
            GUITexture picture = overlay.GetComponent<GUITexture>();
            HashTween.TweenScreenFadeTo(0.5f, 1f);
            // The first frame starts the tween at fraction 0; each later one advances it a quarter.
            float[] alphas = new float[5];
            for (int i = 0; i < alphas.Length; i++)
            {
                TweenFrames.Frame(0.25f, overlay);
                alphas[i] = picture.color.a;
            }
            Check.Equal(0f, alphas[0], "invisible at the start");
            Check.Near(0.125f, alphas[1], 1e-4f, "a quarter of the way, linearly");
            Check.Near(0.25f, alphas[2], 1e-4f, "halfway");
            Check.Near(0.5f, alphas[4], 1e-4f, "at the amount");
            Check.Near(0.5f, picture.color.r, 1e-6f, "the grey stays");
            HashTween.TweenScreenFadeFrom(1f, 1f);
            Check.Near(1f, picture.color.a, 1e-6f, "fading from an amount starts there at once");
            for (int i = 0; i < 5; i++)
                TweenFrames.Frame(0.25f, overlay);
            Check.Near(0.5f, picture.color.a, 1e-4f, "and returns to the alpha it had");
            HashTween.ScreenFadeRemove();
            Native.RunDelayedCalls();
            TweenFrames.End();
        }
    }
}
