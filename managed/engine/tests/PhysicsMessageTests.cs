// Trigger and collision messages of the 3D and 2D worlds reaching script receivers: a body falls
// through a trigger onto a floor, rests, and is kicked off again; the receivers note every message
// with the step it came in.
using System;
using System.Collections.Generic;

namespace QuarnEngine.Tests
{
    // Notes "<step> <receiver> <message> <other collider>" for every trigger and collision message of
    // both worlds, and keeps the first collision record each receiver got.
    public class ContactRecorder : MonoBehaviour
    {
        public static int step;
        public static readonly List<string> notes = new List<string>();
        public static readonly Dictionary<string, Collision> firstCollision = new Dictionary<string, Collision>();
        public static readonly Dictionary<string, Collision2D> firstCollision2D = new Dictionary<string, Collision2D>();

        void Note(string message, Component other)
        {
            notes.Add(step + " " + name + " " + message + " " + (other != null ? other.name : "none"));
        }

        void OnTriggerEnter(Collider other) { Note("OnTriggerEnter", other); }
        void OnTriggerStay(Collider other) { Note("OnTriggerStay", other); }
        void OnTriggerExit(Collider other) { Note("OnTriggerExit", other); }
        void OnCollisionEnter(Collision collision)
        {
            if (!firstCollision.ContainsKey(name))
                firstCollision[name] = collision;
            Note("OnCollisionEnter", collision.collider);
        }
        void OnCollisionStay(Collision collision) { Note("OnCollisionStay", collision.collider); }
        void OnCollisionExit(Collision collision) { Note("OnCollisionExit", collision.collider); }

        void OnTriggerEnter2D(Collider2D other) { Note("OnTriggerEnter2D", other); }
        void OnTriggerStay2D(Collider2D other) { Note("OnTriggerStay2D", other); }
        void OnTriggerExit2D(Collider2D other) { Note("OnTriggerExit2D", other); }
        void OnCollisionEnter2D(Collision2D collision)
        {
            if (!firstCollision2D.ContainsKey(name))
                firstCollision2D[name] = collision;
            Note("OnCollisionEnter2D", collision.collider);
        }
        void OnCollisionStay2D(Collision2D collision) { Note("OnCollisionStay2D", collision.collider); }
        void OnCollisionExit2D(Collision2D collision) { Note("OnCollisionExit2D", collision.collider); }

        public static void Clear()
        {
            step = 0;
            notes.Clear();
            firstCollision.Clear();
            firstCollision2D.Clear();
        }
    }

    public class PhysicsMessageTests
    {
        const int kBoxCollider = 65;
        const int kRigidbody = 54;
        const int kBoxCollider2D = 61;
        const int kRigidbody2D = 50;

        static Transform Owner(string name, Vector3 position, List<Transform> made)
        {
            Transform owner = Native.NewTransform(name, null);
            owner.position = position;
            owner.gameObject.AddComponent<ContactRecorder>();
            made.Add(owner);
            return owner;
        }

        static void Step(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                ContactRecorder.step++;
                Native.PhysicsSteps(1);
            }
        }

        // The steps of the notes that match "<receiver> <message> <other>", in order.
        static List<int> StepsOf(string what)
        {
            List<int> steps = new List<int>();
            foreach (string note in ContactRecorder.notes)
            {
                int space = note.IndexOf(' ');
                if (note.Substring(space + 1) == what)
                    steps.Add(int.Parse(note.Substring(0, space)));
            }
            return steps;
        }

        static string Notes()
        {
            return string.Join("\n", ContactRecorder.notes.ToArray());
        }

        // Every step from first to last, one note each.
        static bool Consecutive(List<int> steps)
        {
            for (int i = 1; i < steps.Count; ++i)
                if (steps[i] != steps[i - 1] + 1)
                    return false;
            return steps.Count > 0;
        }

        // The steps of the notes before the given step.
        static List<int> Before(List<int> steps, int step)
        {
            return steps.FindAll(s => s < step);
        }

