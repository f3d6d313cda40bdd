// Scene ray casts and the collider API against colliders the physics module builds: each test
// makes its own game objects and destroys them.
using System;
using System.Collections.Generic;
using System.Reflection;

namespace QuarnEngine.Tests
{
    // Keeps every "OnControllerColliderHit" its game object's controller sends.
    public class ControllerHitRecorder : MonoBehaviour
    {
        public readonly List<ControllerColliderHit> hits = new List<ControllerColliderHit>();

        void OnControllerColliderHit(ControllerColliderHit hit) { hits.Add(hit); }
    }

    public class PhysicsTests
    {
        const int kBoxCollider = 65;
        const int kSphereCollider = 135;
        const int kMeshCollider = 64;
        const int kCharacterController = 143;

        static Vector3 NormalOf(RaycastHit hit)
        {
            return (Vector3)typeof(RaycastHit).GetField("m_Normal", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(hit);
        }

        // Game objects made for one test, destroyed after it.
        class Scene : IDisposable
        {
            readonly List<Transform> m_Owners = new List<Transform>();

            public T Add<T>(int classID, Vector3 position) where T : Collider
            {
                Transform owner = Native.NewTransform(typeof(T).Name, null);
                m_Owners.Add(owner);
                owner.position = position;
                return (T)Native.AddComponent(owner, classID);
            }

            public BoxCollider Box(Vector3 position, Vector3 size)
            {
                BoxCollider box = Add<BoxCollider>(kBoxCollider, position);
                box.size = size;
                return box;
            }

            public void Dispose()
            {
                foreach (Transform owner in m_Owners)
                    Native.DestroyGameObject(owner);
            }
        }

        [Test]
        public void ARayOntoATerrainColliderGivesThatCollider()
        {
            using (Scene scene = new Scene())
            {
                TerrainCollider terrain = scene.Add<TerrainCollider>(154, new Vector3(32, 0, 0));
                Object data = Native.GiveRampTerrain(terrain);
                RaycastHit hit;
                Check.True(Physics.Raycast(new Vector3(37.75f, 1000, 5.25f), new Vector3(0, -1, 0), out hit, float.PositiveInfinity, -1),
                           "terrain hit");
                Check.True(ReferenceEquals(terrain, hit.collider), "the terrain's collider");
                Check.Bits(30.75f, hit.point.y, "height at the bump");
                Check.False(Physics.Raycast(new Vector3(65, 1000, 32), new Vector3(0, -1, 0), out hit, float.PositiveInfinity, -1),
                            "past the far corner");
                Native.DestroyObject(data);
            }
        }

        [Test]
        public void ABoxAndASphereAreHitExactly()
        {
            using (Scene scene = new Scene())
            {
                BoxCollider box = scene.Box(new Vector3(0.3f, 0.2f, 5), new Vector3(2, 2, 2));
                Collider sphere = scene.Add<Collider>(kSphereCollider, new Vector3(0, 0, -3));
                RaycastHit hit;
                Check.True(Physics.Raycast(Vector3.zero, new Vector3(0, 0, 2), out hit, float.PositiveInfinity, -5), "box hit");
                Check.Bits(new Vector3(0, 0, 4), hit.point, "box point");
                Check.Bits(new Vector3(0, 0, -1), NormalOf(hit), "box normal");
                Check.Bits(4f, hit.distance, "box distance");
                Check.True(ReferenceEquals(box, hit.collider), "box collider");

                Check.True(Physics.Raycast(new Ray(Vector3.zero, new Vector3(0, 0, -1)), out hit, float.PositiveInfinity, -5), "sphere hit");
                Check.Bits(2.5f, hit.distance, "sphere distance");
                Check.True(ReferenceEquals(sphere, hit.collider), "sphere collider");

                // The collider's own ray cast names the collider it was asked of.
                Check.True(box.Raycast(new Ray(Vector3.zero, Vector3.forward), out hit, 10), "own ray cast");
                Check.True(ReferenceEquals(box, hit.collider), "own ray cast collider");
                Check.False(box.Raycast(new Ray(Vector3.zero, Vector3.forward), out hit, 3), "own ray cast too short");
                Check.True(hit.collider == null, "a miss names no collider");
                Check.Bits(new Vector3(2, 2, 2), box.size, "size read back");
                Bounds bounds = box.bounds;
                Check.True(Mathf.Abs(bounds.center.x - 0.3f) < 1e-6f && Mathf.Abs(bounds.center.y - 0.2f) < 1e-6f &&
                           bounds.center.z == 5, "bounds centre");
                Check.True(Mathf.Abs(bounds.extents.x - 1) < 1e-6f && bounds.extents.z == 1, "bounds extents");
            }
        }

        [Test]
        public void AnInfiniteRayReachesAFarBox()
        {
            using (Scene scene = new Scene())
            {
                BoxCollider far = scene.Box(new Vector3(0, 0, 1000000), new Vector3(2, 2, 2));
                RaycastHit hit;
                Check.True(Physics.Raycast(new Ray(Vector3.zero, Vector3.forward), out hit, float.PositiveInfinity, -5), "hit");
                Check.Bits(999999f, hit.distance, "distance");
                Check.True(ReferenceEquals(far, hit.collider), "collider");
                Check.True(Physics.Raycast(new Ray(Vector3.zero, Vector3.forward)), "any hit");
            }
        }

        [Test]
        public void MasksTriggersAndDisabledCollidersAreRespected()
        {
            using (Scene scene = new Scene())
            {
                scene.Box(new Vector3(0, 0, 2), Vector3.one).gameObject.layer = 2;
                BoxCollider trigger = scene.Box(new Vector3(0, 0, 4), Vector3.one);
                BoxCollider disabled = scene.Box(new Vector3(0, 0, 6), Vector3.one);
                BoxCollider wall = scene.Box(new Vector3(0, 0, 8), Vector3.one);
                Ray ray = new Ray(Vector3.zero, Vector3.forward);
                RaycastHit hit;
                Check.True(Physics.Raycast(ray, out hit, float.PositiveInfinity, -5), "default mask");
                Check.True(ReferenceEquals(trigger, hit.collider), "the default mask skips layer 2");

                disabled.enabled = false;
                Check.False(disabled.enabled, "disabled");
                Native.SetRaycastsHitTriggers(false);
                try
                {
                    Check.False(trigger.isTrigger, "solid by default");
                    trigger.isTrigger = true;
                    Check.True(trigger.isTrigger, "a trigger now");
                    Check.True(Physics.Raycast(ray, out hit, float.PositiveInfinity, -5), "past the trigger");
                    Check.True(ReferenceEquals(wall, hit.collider), "the trigger and the disabled box are passed");
                }
                finally
                {
                    Native.SetRaycastsHitTriggers(true);
                }
                disabled.enabled = true;
                trigger.isTrigger = false;
                Check.False(trigger.isTrigger, "solid again");
                Check.True(trigger.sharedMaterial == null, "no material of its own");
                Check.True(Physics.Raycast(ray, out hit, float.PositiveInfinity, -5), "trigger solid again");
                Check.True(ReferenceEquals(trigger, hit.collider), "hit again");
            }
        }

        [Test]
        public void RaycastAllAndShortDirections()
        {
            using (Scene scene = new Scene())
            {
                foreach (float z in new float[] { 3, 6, 9 })
                    scene.Box(new Vector3(0, 0, z), Vector3.one);
                RaycastHit[] hits = Physics.RaycastAll(new Ray(Vector3.zero, Vector3.forward));
                Check.Equal(3, hits.Length, "three hits");
                foreach (RaycastHit hit in hits)
                    Check.True(hit.collider is BoxCollider, "each hit names its box");
                RaycastHit[] none = Physics.RaycastAll(new Ray(Vector3.zero, Vector3.up));
                Check.True(none != null && none.Length == 0, "no hit: an empty array");
                Check.Equal(0, Physics.RaycastAll(Vector3.zero, Vector3.zero, float.PositiveInfinity, -1).Length, "zero direction, all");

                RaycastHit zero;
                Check.False(Physics.Raycast(Vector3.zero, Vector3.zero, out zero, float.PositiveInfinity, -1), "zero direction");
                Check.True(zero.collider == null, "zero direction: no collider");
                Check.False(Physics.Raycast(Vector3.zero, new Vector3(0, 0, 1e-6f), float.PositiveInfinity, -1), "too short, any");
            }
        }

        [Test]
        public void RigidbodiesMoveAndAreFoundThroughTheirColliders()
        {
            using (Scene scene = new Scene())
            {
                BoxCollider box = scene.Box(new Vector3(0, 100, 0), Vector3.one);
                Rigidbody body = (Rigidbody)Native.AddComponent(box, 54);
                Check.True(box.attachedRigidbody == body, "attachedRigidbody");
                body.centerOfMass = new Vector3(0, 0.25f, 0);
                Check.True(Vector3.Distance(new Vector3(0, 0.25f, 0), body.centerOfMass) < 1e-6f, "centre of mass: " + body.centerOfMass);
                RaycastHit hit;
                Check.True(Physics.Raycast(new Vector3(0, 200, 0), new Vector3(0, -1, 0), out hit, float.PositiveInfinity, -1), "the body is hit");
                Check.True(hit.rigidbody == body, "RaycastHit.rigidbody");

                body.AddForce(Vector3.up * 10, ForceMode.VelocityChange);
                Native.PhysicsSteps(1);
                Check.True(Mathf.Abs(body.velocity.y - 9.8038f) < 1e-4f && body.velocity.x == 0, "one step after a velocity change: " + body.velocity.y);
                body.MovePosition(new Vector3(0, 50, 0));
                Check.True(Mathf.Abs(box.transform.position.y - 50) > 1, "moved by the next step, not at once");
                Native.PhysicsSteps(1);
                Check.True(Mathf.Abs(box.transform.position.y - 50) < 0.5f, "the next step moved it: " + box.transform.position.y);

                // A kinematic body ignores forces and reaches its MovePosition target in the next step.
                Check.False(body.isKinematic, "dynamic by default");
                body.isKinematic = true;
                Check.True(body.isKinematic, "kinematic now");
                Vector3 held = box.transform.position;
                body.AddForce(Vector3.up * 100, ForceMode.VelocityChange);
                Native.PhysicsSteps(1);
                Check.True(body.velocity == Vector3.zero && box.transform.position == held, "a kinematic body ignores AddForce");
                body.MovePosition(new Vector3(0, 60, 0));
                Check.True(box.transform.position == held, "kinematic: not moved at once");
                Native.PhysicsSteps(1);
                Check.True(Mathf.Abs(box.transform.position.y - 60) < 1e-4f, "kinematic: moved by the next step: " + box.transform.position.y);

                Object.DestroyImmediate(body);
                Check.Throws<NullReferenceException>(() => { Vector3 v = body.velocity; }, "a destroyed body's velocity");
                Check.Throws<NullReferenceException>(() => { bool k = body.isKinematic; }, "a destroyed body's isKinematic");
            }
        }

        // One hit of the move: the controller, the collider touched, its surface normal, and the
        // whole move's direction and length.
        static void CheckOneHit(ControllerHitRecorder recorder, CharacterController controller, Collider touched,
                                Vector3 normal, Vector3 direction, float length, string what)
        {
            Check.Equal(1, recorder.hits.Count, what + ": one hit");
            if (recorder.hits.Count != 1)
                return;
            ControllerColliderHit hit = recorder.hits[0];
            Check.True(ReferenceEquals(controller, hit.controller), what + ": the controller");
            Check.True(ReferenceEquals(touched, hit.collider), what + ": the collider touched, not " + hit.collider);
            Check.True(ReferenceEquals(touched.gameObject, hit.gameObject), what + ": its game object");
            Check.True(Vector3.Distance(normal, hit.normal) < 1e-4f, what + ": normal " + hit.normal);
            Check.True(Vector3.Distance(direction, hit.moveDirection) < 1e-5f, what + ": move direction " + hit.moveDirection);
            Check.Near(length, hit.moveLength, 1e-5f, what + ": move length");
        }

        [Test]
        public void ACharacterControllerMovesOntoTheFloorAndStopsAtAWall()
        {
            using (Scene scene = new Scene())
            {
                BoxCollider floor = scene.Box(new Vector3(0, -0.5f, 0), new Vector3(20, 1, 20));
                BoxCollider wall = scene.Box(new Vector3(3, 1, 0), new Vector3(1, 4, 4));
                // Radius 0.5 and height 2 (no bounds to size it from), its bottom 0.1 above the floor.
                CharacterController controller = scene.Add<CharacterController>(kCharacterController, new Vector3(0, 1.1f, 0));
                ControllerHitRecorder recorder = controller.gameObject.AddComponent<ControllerHitRecorder>();
                Check.True(controller.Move(new Vector3(0, -0.5f, 0)) == CollisionFlags.Below, "down onto the floor");
                float y = controller.transform.position.y;
                Check.True(Mathf.Abs(y - 1) < 0.1f, "standing on the floor: " + y);
                CheckOneHit(recorder, controller, floor, new Vector3(0, 1, 0), new Vector3(0, -1, 0), 0.5f, "the floor");
                recorder.hits.Clear();
                CollisionFlags flags = controller.Move(new Vector3(5, 0, 0));
                Check.True((flags & CollisionFlags.Sides) != 0, "into the wall: " + flags);
                float x = controller.transform.position.x;
                Check.True(Mathf.Abs(x - 1.92f) < 0.01f, "stopped by the wall's face at 2.5 less radius and skin: " + x);
                // A level move stays clear of the floor by its skin: the wall alone, touched on its face
                // at x 2.5.
                CheckOneHit(recorder, controller, wall, new Vector3(-1, 0, 0), new Vector3(1, 0, 0), 5, "the wall");
                Check.True(Mathf.Abs(recorder.hits[0].point.x - 2.5f) < 0.01f, "the wall's face is touched: " + recorder.hits[0].point);

                Object.DestroyImmediate(controller);
                Check.Throws<NullReferenceException>(() => controller.Move(Vector3.up), "a destroyed controller");
            }
        }

        [Test]
        public void AMeshColliderTakesItsMeshFromScriptsAndLosesItsShapeWithTheMesh()
        {
            using (Scene scene = new Scene())
            {
                Mesh quad = new Mesh();
                quad.vertices = new Vector3[] { new Vector3(0, 0, 2), new Vector3(1, 0, 2), new Vector3(0, 1, 2), new Vector3(1, 1, 2) };
                quad.triangles = new int[] { 0, 1, 2, 2, 1, 3 };
                MeshCollider collider = scene.Add<MeshCollider>(kMeshCollider, Vector3.zero);
                Check.True(collider.sharedMesh == null, "no mesh yet");
                Ray ray = new Ray(new Vector3(0.25f, 0.25f, 0), Vector3.forward);
                Check.False(Physics.Raycast(ray), "nothing to hit without a mesh");

                collider.sharedMesh = quad;
                Check.True(ReferenceEquals(quad, collider.sharedMesh), "the same managed mesh back");
                RaycastHit hit;
                Check.True(Physics.Raycast(ray, out hit, float.PositiveInfinity, -1), "the quad is hit");
                Check.Bits(2f, hit.distance, "distance");
                Check.True(ReferenceEquals(collider, hit.collider), "the mesh collider");

                collider.sharedMesh = null;
                Check.False(Physics.Raycast(ray), "null mesh: no shape");
                collider.sharedMesh = quad;
                Check.True(Physics.Raycast(ray), "the mesh again");
                Object.DestroyImmediate(quad);
                Check.False(Physics.Raycast(ray), "the mesh's deletion removed the shape");
                Check.True(collider.sharedMesh == null, "a deleted mesh reads as null");
            }
        }

        [Test]
        public void TheTwoDimensionalMembersAnswerOverAnEmptyRay()
        {
            RaycastHit2D[] results = new RaycastHit2D[1];
            Ray ray = new Ray(Vector3.zero, Vector3.forward);
            Check.Equal(0, Physics2D.GetRayIntersectionNonAlloc(ray, results, float.PositiveInfinity, -1), "nothing on the ray");
            Check.Equal(0, Physics2D.GetRayIntersectionNonAlloc(ray, null, float.PositiveInfinity, -1), "null array");
            Transform owner = Native.NewTransform("2D body", null);
            try
            {
                Rigidbody2D body = (Rigidbody2D)Native.AddComponent(owner, 50);
                body.AddForce(new Vector2(1, 2));
                body.AddTorque(3);
            }
            finally
            {
                Native.DestroyGameObject(owner);
            }
        }
    }
}
