// Scripts that destroy the object a call was made for (their own behaviour, its game object, or
// another receiver of the same walk): the engine reads nothing of it afterwards, logs an exception
// raised after the destroy with no context object, and the next receivers still get their call.
using System;
using System.Collections;

namespace QuarnEngine.Tests
{
    public class StartDestroysThenThrows : MonoBehaviour
    {
        public static bool destroyGameObject;

        void Start()
        {
            Journal.Note("start " + name);
            if (destroyGameObject)
                DestroyImmediate(gameObject);
            else
                DestroyImmediate(this);
            throw new InvalidOperationException("thrown after the destroy");
        }
    }

    public class CoroutineStartDestroys : MonoBehaviour
    {
        public static bool throwAfterTheDestroy;

        IEnumerator Start()
        {
            Journal.Note("coroutine start " + name);
            DestroyImmediate(this);
            if (throwAfterTheDestroy)
                throw new InvalidOperationException("thrown after the destroy");
            yield return null;
            Journal.Note("after the yield");
        }
    }

    public class StartNoter : MonoBehaviour
    {
        void Start()
        {
            Journal.Note("next start " + name);
        }
    }

    // A message receiver that destroys `victim`, or its own game object without one, or only
    // itself when `itself` is set.
    public class HelloDestroys : MonoBehaviour
    {
        public GameObject victim;
        public bool itself;

        void Hello()
        {
            Journal.Note("hello " + name);
            if (itself)
                DestroyImmediate(this);
            else
                DestroyImmediate(victim != null ? victim : gameObject);
        }
    }

    public class HelloNoter : MonoBehaviour
    {
        void Hello()
        {
            Journal.Note("hello " + name);
        }
    }

    // OnDisable destroys its game object, or only itself when `itself` is set.
    public class DisableDestroys : MonoBehaviour
    {
        public bool itself;

        void OnDisable()
        {
            Journal.Note("disable " + name);
            if (itself)
                DestroyImmediate(this);
            else
                DestroyImmediate(gameObject);
        }
    }

    public class AwakeDestroysItsObject : MonoBehaviour
    {
        void Awake()
        {
            Journal.Note("awake " + name);
            DestroyImmediate(gameObject);
        }
    }

    public class ConstructorDestroysThenThrows : MonoBehaviour
    {
        public ConstructorDestroysThenThrows()
        {
            DestroyImmediate(this);
            throw new InvalidOperationException("thrown after the destroy");
        }
    }

    public class DestroyedReceiverTests
    {
        static GameObject With(string name, Type script)
        {
            GameObject go = new GameObject(name);
            go.AddComponent(script);
            return go;
        }

        static void CheckOneExceptionWithoutContext(CapturedLog log, string what)
        {
            Check.Equal(1, log.Texts.Length, what + ": one entry: " + string.Join("|", log.Texts));
            Check.True(log.Texts.Length == 1 && log.Texts[0].StartsWith("InvalidOperationException: thrown after the destroy", StringComparison.Ordinal),
                       what + ": the exception: " + string.Join("|", log.Texts));
            Check.Equal("0", string.Join(",", Array.ConvertAll(log.ExceptionContexts, c => c.ToString())), what + ": logged with no context");
        }

        [Test]
        public void AStartThatDestroysItsReceiverThenThrowsIsLoggedWithoutContextAndTheNextStartRuns()
        {
            foreach (bool wholeObject in new[] { false, true })
            {
                string what = wholeObject ? "game object destroyed" : "behaviour destroyed";
                Native.RunDelayedCalls();
                Journal.Take();
                StartDestroysThenThrows.destroyGameObject = wholeObject;
                GameObject first = With("first", typeof(StartDestroysThenThrows));
                first.AddComponent<StartNoter>();
                GameObject second = With("second", typeof(StartNoter));

                CapturedLog log = CapturedLog.Of(() => Native.RunDelayedCalls());
                CheckOneExceptionWithoutContext(log, what);
                string expected = wholeObject ? "start first,next start second" : "start first,next start first,next start second";
                Check.Equal(expected, Journal.Take(), what + ": the other behaviours start");
                Check.True(wholeObject ? first == null : first.GetComponent<StartDestroysThenThrows>() == null, what + ": the behaviour is gone");
                Object.DestroyImmediate(second);
                if (first != null)
                    Object.DestroyImmediate(first);
            }
        }

        [Test]
        public void ACoroutineStartThatDestroysItsBehaviourEndsThereAndTheNextStartRuns()
        {
            foreach (bool throws in new[] { false, true })
            {
                string what = throws ? "throws after the destroy" : "yields after the destroy";
                Native.RunDelayedCalls();
                Journal.Take();
                CoroutineStartDestroys.throwAfterTheDestroy = throws;
                GameObject first = With("first", typeof(CoroutineStartDestroys));
                first.AddComponent<StartNoter>();
                GameObject second = With("second", typeof(StartNoter));

                CapturedLog log = CapturedLog.Of(() =>
                {
                    Native.RunDelayedCalls();
                    Native.UpdateTime();
                    Native.RunDelayedCalls();
                });
                if (throws)
                    CheckOneExceptionWithoutContext(log, what);
                else
                    Check.Equal(0, log.Texts.Length, what + ": nothing logged: " + string.Join("|", log.Texts));
                Check.Equal("coroutine start first,next start first,next start second", Journal.Take(), what + ": the coroutine never resumes, the others start");
                Object.DestroyImmediate(first);
                Object.DestroyImmediate(second);
            }
        }

