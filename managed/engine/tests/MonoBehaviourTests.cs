// Script behaviours from scripts: messages by method name reaching script receivers, component
// searches by script class, and coroutines started and stopped through MonoBehaviour.
using System;
using System.Collections;
using System.Collections.Generic;

namespace QuarnEngine.Tests
{
    // What the receivers below saw, in order.
    public static class Journal
    {
        public static readonly List<string> Entries = new List<string>();

        public static void Note(string entry)
        {
            Entries.Add(entry);
        }

        public static string Take()
        {
            string all = string.Join(",", Entries.ToArray());
            Entries.Clear();
            return all;
        }
    }

    public interface IPingable
    {
    }

    public class PingReceiver : MonoBehaviour, IPingable
    {
        public void Ping()
        {
            Journal.Note(name + ":" + GetType().Name);
        }

        public void Value(int value)
        {
            Journal.Note("value " + value);
        }

        public void Throws()
        {
            throw new InvalidOperationException("thrown by a receiver");
        }
    }

    // Derives from PingReceiver: searches for PingReceiver find it too.
    public class DerivedPingReceiver : PingReceiver
    {
    }

    public class DestroyingReceiver : MonoBehaviour
    {
        public void Ping()
        {
            Journal.Note("destroying");
            DestroyImmediate(gameObject);
        }
    }

    public class CoroutineRunner : MonoBehaviour
    {
        public IEnumerator Steps(string label)
        {
            Journal.Note(label + " 1");
            yield return null;
            Journal.Note(label + " 2");
        }

        public IEnumerator EndsAtOnce()
        {
            Journal.Note("ends");
            yield break;
        }

        public IEnumerator StepsWithoutArgument()
        {
            return Steps("named");
        }

        // A message method that returns an iterator runs as a coroutine of its receiver.
        public IEnumerator Ping()
        {
            return Steps("message");
        }
    }

    public class MonoBehaviourTests
    {
        static GameObject WithScripts(string name, params Type[] scripts)
        {
            GameObject go = new GameObject(name);
            foreach (Type script in scripts)
                Check.True(go.AddComponent(script) != null, name + ": " + script.Name + " added");
            return go;
        }

        [Test]
        public void SendMessageReachesEveryScriptReceiverInComponentOrder()
        {
            Journal.Take();
            GameObject go = WithScripts("A", typeof(PingReceiver), typeof(DerivedPingReceiver));
            go.SendMessage("Ping");
            Check.Equal("A:PingReceiver,A:DerivedPingReceiver", Journal.Take(), "both receivers, in order");
            go.GetComponent<PingReceiver>().SendMessage("Value", 3.0f, SendMessageOptions.RequireReceiver);
            Check.Equal("value 3,value 3", Journal.Take(), "a float value converted for an int parameter");

            go.SetActive(false);
            CapturedLog inactive = CapturedLog.Of(() => go.SendMessage("Ping"));
            Check.Equal("", Journal.Take(), "an inactive game object receives nothing");
            Check.Equal(0, inactive.Texts.Length, "and nothing is logged");
        }

        [Test]
        public void ReceiverThatDestroysItsGameObjectEndsTheDelivery()
        {
            Journal.Take();
            GameObject go = WithScripts("A", typeof(DestroyingReceiver), typeof(PingReceiver));
            go.SendMessage("Ping");
            Check.Equal("destroying", Journal.Take(), "the second receiver is not called");
            Check.True(go == null, "the game object is gone");
        }

        [Test]
        public void ReceiverExceptionsAreLoggedAndDeliveryGoesOn()
        {
            GameObject go = WithScripts("Throwing", typeof(PingReceiver), typeof(PingReceiver));
            CapturedLog log = CapturedLog.Of(() => go.SendMessage("Throws"));
            Check.Equal(2, log.Texts.Length, "one entry per receiver: " + string.Join("|", log.Texts));
            foreach (string text in log.Texts)
                Check.True(text.StartsWith("InvalidOperationException: thrown by a receiver", StringComparison.Ordinal), "the exception: " + text);
        }

        [Test]
        public void BroadcastGoesDownDepthFirstAndUpwardsGoesToTheRoot()
        {
            Journal.Take();
            GameObject root = WithScripts("root", typeof(PingReceiver));
            GameObject first = WithScripts("first", typeof(PingReceiver));
            GameObject grandchild = WithScripts("grandchild", typeof(PingReceiver));
            GameObject second = WithScripts("second", typeof(PingReceiver));
            first.transform.parent = root.transform;
            grandchild.transform.parent = first.transform;
            second.transform.parent = root.transform;

            root.BroadcastMessage("Ping");
            Check.Equal("root:PingReceiver,first:PingReceiver,grandchild:PingReceiver,second:PingReceiver", Journal.Take(), "broadcast order");
            root.GetComponent<PingReceiver>().BroadcastMessage("Ping", SendMessageOptions.DontRequireReceiver);
            Check.Equal(4, Journal.Take().Split(',').Length, "the component form reaches the same objects");
            grandchild.SendMessageUpwards("Ping");
            Check.Equal("grandchild:PingReceiver,first:PingReceiver,root:PingReceiver", Journal.Take(), "upwards order");
        }

