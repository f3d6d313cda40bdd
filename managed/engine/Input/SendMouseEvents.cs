namespace QuarnEngine
{
    /// Turns the mouse (on this device: the touches' emulated button 0 and pointer) into messages
    /// to the game objects under it. The engine calls DoSendMouseEvents once per frame after the
    /// immediate-mode GUI has had the frame's events, when the build says a script implements one
    /// of the messages. Slot 0 of the records belongs to GUI elements of the cameras' GUI layers,
    /// slot 1 to scene objects found by a 3D ray cast or a 2D ray intersection.
    public class SendMouseEvents
    {
        // The seven message names scripts implement (docs/names.md).
        internal const string kPressMessage = "OnMousePress";
        internal const string kClickMessage = "OnMouseClick";
        internal const string kReleaseMessage = "OnMouseRelease";
        internal const string kDragMessage = "OnMouseDrag";
        internal const string kEnterMessage = "OnMouseEnter";
        internal const string kOverMessage = "OnMouseOver";
        internal const string kExitMessage = "OnMouseExit";

        // What a camera found under the pointer: the object that gets the messages and the camera.
        internal struct MouseHitRecord
        {
            internal GameObject target;
            internal Camera camera;

            internal MouseHitRecord(GameObject target, Camera camera)
            {
                this.target = target;
                this.camera = camera;
            }

            /// Set: both ends are live engine objects.
            public static implicit operator bool(MouseHitRecord hit)
            {
                return hit.target != null && hit.camera != null;
            }

            internal static bool SameAs(MouseHitRecord a, MouseHitRecord b)
            {
                return a.target == b.target && a.camera == b.camera;
            }

            internal void Send(string message)
            {
                target.SendMessage(message, null, SendMessageOptions.DontRequireReceiver);
            }
        }

        // Layer 2 never answers mouse queries.
        const int kIgnoreRaycastLayerBit = 4;

        static readonly MouseHitRecord[] HoverHits = new MouseHitRecord[2];
        static readonly MouseHitRecord[] PressHits = new MouseHitRecord[2];
        static readonly RaycastHit2D[] RaycastBuffer2D = new RaycastHit2D[1];

        public SendMouseEvents()
        {
        }

        static void DoSendMouseEvents(int skipSceneQueries, int skipTextureCameras)
        {
            MouseHitRecord[] hits = new MouseHitRecord[2];
            Vector3 pointer = Input.mousePosition;
            Camera[] cameras = Camera.allCameras;
            if (skipSceneQueries == 0)
            {
                for (int i = 0; i < cameras.Length; ++i)
                {
                    Camera camera = cameras[i];
                    if (skipTextureCameras != 0 && camera.targetTexture != null)
                        continue;
                    if (!camera.pixelRect.Contains(pointer))
                        continue;

                    GUILayer layer = (GUILayer)camera.GetComponent(typeof(GUILayer));
                    if (layer)
                    {
                        GUIElement element = layer.HitTest(pointer);
                        if (element)
                            hits[0] = new MouseHitRecord(element.gameObject, camera);
                    }

                    int eventMask = camera.eventMask;
                    if (eventMask == 0)
                        continue;
                    int mask = camera.cullingMask & eventMask & ~kIgnoreRaycastLayerBit;
                    float distance = camera.farClipPlane;
                    if (distance > 0.0f)
                    {
                        Ray ray = camera.ScreenPointToRay(pointer);
                        RaycastHit hit;
                        if (Physics.Raycast(ray, out hit, distance, mask))
                        {
                            Rigidbody body = hit.rigidbody;
                            hits[1] = new MouseHitRecord(body != null ? body.gameObject : hit.collider.gameObject, camera);
                            continue;
                        }
                        if (Physics2D.GetRayIntersectionNonAlloc(ray, RaycastBuffer2D, distance, mask) == 1)
                        {
                            Rigidbody2D body2D = RaycastBuffer2D[0].rigidbody;
                            hits[1] = new MouseHitRecord(
                                body2D != null ? body2D.gameObject : RaycastBuffer2D[0].collider.gameObject, camera);
                        }
                    }
                    else
                    {
                        // A camera that sees nothing but clears the screen hides what earlier ones found.
                        CameraClearFlags clear = camera.clearFlags;
                        if ((int)clear == 1 || (int)clear == 2)
                            hits[1] = new MouseHitRecord();
                    }
                }
            }
            DispatchEvents(0, hits[0]);
            DispatchEvents(1, hits[1]);
        }

        static void DispatchEvents(int slot, MouseHitRecord hit)
        {
            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            if (down)
            {
                if (hit)
                {
                    PressHits[slot] = hit;
                    hit.Send(kPressMessage);
                }
            }
            else if (!held)
            {
                if (PressHits[slot])
                {
                    if (MouseHitRecord.SameAs(hit, PressHits[slot]))
                        PressHits[slot].Send(kClickMessage);
                    PressHits[slot].Send(kReleaseMessage);
                    PressHits[slot] = new MouseHitRecord();
                }
            }
            else if (PressHits[slot])
            {
                PressHits[slot].Send(kDragMessage);
            }

            if (MouseHitRecord.SameAs(hit, HoverHits[slot]))
            {
                if (hit)
                    hit.Send(kOverMessage);
            }
            else
            {
                if (HoverHits[slot])
                    HoverHits[slot].Send(kExitMessage);
                if (hit)
                {
                    hit.Send(kEnterMessage);
                    hit.Send(kOverMessage);
                }
            }
            HoverHits[slot] = hit;
        }
    }
}
