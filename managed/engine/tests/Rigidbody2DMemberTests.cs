// The 2D rigid body's and colliders' script members over the engine's 2D world: what is set reads
// back (clamped where the engine clamps), and a body moved by its velocity, by its position or by
// MovePosition shows it on its transform after a fixed step.
using System;
using System.Collections.Generic;

namespace QuarnEngine.Tests
{
    public class Rigidbody2DMemberTests
    {
        const int kRigidbody2D = 50;
        const int kCircleCollider2D = 58;
        const int kPolygonCollider2D = 60;
        const int kBoxCollider2D = 61;
        const int kEdgeCollider2D = 68;

        // A game object at the position, with the collider of the class, and a body without
        // gravity unless asked (0: no collider).
        static Rigidbody2D Body(string name, Vector2 at, int collider, List<Transform> made, float gravityScale = 0)
        {
            Transform owner = Native.NewTransform(name, null);
            made.Add(owner);
            owner.position = new Vector3(at.x, at.y, 0);
            if (collider != 0)
                Native.AddComponent(owner, collider);
            Rigidbody2D body = (Rigidbody2D)Native.AddComponent(owner, kRigidbody2D);
            body.gravityScale = gravityScale;
            return body;
        }

        static void Destroy(List<Transform> made)
        {
            foreach (Transform owner in made)
                Native.DestroyGameObject(owner);
        }

        static void Near(Vector2 expected, Vector2 actual, float tolerance, string what)
        {
            Check.True((expected - actual).magnitude <= tolerance, what + ": expected " + expected + ", got " + actual);
        }

        [Test]
        public void TheBodysSettingsReadBackClampedAsTheEngineKeepsThem()
        {
            List<Transform> made = new List<Transform>();
            try
            {
                Rigidbody2D body = Body("Settings", Vector2.zero, kBoxCollider2D, made);
                // member, value set, value read back
                object[][] cases =
                {
                    new object[] { "mass", 2.5f, 2.5f },
                    new object[] { "mass", 0f, 1e-4f },
                    new object[] { "mass", 1e9f, 1e6f },
                    new object[] { "gravityScale", -3f, -3f },
                    new object[] { "gravityScale", 1e9f, 1e6f },
                    new object[] { "drag", 0.5f, 0.5f },
                    new object[] { "drag", -1f, 0f },
                    new object[] { "angularDrag", 2f, 2f },
                    new object[] { "angularDrag", 1e9f, 1e6f },
                };
                foreach (object[] row in cases)
                {
                    string member = (string)row[0];
                    float value = (float)row[1];
                    float read = 0;
                    switch (member)
                    {
                    case "mass": body.mass = value; read = body.mass; break;
                    case "gravityScale": body.gravityScale = value; read = body.gravityScale; break;
                    case "drag": body.drag = value; read = body.drag; break;
                    case "angularDrag": body.angularDrag = value; read = body.angularDrag; break;
                    }
                    Check.Bits((float)row[2], read, member + " = " + value);
                }
                foreach (bool value in new bool[] { true, false, true })
                {
                    body.isKinematic = value;
                    Check.Equal(value, body.isKinematic, "isKinematic = " + value);
                    body.fixedAngle = value;
                    Check.Equal(value, body.fixedAngle, "fixedAngle = " + value);
                }
            }
            finally
            {
                Destroy(made);
            }
        }

