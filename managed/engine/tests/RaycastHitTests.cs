// Ray-cast hit records: their collider and the rigid body behind it, with the 3D and 2D physics
// modules the host links.
using System;
using System.Reflection;

namespace QuarnEngine.Tests
{
    public class RaycastHitTests
    {
        const int kBoxCollider = 65;
        const int kBoxCollider2D = 61;
        const int kRigidbody2D = 50;

        // Hits are filled only by the engine; the tests write the collider as the engine would.
        static RaycastHit HitOn(Collider collider)
        {
            object boxed = new RaycastHit();
            typeof(RaycastHit).GetField("m_Collider", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, collider);
            return (RaycastHit)boxed;
        }

        static RaycastHit2D HitOn(Collider2D collider)
        {
            object boxed = new RaycastHit2D();
            typeof(RaycastHit2D).GetField("m_Collider", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, collider);
            return (RaycastHit2D)boxed;
        }

        [Test]
        public void AHitOfNoColliderHasNoRigidBody()
        {
            RaycastHit hit = new RaycastHit();
            Check.True(hit.collider == null, "3D collider");
            Check.True(hit.rigidbody == null, "3D rigid body");
            Check.Bits(Vector3.zero, hit.point, "3D point");
            Check.Bits(0f, hit.distance, "3D distance");
            RaycastHit2D hit2D = new RaycastHit2D();
            Check.True(hit2D.collider == null, "2D collider");
            Check.True(hit2D.rigidbody == null, "2D rigid body");
        }

        [Test]
        public void AHitsRigidBodyIsTheOneThePhysicsComponentsAttachToItsCollider()
        {
            // A 3D collider sits on a static actor until rigid bodies exist: no body.
            Transform owner = Native.NewTransform("3D collider", null);
            try
            {
                Collider box = (Collider)Native.AddComponent(owner, kBoxCollider);
                Check.True(box.attachedRigidbody == null, "3D: attached");
                Check.True(HitOn(box).rigidbody == null, "3D: through a hit");
            }
            finally
            {
                Native.DestroyGameObject(owner);
            }

            // A 2D collider on a game object with a 2D rigid body is held by that body; one alone by
            // none (it sits on the world's ground).
            Transform withBody = Native.NewTransform("2D with body", null);
            Collider2D collider = (Collider2D)Native.AddComponent(withBody, kBoxCollider2D);
            Component body = Native.AddComponent(withBody, kRigidbody2D);
            Transform alone = Native.NewTransform("2D alone", null);
            Collider2D lone = (Collider2D)Native.AddComponent(alone, kBoxCollider2D);
            try
            {
                Check.True(collider != null && body != null && lone != null, "2D: components made");
                Check.True(ReferenceEquals(body, collider.attachedRigidbody), "2D: attached body");
                Check.True(ReferenceEquals(body, HitOn(collider).rigidbody), "2D: body through a hit");
                Check.True(lone.attachedRigidbody == null, "2D: a collider without a body");
                Check.True(HitOn(lone).rigidbody == null, "2D: a hit on a collider without a body");
            }
            finally
            {
                Native.DestroyGameObject(withBody);
                Native.DestroyGameObject(alone);
            }
        }

        [Test]
        public void AHitOnADestroyedColliderHasNoRigidBodyWithoutAskingTheCollider()
        {
            Transform owner = Native.NewTransform("destroyed colliders", null);
            Collider collider = (Collider)Native.AddComponent(owner, kBoxCollider);
            Collider2D collider2D = (Collider2D)Native.AddComponent(owner, kBoxCollider2D);
            Native.AddComponent(owner, kRigidbody2D);
            RaycastHit hit = HitOn(collider);
            RaycastHit2D hit2D = HitOn(collider2D);
            Native.DestroyGameObject(owner);
            // The hit keeps the dead handle; asking the collider itself would raise.
            Check.True(ReferenceEquals(collider, hit.collider), "3D hit keeps its collider");
            Check.True(hit.rigidbody == null, "3D rigid body");
            Check.Throws<NullReferenceException>(() => { object o = collider.attachedRigidbody; }, "3D collider asked");
            Check.True(ReferenceEquals(collider2D, hit2D.collider), "2D hit keeps its collider");
            Check.True(hit2D.rigidbody == null, "2D rigid body");
            Check.Throws<NullReferenceException>(() => { object o = collider2D.attachedRigidbody; }, "2D collider asked");
        }
    }
}