        [Test]
        public void ComponentSearchesFindScriptClassesAndTheirSubclasses()
        {
            GameObject go = WithScripts("Scripts", typeof(DerivedPingReceiver), typeof(PingReceiver));
            PingReceiver[] all = go.GetComponents<PingReceiver>();
            Check.Equal(typeof(PingReceiver[]), all.GetType(), "typed array");
            Check.Equal(2, all.Length, "the class and its subclass");
            Check.True(all[0] is DerivedPingReceiver && all[1].GetType() == typeof(PingReceiver), "component order");
            Check.True(go.GetComponent<PingReceiver>() == all[0], "GetComponent<T> takes the first match");
            Check.True(go.GetComponent("PingReceiver") == all[0], "by script class name, subclasses included");
            Check.True(go.GetComponent(typeof(IPingable)) == all[0], "by an interface the script class implements");
            Check.Equal(2, go.GetComponents(typeof(IPingable)).Length, "every implementing behaviour");
            Check.True(all[1].GetComponent<DerivedPingReceiver>() == all[0], "a behaviour's sibling lookup");

            DestroyingReceiver[] none = go.GetComponents<DestroyingReceiver>();
            Check.True(none != null && none.Length == 0 && none.GetType() == typeof(DestroyingReceiver[]), "no T: an empty T[]");
            DestroyingReceiver[] noneFromComponent = all[0].GetComponents<DestroyingReceiver>();
            Check.True(noneFromComponent.Length == 0 && noneFromComponent.GetType() == typeof(DestroyingReceiver[]), "the same from a component");
            Check.True(go.GetComponent<DestroyingReceiver>() == null, "no T: null");

            Check.Equal("Scripts (QuarnEngine.Tests.DerivedPingReceiver)", all[0].ToString(), "a behaviour's text form names its script class");
            Check.True(all[0].transform == go.transform && all[0].gameObject == go, "a behaviour's transform and game object");
        }

        [Test]
        public void CoroutinesRunToTheirFirstYieldAndGoOnNextFrame()
        {
            Journal.Take();
            GameObject go = WithScripts("Coroutines", typeof(CoroutineRunner));
            CoroutineRunner runner = go.GetComponent<CoroutineRunner>();

            Coroutine running = runner.StartCoroutine(runner.Steps("enumerator"));
            Check.True(running != null, "a handle while it runs");
            Check.True(runner.StartCoroutine(runner.EndsAtOnce()) == null, "null for one that ended in its first step");
            Check.True(runner.StartCoroutine("StepsWithoutArgument") != null, "by name, without an argument");
            Check.True(runner.StartCoroutine("Steps", "by name") != null, "by name with an argument");
            Check.Equal("enumerator 1,ends,named 1,by name 1", Journal.Take(), "each ran up to its first yield at once");

            runner.StopCoroutine("StepsWithoutArgument");
            runner.StopCoroutine("NoSuchCoroutine");
            Native.UpdateTime();
            Native.RunDelayedCalls();
            Check.Equal("enumerator 2,by name 2", Journal.Take(), "the next frame goes on, except the stopped one");

            go.SendMessage("Ping");
            Check.Equal("message 1", Journal.Take(), "a message that returns an iterator starts a coroutine");
            Native.UpdateTime();
            Native.RunDelayedCalls();
            Check.Equal("message 2", Journal.Take(), "and it goes on next frame");
        }

        [Test]
        public void CoroutineStartFailures()
        {
            GameObject go = WithScripts("Failing", typeof(CoroutineRunner));
            CoroutineRunner runner = go.GetComponent<CoroutineRunner>();

            NullReferenceException e = Check.Throws<NullReferenceException>(() => runner.StartCoroutine((IEnumerator)null), "null enumerator");
            Check.Equal("(null)", e.Message, "its message");
            e = Check.Throws<NullReferenceException>(() => runner.StartCoroutine((string)null), "null method name");
            Check.Equal("(null)", e.Message, "its message");

            Coroutine result = null;
            CapturedLog missing = CapturedLog.Of(() => result = runner.StartCoroutine("NoSuchMethod"));
            Check.True(result == null, "a missing method gives null");
            Check.True(missing.Only("Coroutine 'NoSuchMethod' couldn't be started!"), "and is logged: " + string.Join("|", missing.Texts));

            go.SetActive(false);
            CapturedLog inactive = CapturedLog.Of(() => result = runner.StartCoroutine(runner.Steps("inactive")));
            Check.True(result == null, "an inactive game object gives null");
            Check.True(inactive.Only("Coroutine couldn't be started because the the game object 'Failing' is inactive!"), "and is logged: " + string.Join("|", inactive.Texts));

            // A behaviour handle linked to an engine object that is no behaviour.
            CoroutineRunner impostor = (CoroutineRunner)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(CoroutineRunner));
            foreach (string field in new[] { "instanceId", "cachedNativePointer" })
            {
                System.Reflection.FieldInfo link = typeof(Object).GetField(field, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
                link.SetValue(impostor, link.GetValue(go));
            }
            ArgumentException notBehaviour = Check.Throws<ArgumentException>(() => impostor.StartCoroutine(runner.Steps("impostor")), "not a behaviour");
            Check.Equal("Coroutines can only be started from a MonoBehaviour", notBehaviour.Message, "its message");
            Check.Throws<ArgumentException>(() => impostor.StartCoroutine("Steps"), "by name too");

            Object.DestroyImmediate(go);
            Check.Throws<NullReferenceException>(() => runner.StartCoroutine(runner.Steps("dead")), "a destroyed behaviour");
            Check.Throws<NullReferenceException>(() => runner.StopCoroutine("Steps"), "stopping on a destroyed behaviour");
        }

        [Test]
        public void CoroutineHandleWithoutRecordReleasesNothing()
        {
            Coroutine empty = (Coroutine)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(Coroutine));
            System.Reflection.MethodInfo release = typeof(Coroutine).GetMethod("ReleaseCoroutine", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            release.Invoke(empty, null);
            release.Invoke(empty, null);
            empty = null;
            // The finalizer of such a handle runs the same release on the finalizer thread.
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}
