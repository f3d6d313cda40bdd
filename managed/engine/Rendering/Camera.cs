using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A camera component (class ID 20): projection, viewport, and conversions between world,
    /// screen and viewport points.
    public sealed class Camera : Behaviour
    {
        /// The vertical field of view in degrees (perspective cameras).
        public extern float fieldOfView
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The distance of the near clipping plane.
        public extern float nearClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The distance of the far clipping plane.
        public extern float farClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Half the height of the view in world units, for an orthographic camera.
        public extern float orthographicSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// Orthographic (true) or perspective (false) projection.
        public extern bool orthographic
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// How the camera orders transparent objects.
        public extern TransparencySortMode transparencySortMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The orthographic flag under a second, read-only name.
        public bool isOrthoGraphic
        {
            get { return orthographic; }
        }

        /// The camera's drawing order: cameras of lower depth draw first.
        public extern float depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The width-to-height ratio of the view.
        public extern float aspect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The layers the camera draws, one bit per layer.
        public extern int cullingMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The layers whose objects this camera sends mouse events to, one bit per layer.
        public extern int eventMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The viewport in normalised coordinates (0 to 1) of the screen.
        public Rect rect
        {
            get
            {
                Rect value = new Rect();
                INTERNAL_get_rect(ref value);
                return value;
            }
            set { INTERNAL_set_rect(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rect(ref Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rect(ref Rect value);

        /// The viewport in screen pixels.
        public Rect pixelRect
        {
            get
            {
                Rect value = new Rect();
                INTERNAL_get_pixelRect(ref value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_pixelRect(ref Rect value);

        /// The texture the camera draws into; null for the screen.
        public extern RenderTexture targetTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The viewport's width in pixels.
        public extern float pixelWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The viewport's height in pixels.
        public extern float pixelHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The projection matrix; setting it keeps it until ResetProjectionMatrix.
        public Matrix4x4 projectionMatrix
        {
            get
            {
                Matrix4x4 value = new Matrix4x4();
                INTERNAL_get_projectionMatrix(ref value);
                return value;
            }
            set { INTERNAL_set_projectionMatrix(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_projectionMatrix(ref Matrix4x4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_projectionMatrix(ref Matrix4x4 value);

        /// The camera computes its projection from its own settings again.
        public void ResetProjectionMatrix()
        {
            INTERNAL_CALL_ResetProjectionMatrix(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);

        /// What the camera clears before it draws.
        public extern CameraClearFlags clearFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// A world point in screen pixels (z: world units in front of the camera, along its view).
        public Vector3 WorldToScreenPoint(Vector3 position)
        {
            return INTERNAL_CALL_WorldToScreenPoint(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position);

        /// A world point in viewport coordinates, 0 to 1 across the view (z: world units in front of the camera).
        public Vector3 WorldToViewportPoint(Vector3 position)
        {
            return INTERNAL_CALL_WorldToViewportPoint(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position);

        /// The world point at viewport (x, y), z world units in front of the camera.
        public Vector3 ViewportToWorldPoint(Vector3 position)
        {
            return INTERNAL_CALL_ViewportToWorldPoint(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position);

        /// The world point at screen pixel (x, y), z world units in front of the camera.
        public Vector3 ScreenToWorldPoint(Vector3 position)
        {
            return INTERNAL_CALL_ScreenToWorldPoint(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position);

        /// A screen pixel position in viewport coordinates.
        public Vector3 ScreenToViewportPoint(Vector3 position)
        {
            return INTERNAL_CALL_ScreenToViewportPoint(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position);

        /// Only x and y of the position count.
        public Ray ScreenPointToRay(Vector3 position)
        {
            return INTERNAL_CALL_ScreenPointToRay(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Ray INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position);

        /// The first enabled camera tagged "MainCamera"; null when none.
        public static extern Camera main
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The screen cameras, then those rendering into textures.
        public static extern Camera[] allCameras
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
