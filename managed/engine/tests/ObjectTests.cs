// QuarnEngine.Object: the handle's link fields, equality and the truth test, name, text form and
// finding by type.
using System;
using System.Reflection;

namespace QuarnEngine.Tests
{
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
        public void FindObjectsOfTypeRefusesTypesThatAreNoEngineObjects()
        {
            Object[] result = new Object[1];
            CapturedLog log = CapturedLog.Of(() => result = Object.FindObjectsOfType(typeof(string)));
            Check.True(result == null, "null result");
            Check.True(log.Only("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is String."), "one message");
            CapturedLog.Of(() => Check.Throws<NullReferenceException>(() => Object.FindObjectOfType(typeof(string)), "FindObjectOfType reads the length of null"));
        }
    }
}
