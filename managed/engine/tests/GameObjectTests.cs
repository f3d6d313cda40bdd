// GameObject and Component: creation, component lookups, adding, activation, layer, finding and
// messages without receivers.
using System;

namespace QuarnEngine.Tests
{
    public class GameObjectTests
    {
        [Test]
        public void ConstructorsMakeBoundActiveObjectsWithOneComponent()
        {
            GameObject unnamed = new GameObject();
            GameObject named = new GameObject("A");
            GameObject withNone = new GameObject("B", new Type[0]);
            Check.Equal("New Game Object", unnamed.name, "default name");
            Check.Equal("A", named.name, "given name");
            foreach (GameObject go in new GameObject[] { unnamed, named, withNone })
            {
                Check.True(go, go.name + " is alive");
                Check.True(go.activeSelf && go.activeInHierarchy && go.active, go.name + " is active");
                Check.Equal(1, go.GetComponents(typeof(Component)).Length, go.name + " has one component");
            }
            Check.Throws<NullReferenceException>(() => new GameObject("C", null), "a null component list");
        }

        [Test]
        public void ComponentLookupsByType()
        {
            GameObject go = new GameObject("Lookups");
            Camera[] none = go.GetComponents<Camera>();
            Check.True(none != null && none.Length == 0, "no T gives an empty array");
            Check.Equal(typeof(Camera[]), none.GetType(), "of element type T");
            Check.True(go.GetComponent<Camera>() == null, "no T gives null");
            Check.True(go.GetComponent(typeof(Camera)) == null, "by type");
            Check.True(go.camera == null && go.rigidbody == null && go.particleSystem == null, "typed getters without components");
            Check.Equal(typeof(Component[]), go.GetComponents(typeof(Component)).GetType(), "the untyped form is a Component array");
            Check.Equal(1, go.GetComponentsInChildren(typeof(Component)).Length, "only the object itself");

            ArgumentException e = Check.Throws<ArgumentException>(() => go.GetComponent((Type)null), "null type");
            Check.Equal("Type can not be null.", e.Message, "its message");

            Component transform = go.GetComponent(typeof(Component));
            Check.True(transform == go.GetComponent("Transform"), "by engine class name");
            Check.True(go.GetComponent("NoSuchClass") == null, "an unknown name");
            Check.True(transform.gameObject == go, "a component's game object");
            Check.True(transform.GetComponent(typeof(Component)) == transform, "a component's sibling lookup");
            Camera[] siblings = transform.GetComponents<Camera>();
            Check.True(siblings.Length == 0 && siblings.GetType() == typeof(Camera[]), "GetComponents<T> of a component");
            Check.True(transform.GetComponent<Camera>() == null && transform.camera == null && transform.collider == null, "sibling getters");
        }

        [Test]
        public void AddComponentRefusalsAreLogged()
        {
            GameObject go = new GameObject("Adding");
            string[][] cases = {
                new[] { "NoSuchClass", "Can't add component because class 'NoSuchClass' doesn't exist!" },
                new[] { "QuarnEngine.NoSuchClass", "Can't add component because class 'NoSuchClass' doesn't exist!" },
                new[] { "GameObject", "Can't add component because 'GameObject' is not derived from Component." },
            };
            foreach (string[] c in cases)
            {
                Component added = go.GetComponent(typeof(Component));
                CapturedLog log = CapturedLog.Of(() => added = go.AddComponent(c[0]));
                Check.True(added == null, c[0] + ": null");
                Check.True(log.Only(c[1]), c[0] + ": " + string.Join("|", log.Texts));
                Check.Equal(1, go.GetComponents(typeof(Component)).Length, c[0] + ": nothing added");
            }
        }

        [Test]
        public void ActivationLayerAndStaticFlags()
        {
            GameObject go = new GameObject("Switch");
            go.SetActive(false);
            Check.False(go.activeSelf, "own flag off");
            Check.False(go.activeInHierarchy || go.active, "inactive in the hierarchy");
            go.active = true;
            Check.True(go.activeSelf && go.activeInHierarchy, "on again");
            go.SetActiveRecursively(false);
            Check.False(go.activeSelf, "recursively off");

            go.layer = 31;
            Check.Equal(31, go.layer, "layer 31");
            CapturedLog log = CapturedLog.Of(() => go.layer = 32);
            Check.True(log.Only("A game object can only be in one layer. The layer needs to be in the range [0...31]"), "refusal: " + string.Join("|", log.Texts));
            Check.Equal(31, go.layer, "layer kept");

            go.isStatic = true;
            Check.False(go.isStatic, "nothing is stored");
        }

        [Test]
        public void TagsAndFindingByTag()
        {
            GameObject go = new GameObject("Tagged");
            Check.Equal("Untagged", go.tag, "default tag");
            go.tag = "Finish";
            Check.Equal("Finish", go.tag, "tag set");
            Check.True(go.CompareTag("Finish") && !go.CompareTag("Untagged"), "CompareTag");

            QuarnException e = Check.Throws<QuarnException>(() => go.tag = "NoSuchTag", "undefined tag");
            Check.Equal("Tag: NoSuchTag is not defined!", e.Message, "its message");
            Check.Equal("Finish", go.tag, "tag kept");
            Check.Throws<QuarnException>(() => go.CompareTag("NoSuchTag"), "CompareTag of an undefined tag");
            Check.Throws<QuarnException>(() => GameObject.FindGameObjectsWithTag("NoSuchTag"), "FindGameObjectsWithTag of an undefined tag");

            GameObject second = new GameObject("TaggedToo");
            second.tag = "Finish";
            Check.True(GameObject.FindWithTag("Finish") == GameObject.FindGameObjectWithTag("Finish"), "FindWithTag is the same call");
            GameObject[] all = GameObject.FindGameObjectsWithTag("Finish");
            Check.Equal(typeof(GameObject[]), all.GetType(), "a GameObject array");
            Check.Equal(2, all.Length, "both found");
            second.SetActive(false);
            Check.Equal(1, GameObject.FindGameObjectsWithTag("Finish").Length, "inactive objects are not in the list");
            Check.True(GameObject.FindGameObjectWithTag("Untagged") == null, "untagged objects are never found");
            go.tag = "Untagged";
            Check.True(GameObject.FindGameObjectWithTag("Finish") == null, "none left");
        }