        // The shared checks of a fall through Gate onto Floor and the kick off it after step kick,
        // for both worlds (suffix "" or "2D"). The 3D world reports a touch as staying from the step
        // it starts (firstStay 0), the 2D world from the step after (1); either reports the end of a
        // touch in the first or second step after the kick (the second when the worlds find contacts
        // before they move the bodies).
        static void CheckFallAndKick(string suffix, int kick, int firstStay)
        {
            string all = Notes();
            List<int> dropLand = StepsOf("Drop" + suffix + " OnCollisionEnter" + suffix + " Floor" + suffix);
            List<int> floorLand = StepsOf("Floor" + suffix + " OnCollisionEnter" + suffix + " Drop" + suffix);
            Check.True(dropLand.Count == 1 && floorLand.Count == 1 && dropLand[0] == floorLand[0],
                       suffix + ": one collision enter to each, in one step\n" + all);
            int landing = dropLand[0];

            // On the way down (the kick sends Drop up through Gate again).
            List<int> gateEnter = Before(StepsOf("Gate" + suffix + " OnTriggerEnter" + suffix + " Drop" + suffix), landing);
            List<int> dropEnter = Before(StepsOf("Drop" + suffix + " OnTriggerEnter" + suffix + " Gate" + suffix), landing);
            List<int> gateExit = Before(StepsOf("Gate" + suffix + " OnTriggerExit" + suffix + " Drop" + suffix), landing);
            List<int> dropExit = Before(StepsOf("Drop" + suffix + " OnTriggerExit" + suffix + " Gate" + suffix), landing);
            Check.True(gateEnter.Count == 1 && dropEnter.Count == 1 && gateEnter[0] == dropEnter[0],
                       suffix + ": one trigger enter to each, in one step\n" + all);
            Check.True(gateExit.Count == 1 && dropExit.Count == 1 && gateExit[0] == dropExit[0] && gateExit[0] > gateEnter[0],
                       suffix + ": one trigger exit to each, in one later step, before the landing\n" + all);
            List<int> gateStay = Before(StepsOf("Gate" + suffix + " OnTriggerStay" + suffix + " Drop" + suffix), landing);
            List<int> dropStay = Before(StepsOf("Drop" + suffix + " OnTriggerStay" + suffix + " Gate" + suffix), landing);
            Check.True(Consecutive(gateStay) && gateStay[0] == gateEnter[0] + 1 && gateStay[gateStay.Count - 1] == gateExit[0] - 1 &&
                       string.Join(",", gateStay.ConvertAll(x => x.ToString()).ToArray()) ==
                       string.Join(",", dropStay.ConvertAll(x => x.ToString()).ToArray()),
                       suffix + ": a trigger stay to each every step of the overlap\n" + all);

            List<int> dropOff = StepsOf("Drop" + suffix + " OnCollisionExit" + suffix + " Floor" + suffix);
            List<int> floorOff = StepsOf("Floor" + suffix + " OnCollisionExit" + suffix + " Drop" + suffix);
            Check.True(dropOff.Count == 1 && floorOff.Count == 1 && dropOff[0] == floorOff[0] &&
                       (dropOff[0] == kick + 1 || dropOff[0] == kick + 2),
                       suffix + ": one collision exit to each, right after the kick\n" + all);
            List<int> dropStays = StepsOf("Drop" + suffix + " OnCollisionStay" + suffix + " Floor" + suffix);
            List<int> floorStays = StepsOf("Floor" + suffix + " OnCollisionStay" + suffix + " Drop" + suffix);
            Check.True(Consecutive(dropStays) && dropStays[0] == landing + firstStay && dropStays[dropStays.Count - 1] == dropOff[0] - 1 &&
                       dropStays.Count == floorStays.Count && floorStays[0] == dropStays[0],
                       suffix + ": a collision stay to each every step of the touch\n" + all);
            Check.True(StepsOf("Gate" + suffix + " OnCollisionEnter" + suffix + " Drop" + suffix).Count == 0 &&
                       StepsOf("Drop" + suffix + " OnCollisionEnter" + suffix + " Gate" + suffix).Count == 0,
                       suffix + ": a trigger gives no collision\n" + all);
        }

