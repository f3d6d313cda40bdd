// QuarnEngine.Object: the handle's link fields, equality and the truth test, name, text form,
// finding by type, destruction and cloning.
using System;
using System.Reflection;

namespace QuarnEngine.Tests
{
    // Which fields a clone receives: public ones, private ones marked SerializeField, and the own
    // private fields of a class marked SerializePrivateVariables (not its base's).
    public class FieldKeeper : MonoBehaviour
    {
        public int shown;
        [SerializeField] int marked;
        int plain;
        public void Fill(int value) { shown = value; marked = value + 1; plain = value + 2; }
        public string Text { get { return shown + "," + marked + "," + plain; } }
    }

    [SerializePrivateVariables]
    public class PrivateKeeper : FieldKeeper
    {
        int own;
        public void FillOwn(int value) { own = value; }
        public int Own { get { return own; } }
    }

    public class ObjectTests
    {
        static readonly FieldInfo InstanceIdField = typeof(Object).GetField("instanceId", BindingFlags.NonPublic | BindingFlags.Instance);
        static readonly FieldInfo PointerField = typeof(Object).GetField("cachedNativePointer", BindingFlags.NonPublic | BindingFlags.Instance);

        [Test]
        public void HandleStartsWithInstanceIdAndNativePointer()
        {
            Check.True(InstanceIdField != null && InstanceIdField.FieldType == typeof(int), "instanceId is an int32");
            Check.True(PointerField != null && PointerField.FieldType == typeof(IntPtr), "cachedNativePointer is a pointer");
            // The only instance fields of the handle class: derived classes come after them.
            FieldInfo[] fields = typeof(Object).GetFields(BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance);
            Check.Equal(2, fields.Length, "field count");

            GameObject go = new GameObject("Bound");
            Check.True((int)InstanceIdField.GetValue(go) != 0, "a constructed game object is bound");
            Check.True((IntPtr)PointerField.GetValue(go) != IntPtr.Zero, "its pointer is set");
            Check.Equal(go.GetInstanceID(), go.GetHashCode(), "hash is the instance ID");
        }

