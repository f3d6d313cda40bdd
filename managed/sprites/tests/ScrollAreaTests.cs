using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class ScrollAreaTests
    {
        // A vertical area with content 10 long behind a window 4 long.
        static SkUIScrollableArea Make()
        {
            GameObject owner = new GameObject("scroll");
            SkUIScrollableArea area = owner.AddComponent<SkUIScrollableArea>();
            area.contentObject = new GameObject("content");
            area.contentObject.transform.parent = owner.transform;
            area.SetContentLength(10f);
            area.SetVisibleAreaLength(4f);
            return area;
        }

        static void Clean(SkUIScrollableArea area)
        {
            Object.DestroyImmediate(area.contentObject);
            Object.DestroyImmediate(area.gameObject);
        }

        [Test]
        public void ADragPastTheStartStretchesThenSpringsBackToZero()
        {
            SkUIScrollableArea area = Make();
            area.PressAt(Vector3.zero);
            Check.False(area.DragTo(new Vector3(0f, -0.01f, 0f)), "0.01 is still a tap");
            Check.True(area.DragTo(new Vector3(0f, -1f, 0f)), "1 unit starts the drag");
            area.StepMotion();
            Check.Near(-0.875f, area.contentObject.transform.localPosition.y, 1e-6f, "1 unit past the start shows 0.875 (1 - 1/8)");
            Check.Equal(0f, area.GetValue(), "the value clamps to the start");

            area.Lift();
            int frames = 0;
            while (area.contentObject.transform.localPosition.y != 0f && frames < 300)
            {
                area.StepMotion();
                frames++;
            }
            Check.Equal(0f, area.contentObject.transform.localPosition.y, "back at exactly 0");
            Check.True(frames > 1 && frames < 300, "a spring over several frames, not a jump: " + frames);
            Check.True(area.IsMoving, "still moving on the frame it arrives");
            area.StepMotion();
            Check.False(area.IsMoving, "the glide ends on the next in-range frame");
            Clean(area);
        }

        [Test]
        public void LengthChangesKeepTheOffsetAndValuesClamp()
        {
            SkUIScrollableArea area = Make();
            int scrolled = 0;
            area.Scrolled += a => scrolled++;
            area.SetValue(1.5f);
            area.SetValue(1f);
            Check.Equal(1f, area.GetValue(), "clamped to 1");
            Check.Equal(1, scrolled, "the same value twice raises once");
            Check.Equal(6f, area.contentObject.transform.localPosition.y, "the end of a range of 6");

            area.SetValue(0.5f);
            area.SetVisibleAreaLength(6f);
            Check.Equal(0.75f, area.GetValue(), "offset 3 of a range of 4");
            Check.Equal(3f, area.contentObject.transform.localPosition.y, "the content stays");
            area.SetVisibleAreaLength(10f);
            Check.Equal(0f, area.GetValue(), "a window as long as the content");
            Check.Equal(10f, area.GetContentLength(), "the content length is kept");

            area.axis = SkUIScrollableArea.ScrollAxis.Horizontal;
            area.SetVisibleAreaLength(4f);
            area.SetValue(1f);
            Check.Equal(-6f, area.contentObject.transform.localPosition.x, "a horizontal value moves towards -x");
            Clean(area);
        }

        [Test]
        public void ContentNoLongerThanTheWindowStaysAtTheStart()
        {
            var cases = new[] { new { what = "a window as long as the content", visible = 10f }, new { what = "a window longer than it", visible = 12f } };
            foreach (var c in cases)
            {
                SkUIScrollableArea area = Make();
                area.SetVisibleAreaLength(c.visible);
                var reported = new System.Collections.Generic.List<float>();
                area.Scrolled += a => reported.Add(a.GetValue());
                area.PressAt(Vector3.zero);
                area.DragTo(new Vector3(0f, -1f, 0f));
                area.StepMotion();
                Check.Equal(0f, area.contentObject.transform.localPosition.y, c.what + ": a drag moves nothing");
                area.Lift();
                int frames = 0;
                while (area.IsMoving && frames < 300)
                {
                    area.StepMotion();
                    frames++;
                }
                Check.Equal(1, frames, c.what + ": no glide after the release");
                Check.Equal(0f, area.GetValue(), c.what + ": value 0");
                Check.Equal(0f, area.contentObject.transform.localPosition.y, c.what + ": the content at the start");
                foreach (float v in reported)
                    Check.Equal(0f, v, c.what + ": every reported value");
                Clean(area);
            }
        }

        [Test]
        public void ContentExtentComesFromTheMeshesAndCoversTheOrigin()
        {
            SkUIScrollableArea area = Make();
            string[] errors = CapturedLog.Of(() => Check.Near(3.6f, area.ComputeContentExtent(), 1e-6f, "0.9 of the window without meshes")).Texts;
            Check.Equal(1, errors.Length, "one error");

            GameObject quad = new GameObject("quad");
            quad.transform.parent = area.contentObject.transform;
            quad.transform.localPosition = new Vector3(0f, -5f, 0f);
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(-1f, -1f, 0f), new Vector3(1f, -1f, 0f), new Vector3(-1f, 1f, 0f), new Vector3(1f, 1f, 0f) };
            mesh.triangles = new int[] { 0, 3, 1, 2, 3, 0 };
            mesh.RecalculateBounds();
            quad.AddComponent<MeshFilter>().sharedMesh = mesh;
            Check.Near(6f, area.ComputeContentExtent(), 1e-5f, "from y -6 up to the origin");
            Object.DestroyImmediate(quad);
            Object.DestroyImmediate(mesh);
            Clean(area);
        }
    }
}