        [Test]
        public void ABodyFallingThroughATriggerOntoAFloorSendsTheMessages()
        {
            ContactRecorder.Clear();
            List<Transform> made = new List<Transform>();
            try
            {
                BoxCollider floor = (BoxCollider)Native.AddComponent(Owner("Floor", new Vector3(0, -0.5f, 0), made), kBoxCollider);
                floor.size = new Vector3(20, 1, 20);
                BoxCollider gate = (BoxCollider)Native.AddComponent(Owner("Gate", new Vector3(0, 3, 0), made), kBoxCollider);
                gate.size = new Vector3(4, 0.5f, 4);
                gate.isTrigger = true;
                Transform drop = Owner("Drop", new Vector3(0, 5, 0), made);
                BoxCollider dropBox = (BoxCollider)Native.AddComponent(drop, kBoxCollider);
                Rigidbody body = (Rigidbody)Native.AddComponent(drop, kRigidbody);

                Step(80);
                Check.True(Mathf.Abs(drop.position.y - 0.5f) < 0.01f, "resting on the floor: " + drop.position.y);
                body.AddForce(Vector3.up * 10, ForceMode.VelocityChange);
                Step(10);
                CheckFallAndKick("", 80, 0);

                // Seen from Drop: the floor's collider, no body; from Floor: Drop's collider and body.
                Collision atDrop = ContactRecorder.firstCollision["Drop"];
                Collision atFloor = ContactRecorder.firstCollision["Floor"];
                Check.True(ReferenceEquals(floor, atDrop.collider) && atDrop.rigidbody == null, "Drop's record names the floor");
                Check.True(ReferenceEquals(dropBox, atFloor.collider) && ReferenceEquals(body, atFloor.rigidbody),
                           "Floor's record names Drop's collider and body");
                Check.True(atDrop.contacts.Length > 0 && atFloor.contacts.Length > 0, "contact points");
                Check.True(Vector3.Distance(atDrop.contacts[0].normal, -atFloor.contacts[0].normal) < 1e-5f,
                           "the normals are negated: " + atDrop.contacts[0].normal + " " + atFloor.contacts[0].normal);
            }
            finally
            {
                foreach (Transform owner in made)
                    Native.DestroyGameObject(owner);
                ContactRecorder.Clear();
            }
        }

        [Test]
        public void A2DBodyFallingThroughA2DTriggerOntoA2DFloorSendsThe2DMessages()
        {
            ContactRecorder.Clear();
            List<Transform> made = new List<Transform>();
            try
            {
                BoxCollider2D floor = (BoxCollider2D)Native.AddComponent(Owner("Floor2D", new Vector3(0, -0.5f, 0), made), kBoxCollider2D);
                floor.size = new Vector2(20, 1);
                BoxCollider2D gate = (BoxCollider2D)Native.AddComponent(Owner("Gate2D", new Vector3(0, 3, 0), made), kBoxCollider2D);
                gate.size = new Vector2(4, 0.5f);
                gate.isTrigger = true;
                Transform drop = Owner("Drop2D", new Vector3(0, 5, 0), made);
                BoxCollider2D dropBox = (BoxCollider2D)Native.AddComponent(drop, kBoxCollider2D);
                Rigidbody2D body = (Rigidbody2D)Native.AddComponent(drop, kRigidbody2D);

                Step(80);
                Check.True(Mathf.Abs(drop.position.y - 0.5f) < 0.05f, "resting on the floor: " + drop.position.y);
                // A force over one step of 0.02 s: 40 m/s up for a 1 kg box.
                body.AddForce(new Vector2(0, 2000));
                Step(10);
                CheckFallAndKick("2D", 80, 1);

                Collision2D atDrop = ContactRecorder.firstCollision2D["Drop2D"];
                Collision2D atFloor = ContactRecorder.firstCollision2D["Floor2D"];
                Check.True(ReferenceEquals(floor, atDrop.collider) && atDrop.rigidbody == null, "Drop2D's record names the floor");
                Check.True(ReferenceEquals(dropBox, atFloor.collider) && ReferenceEquals(body, atFloor.rigidbody),
                           "Floor2D's record names Drop2D's collider and body");
                // Captured as the pair starts touching, the receiver's velocity less the other's: Drop
                // falls at metres per second.
                Check.True(atDrop.relativeVelocity.y < -1 && (atDrop.relativeVelocity + atFloor.relativeVelocity).magnitude <
                           1e-4f * atDrop.relativeVelocity.magnitude,
                           "opposite relative velocities: " + atDrop.relativeVelocity + " " + atFloor.relativeVelocity);
            }
            finally
            {
                foreach (Transform owner in made)
                    Native.DestroyGameObject(owner);
                ContactRecorder.Clear();
            }
        }
    }
}