        [Test]
        public void UnboundHandlesCountAsNull()
        {
            // Handles no engine object stands behind: the GameObject constructor is skipped.
            GameObject a = (GameObject)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GameObject));
            GameObject b = (GameObject)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GameObject));
            GameObject live = new GameObject("Live");

            Check.True(a == null, "dead == null");
            Check.False(a != null, "dead != null is false");
            Check.False(a, "truth test of a dead handle");
            Check.True(a == b, "two dead handles are equal");
            Check.False(a == live, "dead and live differ");
            Check.True(a.Equals(null), "Equals(null) of a dead handle");
            Check.True(a.Equals("not an engine object"), "a non-engine argument compares as null");
            Check.False(live.Equals("not an engine object"), "live receiver against a non-engine argument");
            Check.True(live, "truth test of a live handle");
            Check.Equal("null", a.ToString(), "text form of a dead handle");
            Check.Throws<NullReferenceException>(() => { string n = a.name; }, "name of a dead handle");
            Check.Throws<NullReferenceException>(() => a.name = "x", "renaming a dead handle");
        }

        [Test]
        public void NewAssetHandlesStandForEngineObjects()
        {
            Object[] made = { new PhysicMaterial(), new PhysicsMaterial2D(), new RenderTexture() };
            foreach (Object o in made)
            {
                string kind = o.GetType().Name;
                Check.True(o, kind + ": a live engine object");
                Check.True(o.GetInstanceID() != 0 && (IntPtr)PointerField.GetValue(o) != IntPtr.Zero, kind + ": bound");
                o.name = "made";
                Check.Equal("made", o.name, kind + ": named");
            }
            RenderTexture texture = (RenderTexture)made[2];
            Check.Equal(256, texture.width, "a new render texture's width");
            Check.Equal(256, ((Texture)texture).height, "and height");

            Transform owner = Native.NewTransform("surface", null);
            BoxCollider box = (BoxCollider)Native.AddComponent(owner, 65);
            box.sharedMaterial = (PhysicMaterial)made[0];
            Check.True(box.sharedMaterial == made[0], "a collider takes the new material");
            Object.DestroyImmediate(owner.gameObject);
            foreach (Object o in made)
                Object.DestroyImmediate(o);
        }

        [Test]
        public void NameAndTextForm()
        {
            GameObject go = new GameObject("Player");
            Check.Equal("Player", go.name, "name");
            Check.Equal("Player (QuarnEngine.GameObject)", go.ToString(), "text form");
            go.name = "Renamed \u00e9";
            Check.Equal("Renamed \u00e9", go.name, "non-ASCII name round trip");
            // Hide flags above 15 keep their low four bits; there is no getter, so only the call is
            // checked not to fail.
            go.hideFlags = (HideFlags)0x13;
        }

        [Test]
        public void FindObjectsOfTypeFindsActiveSceneObjects()
        {
            GameObject first = new GameObject("FindFirst");
            GameObject hidden = new GameObject("FindHidden");
            hidden.SetActive(false);
            Object[] found = Object.FindObjectsOfType(typeof(GameObject));
            Check.Equal(typeof(GameObject[]), found.GetType(), "array of the requested type");
            Check.True(Array.IndexOf(found, first) >= 0, "active game object found");
            Check.True(Array.IndexOf(found, hidden) < 0, "inactive game object left out");
            for (int i = 1; i < found.Length; i++)
                Check.True(found[i - 1].GetInstanceID() < found[i].GetInstanceID(), "instance-ID order");
            Check.True(Object.FindObjectOfType(typeof(GameObject)) == found[0], "FindObjectOfType gives element 0");
        }

        [Test]
        public void FindObjectsOfTypeAllAlsoFindsInactiveAndHiddenObjects()
        {
            GameObject shown = new GameObject("AllShown");
            GameObject inactive = new GameObject("AllInactive");
            inactive.SetActive(false);
            GameObject unsaved = new GameObject("AllUnsaved");
            unsaved.hideFlags = HideFlags.DontSave;
            Object[] scene = Object.FindObjectsOfType(typeof(GameObject));
            Object[] all = Resources.FindObjectsOfTypeAll(typeof(GameObject));
            Check.Equal(typeof(GameObject[]), all.GetType(), "array of the requested type");
            Check.True(Array.IndexOf(scene, shown) >= 0 && Array.IndexOf(all, shown) >= 0, "an active object in both");
            Check.True(Array.IndexOf(scene, inactive) < 0 && Array.IndexOf(all, inactive) >= 0, "inactive: only in all");
            Check.True(Array.IndexOf(scene, unsaved) < 0 && Array.IndexOf(all, unsaved) >= 0, "don't-save: only in all");
            for (int i = 1; i < all.Length; i++)
                Check.True(all[i - 1].GetInstanceID() < all[i].GetInstanceID(), "instance-ID order");
            Object[] none = new Object[1];
            CapturedLog log = CapturedLog.Of(() => none = Resources.FindObjectsOfTypeAll(typeof(string)));
            Check.True(none == null, "a type that is no engine object gives null");
            Check.True(log.Only("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is String."), "one message");
        }

        [Test]
        public void FindObjectsOfTypeRefusesTypesThatAreNoEngineObjects()
        {
            Object[] result = new Object[1];
            CapturedLog log = CapturedLog.Of(() => result = Object.FindObjectsOfType(typeof(string)));
            Check.True(result == null, "null result");
            Check.True(log.Only("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is String."), "one message");
            CapturedLog.Of(() => Check.Throws<NullReferenceException>(() => Object.FindObjectOfType(typeof(string)), "FindObjectOfType reads the length of null"));
        }

        [Test]
        public void DestroyedObjectCountsAsNullButKeepsItsInstanceID()
        {
            GameObject go = new GameObject("Doomed");
            int id = go.GetInstanceID();
            Object.Destroy(go);
            Check.True(go != null, "still there until the delayed calls run");
            Native.RunDelayedCalls();
            Check.True(go == null, "go == null");
            Check.True(!go, "!go");
            Check.False(go != null, "go != null is false");
            Check.Equal(id, go.GetInstanceID(), "instance ID unchanged");
            Check.Equal(id, go.GetHashCode(), "hash unchanged");
            Check.Equal("null", go.ToString(), "text form");
            NullReferenceException e = Check.Throws<NullReferenceException>(() => { string n = go.name; }, "reading the name");
            Check.Equal("", e.Message, "raised by the engine with an empty message");
            Check.Throws<NullReferenceException>(() => go.SetActive(true), "any instance call");
        }

        [Test]
        public void DestroyWithoutDelayDisablesBehavioursAtOnce()
        {
            GameObject parent = new GameObject("Parent");
            GameObject child = new GameObject("Child");
            GameObject grandchild = new GameObject("Grandchild");
            child.transform.parent = parent.transform;
            grandchild.transform.parent = child.transform;
            PingReceiver own = parent.AddComponent<PingReceiver>();
            PingReceiver ofChild = child.AddComponent<PingReceiver>();
            PingReceiver ofGrandchild = grandchild.AddComponent<PingReceiver>();
            Object.Destroy(parent);
            Check.False(own.enabled || ofChild.enabled, "the object's and its direct children's behaviours");
            Check.True(ofGrandchild.enabled, "not further down");
            Native.RunDelayedCalls();
            Check.True(parent == null && child == null && grandchild == null && own == null, "the hierarchy is gone");

            GameObject keeper = new GameObject("Keeper");
            PingReceiver alone = keeper.AddComponent<PingReceiver>();
            Object.Destroy(alone, 0.0f);
            Check.False(alone.enabled, "a behaviour itself is disabled");
            Native.RunDelayedCalls();
            Check.True(alone == null && keeper != null, "only the behaviour goes");
            Check.Equal(1, keeper.GetComponents(typeof(Component)).Length, "the transform stays");

            GameObject later = new GameObject("Later");
            PingReceiver waiting = later.AddComponent<PingReceiver>();
            Object.Destroy(later, 1000.0f);
            Check.True(waiting.enabled, "a delayed destroy disables nothing yet");
            Native.RunDelayedCalls();
            Check.True(later != null, "and is not due");
            Object.DestroyImmediate(later);
        }

        [Test]
        public void DestroyAndKeepIgnoreNullAndDeadHandles()
        {
            GameObject dead = new GameObject("Dead");
            Object.DestroyImmediate(dead, true);
            Check.True(dead == null, "immediate destruction, the asset flag makes no difference");
            CapturedLog log = CapturedLog.Of(() =>
            {
                Object.Destroy(null);
                Object.Destroy(dead, 0.0f);
                Object.DestroyImmediate(null);
                Object.DestroyImmediate(dead);
                Object.DontDestroyOnLoad(null);
                Object.DontDestroyOnLoad(dead);
                Native.RunDelayedCalls();
            });
            Check.Equal(0, log.Texts.Length, "nothing happens, nothing is logged");
            GameObject kept = new GameObject("Kept");
            Object.DontDestroyOnLoad(kept);
            Check.True(kept != null, "a kept object is still there");
        }

        [Test]
        public void InstantiateCopiesTheHierarchyWithItsScripts()
        {
            Journal.Take();
            GameObject original = new GameObject("Original");
            original.AddComponent<PingReceiver>();
            GameObject child = new GameObject("Child");
            child.transform.parent = original.transform;

            GameObject copy = (GameObject)Object.Instantiate(original);
            Check.Equal("Original(Clone)", copy.name, "the copy's name");
            Check.True(copy != original && copy.GetInstanceID() != original.GetInstanceID(), "a new object");
            Check.Equal(1, copy.transform.childCount, "the child is copied");
            Check.True(copy.transform.GetChild(0).gameObject != child, "as a new object");
            PingReceiver script = copy.GetComponent<PingReceiver>();
            Check.True(script != null && script != original.GetComponent<PingReceiver>(), "the script is copied");
            copy.SendMessage("Ping");
            Check.Equal("Original(Clone):PingReceiver", Journal.Take(), "and receives messages");

            Vector3 at = new Vector3(1.0f, 2.0f, 3.0f);
            GameObject placed = (GameObject)Object.Instantiate(original, at, Quaternion.identity);
            Check.Bits(at, placed.transform.position, "placed at the position");

            PingReceiver scriptCopy = (PingReceiver)Object.Instantiate(original.GetComponent<PingReceiver>());
            Check.True(scriptCopy.gameObject != original && scriptCopy.gameObject.name == "Original(Clone)", "a component copies its game object");

            ArgumentException e = Check.Throws<ArgumentException>(() => Object.Instantiate(null), "null original");
            Check.Equal("The object you want to instantiate is null.", e.Message, "its message");
            Check.Throws<ArgumentException>(() => Object.Instantiate(null, at, Quaternion.identity), "null original at a pose");
            Object.DestroyImmediate(child);
            Object.DestroyImmediate(original);
            Check.Throws<NullReferenceException>(() => Object.Instantiate(original), "a dead original");
        }

        [Test]
        public void CloneCarriesTheFieldsTheSerializationAttributesMark()
        {
            FieldKeeper keeper = new GameObject("Keeper").AddComponent<FieldKeeper>();
            keeper.Fill(10);
            PrivateKeeper privateKeeper = new GameObject("PrivateKeeper").AddComponent<PrivateKeeper>();
            privateKeeper.Fill(20);
            privateKeeper.FillOwn(7);

            FieldKeeper copy = (FieldKeeper)Object.Instantiate(keeper);
            Check.Equal("10,11,0", copy.Text, "public and SerializeField fields, not a plain private one");
            PrivateKeeper privateCopy = (PrivateKeeper)Object.Instantiate(privateKeeper);
            Check.Equal(7, privateCopy.Own, "the marked class's own private field");
            Check.Equal("20,21,0", privateCopy.Text, "its base's plain private field is not carried");
            foreach (FieldKeeper made in new FieldKeeper[] { keeper, copy, privateKeeper, privateCopy })
                Object.DestroyImmediate(made.gameObject);
        }
    }
}
