// Ray-cast hit records: their collider and the rigid body behind it, with the physics module the
// host links (3D) and the host's stand-ins for the 2D components (scripting/testhost).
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

            // Each case: collider class, rigid body class, and how to read the collider's body
            // directly and through a hit on it.
            object[][] cases =
            {
                new object[] { "2D", kBoxCollider2D, kRigidbody2D,
                    (Func<Component, Object>)(c => ((Collider2D)c).attachedRigidbody),
                    (Func<Component, Object>)(c => HitOn((Collider2D)c).rigidbody) },
            };
            foreach (object[] c in cases)
            {
                string label = (string)c[0];
                Func<Component, Object> attached = (Func<Component, Object>)c[3];
                Func<Component, Object> throughHit = (Func<Component, Object>)c[4];
                Transform withBody = Native.NewTransform(label + " with body", null);
                Component collider = Native.AddComponent(withBody, (int)c[1]);
                Component body = Native.AddComponent(withBody, (int)c[2]);
                Transform alone = Native.NewTransform(label + " alone", null);
                Component lone = Native.AddComponent(alone, (int)c[1]);
                try
                {
                    Check.True(collider != null && body != null && lone != null, label + ": stand-ins made");
                    // Without the 2D world no 2D collider is in a simulation.
                    Check.True(attached(collider) == null, label + ": no physics, attached");
                    Check.True(throughHit(collider) == null, label + ": no physics, through a hit");

                    Native.SetPhysicsStandIn(true);
                    Check.True(ReferenceEquals(body, attached(collider)), label + ": attached body");
                    Check.True(ReferenceEquals(body, throughHit(collider)), label + ": body through a hit");
                    Check.True(attached(lone) == null, label + ": a collider without a body");
                    Check.True(throughHit(lone) == null, label + ": a hit on a collider without a body");
                }
                finally
                {
                    Native.SetPhysicsStandIn(false);
                    Native.DestroyGameObject(withBody);
                    Native.DestroyGameObject(alone);
                }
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
            Native.SetPhysicsStandIn(true);
            try
            {
                Native.DestroyGameObject(owner);
                // The hit keeps the dead handle; asking the collider itself would raise.
                Check.True(ReferenceEquals(collider, hit.collider), "3D hit keeps its collider");
                Check.True(hit.rigidbody == null, "3D rigid body");
                Check.Throws<NullReferenceException>(() => { object o = collider.attachedRigidbody; }, "3D collider asked");
                Check.True(ReferenceEquals(collider2D, hit2D.collider), "2D hit keeps its collider");
                Check.True(hit2D.rigidbody == null, "2D rigid body");
                Check.Throws<NullReferenceException>(() => { object o = collider2D.attachedRigidbody; }, "2D collider asked");
            }
            finally
            {
                Native.SetPhysicsStandIn(false);
            }
        }
    }
}
