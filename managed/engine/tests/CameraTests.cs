// Cameras from scripts on the host's 640 x 960 screen: viewport rectangles, the projection
// matrix, point conversions and the camera list.
namespace QuarnEngine.Tests
{
    public class CameraTests
    {
        static Camera NewCamera(string name)
        {
            Transform owner = Native.NewTransform(name, null);
            return (Camera)Native.AddComponent(owner, 20);
        }

        [Test]
        public void ViewportRectsGivePixelSizes()
        {
            Camera camera = NewCamera("Left");
            camera.rect = new Rect(0, 0, 0.5f, 1);
            Check.Equal(320f, camera.pixelWidth, "half of 640");
            Check.Equal(960f, camera.pixelHeight, "all of 960");
            Check.Equal(new Rect(0, 0, 0.5f, 1), camera.rect, "rect read back");
            Check.Equal(320f, camera.pixelRect.width, "pixel rect");
            Native.DestroyGameObject(camera);
        }

        [Test]
        public void AnExplicitProjectionStaysUntilReset()
        {
            Camera camera = NewCamera("Projector");
            Matrix4x4 implicitProjection = camera.projectionMatrix;
            Matrix4x4 custom = Matrix4x4.identity;
            camera.projectionMatrix = custom;
            camera.fieldOfView = 20;
            Check.Equal(custom, camera.projectionMatrix, "kept after a field of view change");
            camera.ResetProjectionMatrix();
            Check.True(camera.projectionMatrix != custom, "computed again");
            Check.True(camera.projectionMatrix != implicitProjection, "with the new field of view");
            Native.DestroyGameObject(camera);
        }

        [Test]
        public void ConversionsAgreeWithTheCameraPlacement()
        {
            Camera camera = NewCamera("Eye");
            camera.transform.position = new Vector3(1, 2, 3);
            Check.Equal(new Vector3(1, 2, 3), camera.ScreenToWorldPoint(new Vector3(100, 200, 0)), "z 0 is the camera position");
            Ray near = camera.ScreenPointToRay(new Vector3(100, 200, 0));
            Ray far = camera.ScreenPointToRay(new Vector3(100, 200, 100));
            Check.Equal(near.origin, far.origin, "z is ignored (origin)");
            Check.Equal(near.direction, far.direction, "z is ignored (direction)");
            Ray centre = camera.ScreenPointToRay(new Vector3(320, 480, 0));
            Check.Near(1f, centre.direction.z, 1e-4f, "the centre looks along +z");
            Vector3 ahead = new Vector3(1, 2, 13);
            Vector3 screen = camera.WorldToScreenPoint(ahead);
            Check.Near(320f, screen.x, 0.01f, "straight ahead is the screen centre");
            Check.Near(10f, screen.z, 1e-4f, "its distance");
            Vector3 viewport = camera.WorldToViewportPoint(ahead);
            Check.Near(0.5f, viewport.y, 1e-4f, "viewport centre");
            Vector3 back = camera.ViewportToWorldPoint(viewport);
            Check.Near(13f, back.z, 1e-3f, "and back");
            Native.DestroyGameObject(camera);
        }

        [Test]
        public void AllCamerasListsScreenCamerasFirst()
        {
            Camera textureCamera = NewCamera("ToTexture");
            Native.SetCameraTarget(textureCamera, 32, 16);
            Camera screenCamera = NewCamera("ToScreen");
            Camera[] cameras = Camera.allCameras;
            int screenAt = System.Array.IndexOf(cameras, screenCamera);
            int textureAt = System.Array.IndexOf(cameras, textureCamera);
            Check.True(screenAt >= 0 && textureAt >= 0, "both listed: " + screenAt + " " + textureAt);
            Check.True(screenAt < textureAt, "screen camera first");
            Check.Equal(32, textureCamera.targetTexture.width, "target width");
            Check.Equal(16, textureCamera.targetTexture.height, "target height");
            Check.True(Camera.main == null, "no camera is tagged as the main camera");
            Native.DestroyGameObject(textureCamera);
            Native.DestroyGameObject(screenCamera);
        }
    }
}