        [Test]
        public void FindByNameFindsActiveObjectsOnly()
        {
            GameObject go = new GameObject("FindMeByName");
            Check.True(GameObject.Find("FindMeByName") == go, "active object found");
            go.SetActive(false);
            Check.True(GameObject.Find("FindMeByName") == null, "inactive object not found");
            Check.True(GameObject.Find("NobodyHasThisName") == null, "unknown name");
        }

        [Test]
        public void MessagesWithoutReceiversAndRemovedAnimationCallsOnlyDoWhatTheySay()
        {
            GameObject go = new GameObject("Quiet");
            Component transform = go.GetComponent(typeof(Component));
            CapturedLog quiet = CapturedLog.Of(() =>
            {
                go.SendMessage("NoSuchMethod");
                go.SendMessage("NoSuchMethod", 1);
                go.SendMessage("NoSuchMethod", SendMessageOptions.RequireReceiver);
                go.SendMessageUpwards("NoSuchMethod");
                go.BroadcastMessage("NoSuchMethod", null, SendMessageOptions.RequireReceiver);
                transform.SendMessage("NoSuchMethod", SendMessageOptions.RequireReceiver);
                transform.BroadcastMessage("NoSuchMethod", SendMessageOptions.DontRequireReceiver);
            });
            Check.Equal(0, quiet.Texts.Length, "nothing reported for missing receivers");

            CapturedLog play = CapturedLog.Of(() => go.PlayAnimation(null));
            Check.True(play.Only("gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();"), "PlayAnimation");
            CapturedLog stop = CapturedLog.Of(() => go.StopAnimation());
            Check.True(stop.Only("gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();"), "StopAnimation");
        }

        [Test]
        public void InstanceMembersOfANullReferenceRaiseBeforeTheEngine()
        {
            GameObject none = null;
            Check.Throws<NullReferenceException>(() => none.SetActive(true), "instance wrapper");
            Check.Throws<NullReferenceException>(() => none.GetComponent<Camera>(), "managed member over a wrapper");
        }

        [Test]
        public void GetComponentInChildrenSearchesDepthFirstInPreOrder()
        {
            //   root
            //   +- first (PingReceiver)
            //   |  +- deep (DerivedPingReceiver)
            //   +- second (DerivedPingReceiver)
            GameObject root = new GameObject("root");
            GameObject first = new GameObject("first");
            GameObject deep = new GameObject("deep");
            GameObject second = new GameObject("second");
            first.transform.parent = root.transform;
            deep.transform.parent = first.transform;
            second.transform.parent = root.transform;
            PingReceiver firstScript = first.AddComponent<PingReceiver>();
            DerivedPingReceiver deepScript = deep.AddComponent<DerivedPingReceiver>();
            DerivedPingReceiver secondScript = second.AddComponent<DerivedPingReceiver>();

            Check.True(root.GetComponentInChildren<PingReceiver>() == firstScript, "an object before its children");
            Check.True(root.GetComponentInChildren<DerivedPingReceiver>() == deepScript, "an earlier child's subtree before a later child");
            Check.True(root.GetComponentInChildren(typeof(Transform)) == root.transform, "the root's own component wins");
            Check.True(firstScript.GetComponentInChildren<DerivedPingReceiver>() == deepScript, "the component form");
            Check.True(firstScript.GetComponentInChildren(typeof(Camera)) == null, "no match: null");

            first.SetActive(false);
            Check.True(root.GetComponentInChildren<PingReceiver>() == secondScript, "an inactive subtree is skipped");
            root.SetActive(false);
            Check.True(root.GetComponentInChildren<PingReceiver>() == null, "an inactive root finds nothing");
            Check.Equal(3, root.GetComponentsInChildren<PingReceiver>(true).Length, "all of them with inactive ones included");
            Check.Equal(0, root.GetComponentsInChildren<PingReceiver>().Length, "none without");
        }

        [Test]
        public void TransformOfGameObjectAndComponent()
        {
            GameObject go = new GameObject("Transformed");
            Transform t = go.transform;
            Check.True(t != null && t == go.GetComponent(typeof(Transform)), "the game object's transform");
            Check.True(t.transform == t && go.AddComponent<PingReceiver>().transform == t, "a component's transform");
        }

        [Test]
        public void UnknownPrimitiveAndNullClipAreRefused()
        {
            int before = Object.FindObjectsOfType(typeof(GameObject)).Length;
            Check.True(GameObject.CreatePrimitive((PrimitiveType)6) == null, "an unknown primitive gives null");
            Check.True(GameObject.CreatePrimitive((PrimitiveType)(-1)) == null, "so does a negative one");
            Check.Equal(before, Object.FindObjectsOfType(typeof(GameObject)).Length, "and creates nothing");
            GameObject go = new GameObject("Sampled");
            NullReferenceException e = Check.Throws<NullReferenceException>(() => go.SampleAnimation(null, 0.0f), "a null clip");
            Check.Equal("", e.Message, "raised by the engine");
        }
    }
}
