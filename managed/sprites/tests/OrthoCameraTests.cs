using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class OrthoCameraTests
    {
        // A kit camera of data version 1 with default settings (960 x 640 design, 100 pixels per
        // meter, centred, the default rule) on a screen of the given pixel size.
        static SkOrthoCamera MakeCamera(int width, int height)
        {
            GameObject owner = new GameObject("kit camera");
            Camera camera = owner.AddComponent<Camera>();
            Native.SetCameraTarget(camera, width, height);
            SkOrthoCamera kit = null;
            CapturedLog.Of(() => kit = owner.AddComponent<SkOrthoCamera>());
            kit.dataVersion = SkOrthoCamera.CurrentVersion;
            kit.settings = new SkOrthoCameraSettings();
            kit.rules = new SkResolutionRule[] { SkResolutionRule.CreateDefault() };
            kit.UpdateProjection();
            return kit;
        }

        static void Near(Rect expected, Rect actual, string what)
        {
            Check.Near(expected.x, actual.x, 1e-5f, what + " x");
            Check.Near(expected.y, actual.y, 1e-5f, what + " y");
            Check.Near(expected.width, actual.width, 1e-5f, what + " width");
            Check.Near(expected.height, actual.height, 1e-5f, what + " height");
        }

        [Test]
        public void TheDesignAreaFitsAWiderScreenCentred()
        {
            SkOrthoCamera kit = MakeCamera(1136, 640);
            Near(new Rect(-5.68f, -3.2f, 11.36f, 6.4f), kit.GetVisibleArea(), "visible area");
            Near(new Rect(-4.8f, -3.2f, 9.6f, 6.4f), kit.GetDesignArea(), "design area");
            Check.Equal(new Vector2(1136f, 640f), kit.GetScreenPixelSize(), "screen pixel size");
            Check.True(SkOrthoCamera.GetMainInstance() == kit, "the camera becomes the main instance");
            Matrix4x4 projection = kit.GetCamera().projectionMatrix;
            Check.Near(2f / 11.36f, projection.m00, 1e-6f, "x scale of the projection");
            Check.Near(0f, projection.m03, 1e-6f, "centred: no x offset");
            Check.True(kit.GetCamera().orthographic, "orthographic");

            int writes = kit.cameraWrites;
            kit.UpdateProjection();
            kit.PrepareForDraw();
            Check.Equal(writes, kit.cameraWrites, "an unchanged frame writes nothing to the camera");

            kit.settings.origin = SkOrthoOrigin.BottomLeft;
            kit.UpdateProjection();
            Near(new Rect(-0.88f, 0f, 11.36f, 6.4f), kit.GetVisibleArea(), "origin at the bottom left");
            Check.True(kit.cameraWrites > writes, "a changed setup writes the projection");
            KitFixtures.Destroy(kit);
        }

        [Test]
        public void RuleScalesAndMatches()
        {
            Check.Equal(2f, SkOrthoCamera.SnapScale(2.4f), "2.4 snaps to 2");
            Check.Equal(0.5f, SkOrthoCamera.SnapScale(0.7f), "0.7 snaps to 0.5");
            Check.Equal(1f, SkOrthoCamera.SnapScale(1f), "1 stays 1");
            SkResolutionRule aspect = new SkResolutionRule();
            aspect.matchKind = SkRuleMatch.AspectRatio;
            Check.True(aspect.Accepts(1024, 768) && aspect.Accepts(2048, 1536), "4:3 screens");
            Check.False(aspect.Accepts(1136, 640), "not 1136 x 640");
            SkResolutionRule exact = new SkResolutionRule();
            exact.width = 1136;
            exact.height = 640;
            Check.True(exact.Accepts(1136, 640) && !exact.Accepts(640, 1136), "exact size");
            SkResolutionRule old = new SkResolutionRule();
            old.width = -1;
            old.height = -1;
            old.ConvertOldData(0);
            Check.Equal(SkRuleMatch.AnyScreen, old.matchKind, "old any-size rules match any screen");
        }

        [Test]
        public void CollectionSizingFollowsTheCameraAtTheEndOfTheChain()
        {
            SkOrthoCamera kit = MakeCamera(960, 640), source = MakeCamera(960, 640);
            kit.designHeight = 768;
            kit.settings.pixelsPerMeter = 50f;
            source.settings.pixelsPerMeter = 64f;
            kit.SetInheritCamera(source);
            SkCollectionSizing sizing = SkCollectionSizing.ForCamera(kit);
            Check.True(sizing.kind == SkSizingKind.ByPixelsPerMeter && sizing.pixelsPerMeter == 64f, "pixels per meter of the source");
            source.settings.sizingKind = SkOrthoSizing.ByOrthoSize;
            source.settings.orthographicSize = 3f;
            sizing = SkCollectionSizing.ForCamera(kit);
            Check.True(sizing.kind == SkSizingKind.ByOrthoSize && sizing.orthoSize == 3f, "orthographic size of the source");
            Check.Equal(768f, sizing.height, "the given camera's own design height");
            KitFixtures.Destroy(kit);
            KitFixtures.Destroy(source);
        }

        [Test]
        public void MagnificationAndPerspectiveLimits()
        {
            SkOrthoCamera kit = MakeCamera(960, 640);
            kit.SetZoomFactor(0f);
            Check.Equal(0.01f, kit.GetMagnification(), "the zoom factor never goes below 0.01");
            kit.SetZoomFactor(0.25f);
            kit.settings.projection = SkProjection.Perspective;
            kit.settings.fieldOfView = 60f;
            kit.UpdateProjection();
            Check.Equal(179.9f, kit.GetCamera().fieldOfView, "the field of view stops at 179.9");
            Check.False(kit.GetCamera().orthographic, "perspective");
            KitFixtures.Destroy(kit);
        }

        [Test]
        public void ARunTimeCameraIsConvertedFromDataVersionZero()
        {
            GameObject owner = new GameObject("old camera");
            Camera camera = owner.AddComponent<Camera>();
            Native.SetCameraTarget(camera, 320, 480);
            camera.orthographic = false;
            camera.fieldOfView = 40f;
            SkOrthoCamera kit = null;
            CapturedLog log = CapturedLog.Of(() => kit = owner.AddComponent<SkOrthoCamera>());
            Check.Equal(SkOrthoCamera.CurrentVersion, kit.dataVersion, "converted to the current version");
            Check.Equal(1f, kit.settings.pixelsPerMeter, "pixels per meter 1");
            Check.Equal(SkOrthoOrigin.BottomLeft, kit.settings.origin, "origin bottom left");
            Check.Equal(SkProjection.Perspective, kit.settings.projection, "a perspective camera stays perspective");
            Check.Equal(40f, kit.settings.fieldOfView, "field of view times magnification");
            Check.True(log.Texts.Length >= 1 && log.Texts[0].Contains("old camera"), "the conversion is logged with the object's name");
            KitFixtures.Destroy(kit);
        }

        [Test]
        public void InheritanceFollowsTheChainAndACycleFallsBackToTheCameraItself()
        {
            SkOrthoCamera a = MakeCamera(960, 640), b = MakeCamera(960, 640), c = MakeCamera(960, 640);
            a.SetInheritCamera(b);
            b.SetInheritCamera(c);
            Check.True(a.GetSettingsSource() == c, "the end of the chain");
            SkOrthoCamera d = MakeCamera(960, 640);
            d.SetInheritCamera(b);
            c.SetInheritCamera(b);
            Check.True(d.GetSettingsSource() == d, "a cycle further up falls back to the camera itself");
            a.settings.pixelsPerMeter = 50f;
            c.SetInheritCamera(null);
            c.settings.pixelsPerMeter = 200f;
            Check.Near(1f / 200f, c.UnitsPerPixelAt(0f), 1e-9f, "units per pixel by pixels per meter");
            a.SetInheritCamera(null);
            a.SetInheritCamera(c);
            Check.Near(1f / 200f, a.UnitsPerPixelAt(0f), 1e-9f, "from the inherited settings");
            Check.True(SkOrthoCamera.FindForLayer(33) != null, "layer 33 tests layer 1, in every default culling mask");
            KitFixtures.Destroy(a);
            KitFixtures.Destroy(b);
            KitFixtures.Destroy(c);
            KitFixtures.Destroy(d);
        }

        [Test]
        public void UnitsPerPixelComeFromTheSettingsSource()
        {
            SkOrthoCamera source = MakeCamera(960, 640), follower = MakeCamera(960, 640);
            source.settings.projection = SkProjection.Perspective;
            source.settings.fieldOfView = 30f;
            follower.settings.fieldOfView = 90f;
            follower.SetInheritCamera(source);
            follower.UpdateProjection();
            Check.Near(30f, follower.GetCamera().fieldOfView, 1e-4f, "the projection takes the source's field of view");
            Check.Near(Mathf.Tan(15f * 0.017453292f) * 20f / 640f, follower.UnitsPerPixelAt(10f), 1e-6f, "and so do the units per pixel");
            KitFixtures.Destroy(follower);
            KitFixtures.Destroy(source);
        }

        static bool Finite(float f)
        {
            return !float.IsNaN(f) && !float.IsInfinity(f);
        }

        [Test]
        public void ADesignHeightOfZeroIsRefusedOnceAndNothingDividesByIt()
        {
            // A follower on a 1280 x 800 screen whose source's design is 960 wide; each row gives, for
            // a design height of 640 and of 0, the rule's scale, the units per pixel at distance 10,
            // the visible area's height, and the errors the height of 0 logs over several frames.
            var rows = new[]
            {
                new { what = "fit height by size", projection = SkProjection.Orthographic, sizing = SkOrthoSizing.ByOrthoSize, mode = SkRuleScale.FitHeight,
                      scale = new Vector2(1.25f, 1.25f), units = 0.03125f, height = 20f, zeroScale = new Vector2(1f, 1f), zeroUnits = 1f, zeroHeight = 800f, errors = 1 },
                new { what = "fit visible by size", projection = SkProjection.Orthographic, sizing = SkOrthoSizing.ByOrthoSize, mode = SkRuleScale.FitVisible,
                      scale = new Vector2(1.25f, 1.25f), units = 0.03125f, height = 20f, zeroScale = new Vector2(4f / 3f, 4f / 3f), zeroUnits = 1f, zeroHeight = 600f, errors = 1 },
                new { what = "fit visible snapped by pixels per meter", projection = SkProjection.Orthographic, sizing = SkOrthoSizing.ByPixelsPerMeter, mode = SkRuleScale.FitVisibleSnapped,
                      scale = new Vector2(1f, 1f), units = 0.01f, height = 8f, zeroScale = new Vector2(1f, 1f), zeroUnits = 0.01f, zeroHeight = 8f, errors = 1 },
                new { what = "stretch by pixels per meter", projection = SkProjection.Orthographic, sizing = SkOrthoSizing.ByPixelsPerMeter, mode = SkRuleScale.Stretch,
                      scale = new Vector2(4f / 3f, 1.25f), units = 0.01f, height = 6.4f, zeroScale = new Vector2(4f / 3f, 1f), zeroUnits = 0.01f, zeroHeight = 8f, errors = 1 },
                new { what = "fit width by pixels per meter", projection = SkProjection.Orthographic, sizing = SkOrthoSizing.ByPixelsPerMeter, mode = SkRuleScale.FitWidth,
                      scale = new Vector2(4f / 3f, 4f / 3f), units = 0.01f, height = 6f, zeroScale = new Vector2(4f / 3f, 4f / 3f), zeroUnits = 0.01f, zeroHeight = 6f, errors = 0 },
                new { what = "perspective", projection = SkProjection.Perspective, sizing = SkOrthoSizing.ByPixelsPerMeter, mode = SkRuleScale.FitWidth,
                      scale = new Vector2(4f / 3f, 4f / 3f), units = Mathf.Tan(30f * 0.017453292f) * 20f / 640f, height = 2f, zeroScale = new Vector2(4f / 3f, 4f / 3f), zeroUnits = 1f, zeroHeight = 2f, errors = 1 },
            };
            foreach (var row in rows)
            {
                SkOrthoCamera source = MakeCamera(1280, 800), follower = MakeCamera(1280, 800);
                source.name = "source";
                source.settings.projection = row.projection;
                source.settings.sizingKind = row.sizing;
                source.rules[0].scaleMode = row.mode;
                follower.SetInheritCamera(source);
                for (int zero = 0; zero < 2; zero++)
                {
                    string what = row.what + (zero == 1 ? ", design height 0" : ", design height 640");
                    source.designHeight = zero == 1 ? 0 : 640;
                    Vector2 scale = Vector2.zero;
                    float units = 0f;
                    CapturedLog log = CapturedLog.Of(() =>
                    {
                        for (int frame = 0; frame < 3; frame++)
                            follower.UpdateProjection();
                        scale = follower.ComputeRuleScale(source, source.rules[0], 1280f, 800f);
                        units = follower.UnitsPerPixelAt(10f);
                    });
                    Check.Near(zero == 1 ? row.zeroScale.x : row.scale.x, scale.x, 1e-6f, what + ": scale across");
                    Check.Near(zero == 1 ? row.zeroScale.y : row.scale.y, scale.y, 1e-6f, what + ": scale up");
                    Check.Near(zero == 1 ? row.zeroUnits : row.units, units, 1e-7f, what + ": units per pixel");
                    Rect visible = follower.GetVisibleArea();
                    Check.Near(zero == 1 ? row.zeroHeight : row.height, visible.height, 1e-4f, what + ": visible height");
                    Check.True(Finite(visible.x) && Finite(visible.y) && Finite(visible.width), what + ": visible area");
                    Matrix4x4 projection = follower.GetCamera().projectionMatrix;
                    for (int i = 0; i < 16; i++)
                        Check.True(Finite(projection[i]), what + ": projection entry " + i);
                    int errors = zero == 1 ? row.errors : 0;
                    Check.Equal(errors, log.Texts.Length, what + ": errors logged, once over the frames");
                    Check.Equal(errors, log.Count("SkOrthoCamera \"source\": a design height of 0 gives no units per pixel"), what + ": the error names the source");
                }
                KitFixtures.Destroy(follower);
                KitFixtures.Destroy(source);
            }
        }
    }
}