        [Test]
        public void AHierarchyMessageWhoseHandlerDestroysAnObjectReachesEveryOtherReceiver()
        {
            string[][] cases =
            {
                // whom the first receiver on "a" destroys; who gets the message ("a" has a second
                // receiver, which goes with its game object in the first case)
                new[] { "its own object", "hello root,hello a,hello b,hello c" },
                new[] { "a later child", "hello root,hello a,hello a,hello c" },
                new[] { "its own behaviour", "hello root,hello a,hello a,hello b,hello c" },
            };
            foreach (string[] c in cases)
            {
                string what = "the handler destroys " + c[0];
                Journal.Take();
                GameObject root = With("root", typeof(HelloNoter));
                GameObject a = With("a", typeof(HelloDestroys));
                a.AddComponent<HelloNoter>();
                GameObject b = With("b", typeof(HelloNoter));
                GameObject last = With("c", typeof(HelloNoter));
                foreach (GameObject child in new[] { a, b, last })
                    child.transform.parent = root.transform;
                HelloDestroys handler = a.GetComponent<HelloDestroys>();
                if (c[0] == "a later child")
                    handler.victim = b;
                handler.itself = c[0] == "its own behaviour";

                CapturedLog log = CapturedLog.Of(() => root.BroadcastMessage("Hello"));
                Check.Equal(0, log.Texts.Length, what + ": nothing logged: " + string.Join("|", log.Texts));
                Check.Equal(c[1], Journal.Take(), what + ": who got the message");
                Object.DestroyImmediate(root);
            }
        }
        [Test]
        public void ADestroyWhoseOnDisableDestroysTheObjectAtOnceEndsThereAndDisablesTheRest()
        {
            foreach (bool itself in new[] { false, true })
            {
                string what = itself ? "OnDisable destroys its behaviour" : "OnDisable destroys its game object";
                Journal.Take();
                GameObject go = With("d", typeof(DisableDestroys));
                go.GetComponent<DisableDestroys>().itself = itself;
                StartNoter next = go.AddComponent<StartNoter>();
                CapturedLog log = CapturedLog.Of(() => Object.Destroy(itself ? (Object)go : go.GetComponent<DisableDestroys>()));
                Check.Equal(0, log.Texts.Length, what + ": nothing logged: " + string.Join("|", log.Texts));
                Check.Equal("disable d", Journal.Take(), what + ": OnDisable once");
                if (itself)
                    Check.True(go != null && !next.enabled, what + ": the next behaviour is disabled too");
                else
                    Check.True(go == null, what + ": the game object is gone");
                if (go != null)
                    Object.DestroyImmediate(go);
                Native.RunDelayedCalls();
            }
        }

        [Test]
        public void AnAddedComponentThatItsAwakeOrConstructorDestroyedIsNull()
        {
            Journal.Take();
            GameObject go = new GameObject("awake");
            CapturedLog log = CapturedLog.Of(() => Check.True(go.AddComponent<AwakeDestroysItsObject>() == null, "Awake destroyed its object: no component"));
            Check.Equal(0, log.Texts.Length, "nothing logged: " + string.Join("|", log.Texts));
            Check.Equal("awake awake", Journal.Take(), "Awake ran once");
            Check.True(go == null, "the game object is gone");

            GameObject other = new GameObject("constructor");
            log = CapturedLog.Of(() => Check.True(other.AddComponent<ConstructorDestroysThenThrows>() == null, "the constructor destroyed it: no component"));
            CheckOneExceptionWithoutContext(log, "the constructor destroys its behaviour and throws");
            Check.True(other != null && other.GetComponent<ConstructorDestroysThenThrows>() == null, "the game object stays without it");
            Object.DestroyImmediate(other);
        }

        [Test]
        public void AWindowFunctionThatDestroysTheBehaviourLeavesItsGUICodeRunning()
        {
            foreach (bool before in new[] { false, true })
            {
                string what = before ? "OnGUI destroys its behaviour before the windows" : "the window function destroys the behaviour";
                int windows = 0, buttons = 0;
                GUIProbe probe = null;
                probe = GUITests.Probe("windowed", p => {
                    if (before && p == probe)
                        Object.DestroyImmediate(p);
                    GUI.BeginWindows(0, 0);
                    GUI.Window(7, new Rect(0, 0, 50, 50), id => {
                        windows++;
                        if (!before && probe != null)
                            Object.DestroyImmediate(probe);
                    }, "", GUIStyle.none);
                    GUI.EndWindows();
                    GUI.Button(new Rect(0, 60, 20, 20), "", GUIStyle.none);
                    buttons++;
                });
                GameObject go = probe.gameObject;
                CapturedLog log = CapturedLog.Of(() => Native.GUIRepaint());
                Check.Equal(0, log.Texts.Length, what + ": nothing logged: " + string.Join("|", log.Texts));
                Check.True(windows >= 1 && buttons == 1, what + ": the window ran and the GUI code went on to its button: " + windows + " " + buttons);
                Check.True(go.GetComponent<GUIProbe>() == null, what + ": the behaviour is gone");
                Object.DestroyImmediate(go);
            }
        }
    }
}