        [Test]
        public void TheLiveBodysPlaceAndVelocitiesReadBackAndTheTransformFollowsAfterAStep()
        {
            List<Transform> made = new List<Transform>();
            try
            {
                Rigidbody2D body = Body("Live", new Vector2(1, 2), kBoxCollider2D, made);
                body.angularDrag = 0;
                Near(new Vector2(1, 2), body.position, 1e-6f, "the body starts at its transform");

                body.position = new Vector2(-3, 4);
                body.rotation = 30;
                Near(new Vector2(-3, 4), body.position, 1e-6f, "position");
                Check.Near(30, body.rotation, 1e-4f, "rotation in degrees");
                Check.Near(1, body.transform.position.x, 1e-6f, "the transform waits for the step");

                body.velocity = new Vector2(5, -1);
                body.angularVelocity = 90;
                Near(new Vector2(5, -1), body.velocity, 1e-6f, "velocity");
                Check.Near(90, body.angularVelocity, 1e-3f, "angular velocity in degrees per second");

                // Ten steps of 0.02 s: 1 unit right, 0.2 down, 18 degrees more.
                Native.PhysicsSteps(10);
                Near(new Vector2(-2, 3.8f), body.position, 1e-3f, "the velocity moved the body");
                Near(new Vector2(-2, 3.8f), body.transform.position, 1e-3f, "and its transform");
                Check.Near(48, body.rotation, 0.05f, "the angular velocity turned it");
                Check.Near(48, body.transform.eulerAngles.z, 0.05f, "and its transform");

                body.Sleep();
                Check.True(body.IsSleeping(), "put to sleep");
                body.WakeUp();
                Check.False(body.IsSleeping(), "woken");

                body.isKinematic = true;
                Near(Vector2.zero, body.velocity, 0, "becoming kinematic stops the body");
                Check.Bits(0, body.angularVelocity, "and its turning");
            }
            finally
            {
                Destroy(made);
            }
        }

        [Test]
        public void MovePositionAndMoveRotationGetThereInOneStepAndPushWhatIsInTheWay()
        {
            List<Transform> made = new List<Transform>();
            try
            {
                Rigidbody2D paddle = Body("Paddle", Vector2.zero, kBoxCollider2D, made);
                paddle.isKinematic = true;
                Rigidbody2D ball = Body("Ball", new Vector2(1.2f, 0), kCircleCollider2D, made);

                // Farther than Box2D lets a body travel in one step: the kinematic body still ends there.
                paddle.MovePosition(new Vector2(0, 5));
                Near(Vector2.zero, paddle.position, 0, "nothing moves before the step");
                Native.PhysicsSteps(1);
                Near(new Vector2(0, 5), paddle.position, 1e-5f, "one step later the body is there");
                Near(new Vector2(0, 5), paddle.transform.position, 1e-5f, "and its transform");
                Near(Vector2.zero, paddle.velocity, 0, "its own velocity is back");
                Native.PhysicsSteps(1);
                Near(new Vector2(0, 5), paddle.position, 0, "a move lasts one step");

                paddle.MoveRotation(45);
                Native.PhysicsSteps(1);
                Check.Near(45, paddle.rotation, 1e-3f, "turned in one step");
                Check.Bits(0, paddle.angularVelocity, "its own turning is back");
                paddle.MoveRotation(0);
                paddle.MovePosition(new Vector2(0, 0));
                Native.PhysicsSteps(1);

                // Sliding right in small moves, the paddle meets the ball and pushes it on.
                for (int i = 1; i <= 25; ++i)
                {
                    paddle.MovePosition(new Vector2(0.04f * i, 0));
                    Native.PhysicsSteps(1);
                }
                Near(new Vector2(1, 0), paddle.position, 1e-4f, "the paddle went its way");
                Check.True(ball.position.x > 1.5f && ball.velocity.x > 0, "the ball was pushed: " + ball.position + " " + ball.velocity);

                // A dynamic body keeps its own velocity after a move.
                ball.position = new Vector2(10, 0);
                ball.velocity = new Vector2(0, 1);
                Native.PhysicsSteps(1);
                ball.MovePosition(new Vector2(12, 0));
                Native.PhysicsSteps(1);
                Check.Near(12, ball.position.x, 1e-3f, "the dynamic body got there");
                Near(new Vector2(0, 1), ball.velocity, 1e-3f, "with its own velocity back");
            }
            finally
            {
                Destroy(made);
            }
        }

