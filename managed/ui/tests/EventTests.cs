using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // Writes every event message its object gets into one shared log, as "name:object(arg)".
    public class UIEventRecorder : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();

        void Note(string what) { log.Add(what + ":" + gameObject.name); }
        void OnPressStateChanged(bool state) { Note("press(" + state + ")"); }
        void OnSelectionChanged(bool state) { Note("select(" + state + ")"); }
        void OnHoverStateChanged(bool state) { Note("hover(" + state + ")"); }
        void OnClicked() { Note("click"); }
        void OnDoubleClicked() { Note("double"); }
        void OnDragMoved(Vector2 delta) { Note("drag(" + delta.x + "," + delta.y + ")"); }
        void OnDropReceived(GameObject from) { Note("drop(" + from.name + ")"); }
    }

    // An event camera of size 1 over the screen and a root that makes one layout unit one screen
    // pixel, with buttons carrying trigger colliders fitted to their widgets.
    public class UIEventScene
    {
        public readonly GameObject eye;
        public readonly UICamera events;
        public readonly GameObject root;
        readonly List<GameObject> extra = new List<GameObject>();

        public UIEventScene(string name, float depth, int cullingMask)
        {
            eye = new GameObject(name);
            Camera cam = eye.AddComponent<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 1f;
            cam.depth = depth;
            cam.cullingMask = cullingMask;
            eye.transform.position = new Vector3(0f, 0f, -5f);
            events = eye.AddComponent<UICamera>();
            root = new GameObject(name + " root");
            float unit = 2f / Screen.height;
            root.transform.localScale = new Vector3(unit, unit, unit);
        }

        // The screen point x, y pixels from the centre.
        public Vector2 At(float x, float y)
        {
            return new Vector2(Screen.width * 0.5f + x, Screen.height * 0.5f + y);
        }

        // A button of size w x h pixels centred at (x, y) pixels from the screen centre.
        public GameObject Button(string name, float x, float y, float w, float h, int layer)
        {
            GameObject go = new GameObject(name);
            go.layer = layer;
            root.layer = layer;
            go.transform.parent = root.transform;
            go.transform.localPosition = new Vector3(x, y, 0f);
            go.transform.localScale = Vector3.one;
            UITestQuad face = UIFixtures.Widget<UITestQuad>(go, name + " face", UIFixtures.Material("ui"), 0);
            face.Pivot = UIPivot.Center;
            face.transform.localPosition = Vector3.zero;
            face.transform.localScale = new Vector3(w, h, 1f);
            UIKitHelpers.FitTriggerCollider(go);
            go.AddComponent<UIEventRecorder>();
            return go;
        }

        public void Dispose()
        {
            Object.DestroyImmediate(root);
            Object.DestroyImmediate(eye);
            foreach (GameObject go in extra)
                Object.DestroyImmediate(go);
            Native.RunDelayedCalls();
            UICamera.SetSelectedTarget(null);
            UICamera.touchPointers.Clear();
            UIEventRecorder.log.Clear();
        }
    }

    public class EventTests
    {
        static string Log() { return string.Join(" ", UIEventRecorder.log.ToArray()); }

        [Test]
        public void ATapPressesReleasesSelectsAndClicksInOrder()
        {
            UIEventScene s = new UIEventScene("events", 0f, -1);
            try
            {
                s.Button("ok", 0f, 0f, 48f, 24f, 0);
                Check.True(s.events.IsEventHandler, "the only event camera polls");
                Check.False(s.events.mouseInput || s.events.keyboardInput || s.events.controllerInput, "on this device only touches");
                s.events.ProcessTouch(1, s.At(0f, 0f), 1, TouchPhase.Began);
                s.events.ProcessTouch(1, s.At(1f, -1f), 1, TouchPhase.Ended);
                Check.Equal("press(True):ok press(False):ok select(True):ok click:ok", Log(), "a tap");
                Check.True(UICamera.SelectedTarget != null && UICamera.SelectedTarget.name == "ok", "selected");
                Check.Equal(0, UICamera.touchPointers.Count, "the finger is forgotten");

                // Outside the button nothing is hit: the press goes nowhere and the selection clears.
                UIEventRecorder.log.Clear();
                s.events.ProcessTouch(2, s.At(-30f, -30f), 1, TouchPhase.Began);
                s.events.ProcessTouch(2, s.At(-30f, -30f), 1, TouchPhase.Ended);
                Check.Equal("select(False):ok", Log(), "a tap beside it");

                // Two taps 0.3 s apart make a double click: the second finger reports two taps.
                UIEventRecorder.log.Clear();
                s.events.ProcessTouch(4, s.At(0f, 0f), 2, TouchPhase.Began);
                s.events.ProcessTouch(4, s.At(0f, 0f), 2, TouchPhase.Ended);
                Check.Equal("press(True):ok press(False):ok select(True):ok click:ok double:ok", Log(), "a double tap");
                UICamera.SetSelectedTarget(null);

                // A cancelled touch ends the press with neither a click nor a drop.
                UIEventRecorder.log.Clear();
                s.events.ProcessTouch(3, s.At(0f, 0f), 1, TouchPhase.Began);
                s.events.ProcessTouch(3, s.At(0f, 0f), 1, TouchPhase.Canceled);
                Check.Equal("press(True):ok press(False):ok select(True):ok", Log(), "cancelled");
            }
            finally
            {
                s.Dispose();
            }
        }

        [Test]
        public void DragsStartPastTheirDistanceAndDropsReachTheObjectBelow()
        {
            UIEventScene s = new UIEventScene("events", 0f, -1);
            try
            {
                s.Button("a", -16f, 0f, 16f, 16f, 0);
                s.Button("b", 16f, 0f, 16f, 16f, 0);
                s.events.touchDragDistance = 4f;
                s.events.ProcessTouch(1, s.At(-16f, 0f), 1, TouchPhase.Began);
                s.events.ProcessTouch(1, s.At(-13f, 0f), 1, TouchPhase.Moved);
                Check.Equal("press(True):a", Log(), "3 px: no drag yet");
                s.events.ProcessTouch(1, s.At(-11f, 0f), 1, TouchPhase.Moved);
                s.events.ProcessTouch(1, s.At(16f, 0f), 1, TouchPhase.Moved);
                s.events.ProcessTouch(1, s.At(16f, 0f), 1, TouchPhase.Ended);
                Check.Equal("press(True):a drag(5,0):a drag(27,0):a press(False):a drop(a):b", Log(),
                            "the first drag carries the whole offset; released over b");
            }
            finally
            {
                s.Dispose();
            }
        }

        [Test]
        public void TheDeeperEventCameraPollsAndIsCastFirst()
        {
            // Both cameras see the same screen point: the low one layer 8, the deep one layer 9.
            UIEventScene low = new UIEventScene("low", 0f, 1 << 8);
            UIEventScene deep = new UIEventScene("deep", 5f, 1 << 9);
            try
            {
                low.Button("under", 0f, 0f, 20f, 20f, 8);
                deep.Button("over", 0f, 0f, 20f, 20f, 9);
                Check.True(UICamera.eventCameras[0] == deep.events, "sorted by depth, highest first");
                Check.True(deep.events.IsEventHandler && !low.events.IsEventHandler, "the depth-5 camera polls");
                RaycastHit hit = new RaycastHit();
                Check.True(UICamera.CastPointerRay(deep.At(0f, 0f), ref hit), "a hit");
                Check.Equal("over", hit.collider.gameObject.name, "the depth-5 camera's layer first");
                Check.True(UICamera.pointerCamera == deep.eye.GetComponent<Camera>(), "its camera made the hit");
                Check.True(UICamera.EventCameraForLayer(8) == low.events, "layer 8 belongs to the low camera");

                // Off, the deep camera neither polls nor casts: the ray falls to the low one.
                deep.events.enabled = false;
                Check.True(low.events.IsEventHandler, "the role moves on");
                Check.True(UICamera.CastPointerRay(deep.At(0f, 0f), ref hit), "a hit below");
                Check.Equal("under", hit.collider.gameObject.name, "the low camera's layer");
            }
            finally
            {
                deep.Dispose();
                low.Dispose();
            }
            Check.Equal(0, UICamera.eventCameras.Count, "destroyed cameras leave the list");
        }

        [Test]
        public void HoverIsCountedAndRelaysPassMessagesOn()
        {
            UIEventScene s = new UIEventScene("events", 0f, -1);
            try
            {
                GameObject ok = s.Button("ok", 0f, 0f, 20f, 20f, 0);
                UICamera.SetHover(ok, true);
                UICamera.SetHover(ok, true);
                UICamera.SetHover(ok, false);
                Check.True(UICamera.HasEntryFor(ok), "one source still holds it");
                UICamera.SetHover(ok, false);
                Check.False(UICamera.HasEntryFor(ok), "both let go");
                Check.Equal("hover(True):ok hover(False):ok", Log(), "one message each way");

                UIEventRelay relay = UIEventRelay.ForObject(ok);
                Check.True(UIEventRelay.ForObject(ok) == relay, "one relay per object");
                List<string> seen = new List<string>();
                relay.PressChanged += (go, state) => seen.Add(go.name + " " + state);
                relay.PressChanged += (go, state) => seen.Add("second");
                UIEventRecorder.log.Clear();
                s.events.ProcessTouch(1, s.At(0f, 0f), 1, TouchPhase.Began);
                s.events.ProcessTouch(1, s.At(0f, 0f), 1, TouchPhase.Ended);
                Check.Equal("ok True,second,ok False,second", string.Join(",", seen.ToArray()), "in subscription order");

                // Selection changes are sent once; a catch-all object gets a copy of each message,
                // but only one when it is the target itself.
                GameObject other = s.Button("other", 20f, 20f, 4f, 4f, 0);
                UICamera.catchAllObject = other;
                UIEventRecorder.log.Clear();
                UICamera.SetSelectedTarget(ok);
                UICamera.SetSelectedTarget(other);
                UICamera.SetSelectedTarget(null);
                UICamera.catchAllObject = null;
                Check.Equal("select(False):ok select(False):other select(True):other select(False):other", Log(),
                            "ok was selected by the tap; other selected, then none");

            }
            finally
            {
                s.Dispose();
            }
        }
    }
}