        [Test]
        public void TheCollidersShapesReadBackAndATriggerLetsABodyThrough()
        {
            List<Transform> made = new List<Transform>();
            try
            {
                Transform owner = Native.NewTransform("Shapes", null);
                made.Add(owner);
                BoxCollider2D box = (BoxCollider2D)Native.AddComponent(owner, kBoxCollider2D);
                // value set, value read back
                Vector2[][] sizes =
                {
                    new[] { new Vector2(2, 3), new Vector2(2, 3) },
                    new[] { new Vector2(-1, 0), new Vector2(1e-4f, 1e-4f) },
                    new[] { new Vector2(float.NaN, 2), new Vector2(1, 1) },
                    new[] { new Vector2(float.PositiveInfinity, 2), new Vector2(1, 1) },
                };
                foreach (Vector2[] row in sizes)
                {
                    box.size = row[0];
                    Near(row[1], box.size, 0, "box size " + row[0]);
                }
                box.center = new Vector2(0.5f, -0.25f);
                Near(new Vector2(0.5f, -0.25f), box.center, 0, "box centre");
                box.center = new Vector2(float.NaN, 1);
                Near(Vector2.zero, box.center, 0, "a centre that is not finite: the origin");

                Transform roundOwner = Native.NewTransform("Round", null);
                made.Add(roundOwner);
                CircleCollider2D circle = (CircleCollider2D)Native.AddComponent(roundOwner, kCircleCollider2D);
                float[][] radii = { new[] { 2f, 2f }, new[] { 0f, 1e-4f }, new[] { 1e9f, 1e6f }, new[] { float.NaN, 0.5f } };
                foreach (float[] row in radii)
                {
                    circle.radius = row[0];
                    Check.Bits(row[1], circle.radius, "circle radius " + row[0]);
                }
                circle.center = new Vector2(1, 2);
                Near(new Vector2(1, 2), circle.center, 0, "circle centre");

                EdgeCollider2D edge = (EdgeCollider2D)Native.AddComponent(Native.NewTransform("Edge", null), kEdgeCollider2D);
                made.Add(edge.transform);
                Vector2[] line = { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1) };
                edge.points = line;
                Vector2[] readLine = edge.points;
                Check.Equal(3, readLine.Length, "edge points");
                Near(line[2], readLine[2], 0, "the last edge point");
                readLine[0] = new Vector2(9, 9);
                Near(Vector2.zero, edge.points[0], 0, "the points read are a copy");

                PolygonCollider2D polygon =
                    (PolygonCollider2D)Native.AddComponent(Native.NewTransform("Polygon", null), kPolygonCollider2D);
                made.Add(polygon.transform);
                Vector2[] triangle = { new Vector2(0, 0), new Vector2(2, 0), new Vector2(0, 2) };
                polygon.points = triangle;
                Check.Equal(3, polygon.points.Length, "polygon points");
                Near(triangle[1], polygon.points[1], 0, "the second polygon point");

                Check.True(box.sharedMaterial == null, "no material of its own");

                // A box falls onto a floor, or through it once the floor is a trigger.
                Transform floorOwner = Native.NewTransform("Floor", null);
                made.Add(floorOwner);
                floorOwner.position = new Vector3(20, -0.5f, 0);
                BoxCollider2D floor = (BoxCollider2D)Native.AddComponent(floorOwner, kBoxCollider2D);
                floor.size = new Vector2(10, 1);
                Check.False(floor.isTrigger, "solid by default");
                Rigidbody2D drop = Body("Drop", new Vector2(20, 2), kBoxCollider2D, made, 1);
                Native.PhysicsSteps(100);
                Check.Near(0.5f, drop.position.y, 0.05f, "resting on the solid floor");
                floor.isTrigger = true;
                Check.True(floor.isTrigger, "a trigger now");
                drop.WakeUp();
                Native.PhysicsSteps(50);
                Check.True(drop.position.y < -1, "fell through the trigger: " + drop.position.y);
            }
            finally
            {
                Destroy(made);
            }
        }

        [Test]
        public void ADestroyedBodyOrColliderRaisesNullReference()
        {
            Transform owner = Native.NewTransform("Gone", null);
            BoxCollider2D box = (BoxCollider2D)Native.AddComponent(owner, kBoxCollider2D);
            Rigidbody2D body = (Rigidbody2D)Native.AddComponent(owner, kRigidbody2D);
            Native.DestroyGameObject(owner);
            Check.Throws<NullReferenceException>(() => { Vector2 v = body.velocity; }, "velocity of a destroyed body");
            Check.Throws<NullReferenceException>(() => body.MovePosition(Vector2.one), "MovePosition of a destroyed body");
            Check.Throws<NullReferenceException>(() => { bool k = body.isKinematic; }, "isKinematic of a destroyed body");
            Check.Throws<NullReferenceException>(() => { Vector2 s = box.size; }, "size of a destroyed collider");
            Check.Throws<NullReferenceException>(() => { bool t = box.isTrigger; }, "isTrigger of a destroyed collider");
        }
    }
}
