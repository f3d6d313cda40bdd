// The test host's natives (managed/testhost/TestSupport.cpp): they set up and observe the engine
// around the API under test. Bound only by quarn-scripttest.
using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine.Tests
{
    public static class Native
    {
        // Everything printed from now on is kept instead of shown, until EndLogCapture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginLogCapture();

        // The printed texts in order; a logged message reads "<message>\n \n(Filename: ...".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] EndLogCapture();

        // The console types (0 error, 2 warning, 3 log, 5 plain print) of the texts the last
        // EndLogCapture gave, in the same order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] LastCaptureTypes();

        // The context instance IDs (0 for none) of the managed exceptions the last capture logged.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] LastCaptureExceptionContexts();

        // Puts a particle system back into its stopped state, without particles (systems added
        // from code play on awake).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopParticleSystem(ParticleSystem system);

        // Makes the audio manager on the mixer's no-sound output, its clock moved only by AudioMix.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartAudio();

        // One frame of the audio manager (scheduled starts, source and listener updates).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AudioUpdate();

        // Mixes the frames; the stereo frames mixed, two floats each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] AudioMix(int frames);

        // Advances the frame clock by one frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UpdateTime();

        // One pass of the delayed calls after the frame's Update: delayed destruction, coroutine
        // continuations.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunDelayedCalls();

        // The display calls reach a display manager double: screen N is 10N by 10N + 1 pixels
        // with colour and depth buffer handles N + 1 and N + 2. This gives the screen, width and
        // height of the last rendering-resolution request.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] LastResolutionRequest();

        // A new active game object with a transform, named, under parent (a root for null) at the
        // parent's origin; its transform.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Transform NewTransform(string name, Transform parent);

        // Gives the terrain collider a new terrain data object made in the host: the terrain
        // scene's ramp (33 x 33 samples, height x, sample (6, 6) raised to 106); the data.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GiveRampTerrain(TerrainCollider collider);

        // Gives the camera a new render texture of that size as its target.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCameraTarget(Camera camera, int width, int height);

        // The texture's format (as a TextureFormat value) and the number of mip levels its data hold.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] TextureFormatAndMips(Texture2D texture);

        // The stored bytes of one mip level of the texture (empty outside its levels).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] TextureLevelBytes(Texture2D texture, int level);

        // Stores the object in the resource container under exactly this path.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddResource(string path, Object engineObject);

        // The screen's pending request: width, height, full screen (-1 none) and refresh rate.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] ScreenRequest();

        // Renders one frame of every camera into a 64 x 64 surface and writes it as
        // test-frames/<name>.png under the build folder; false when it could not.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RenderFrame(string name);

        // Red, green and blue of the last frame's pixel (x from the left, y from the bottom); empty
        // outside the frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] ReadPixel(int x, int y);

        // Deletes the component's game object with all its components.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyGameObject(Component component);

        // Deletes an engine object that is neither a game object nor a component.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object engineObject);

        // One touch event of finger 0 to 15 in a phase at (x, y) points of a 320 x 480 point view
        // (origin top left) on a 640 x 960 pixel screen, handed to the touch table as the app
        // shell hands the platform's touches.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Touch(int finger, TouchPhase phase, float x, float y);

        // The display-link tick's input step (the touch table ages, the mouse is emulated).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InputTick();

        // The end of the frame: the frame's key edges, mouse delta and typed text are cleared.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndInputFrame();

        // The input manager's key state of a code (what a keyboard or controller feeds).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKeyState(int code, bool down);

        // The GUI pass state that Event.type and GetTypeForControl filter by (the host starts with an
        // enabled pass, the mouse outside the clip, no hot and no keyboard control).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGUIState(bool enabled, bool mouseInside, int hotControl, int keyboardControl);

        // One input event handed to the GUI manager's queue and dispatched at once (layout pass,
        // then the event, through every behaviour with OnGUI).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SendGUIEvent(int type, float x, float y, int character, int modifiers);

        // The control-ID tables alive in the process (each behaviour that ran OnGUI has one).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LiveControlIDTables();

        // The GUI manager's repaint of the last event.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GUIRepaint();

        // A scroll-wheel event at (x, y) with the wheel's delta, queued and dispatched at once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SendGUIScrollWheel(float x, float y, float dx, float dy);

        // Sets a style's fixed width and height (scripts only read them).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetStyleFixedSize(GUIStyle style, float width, float height);

        // A new component of the class ID on the component's game object (the engine's own classes,
        // the 3D and 2D physics components among them).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Component AddComponent(Component owner, int classID);

        // The physics manager's setting whether scene ray casts hit triggers (read when a
        // collider is made a trigger).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRaycastsHitTriggers(bool value);

        // Fires the clip's events of the window (from, to] to the receiver's game object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FireClipEvents(AnimationClip clip, Component receiver, float from, float to);

        // Delivers event `index` of the clip to the receiver's game object: 1, 0 for an inactive
        // game object, -1 without such an event.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int FireClipEvent(AnimationClip clip, int index, Component receiver);

        // Runs the physics fixed step count times (fixed delta time 0.02): the 3D world's step, then
        // the 2D world's, each delivering its trigger and collision messages.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PhysicsSteps(int count);

        // A new text asset holding exactly these bytes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TextAsset NewTextAsset(byte[] content);

        // The display link's frame interval the last target frame rate gave (0 before any).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int DisplayLinkFrameInterval();

        // The input manager's quit-requested flag (the player ends after a frame that leaves it set).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool QuitRequested();

        // The addresses the platform layer recorded as opened, oldest first; forgets them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] TakeOpenedURLs();

        // The pending screenshot request as "<size factor>:<path>", and clears it; null when none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeScreenshotRequest();

        // References held on the open user-authorization request's operation; 0 without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PendingAuthorizationRetainCount();

        // The folder level files are resolved against (the host's Data folder).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LevelDataFolder();

        // References held on the handle's native operation; 0 for a handle without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int AsyncOperationRetainCount(AsyncOperation handle);

        // Gives the keyboard handle a native record holding the text.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AttachKeyboardRecord(iPhoneKeyboard keyboard, string text);

        // Whether the keyboard handle holds a native record.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasKeyboardRecord(iPhoneKeyboard keyboard);

        // The on-screen keyboard record of a handle: "<type><flags>|placeholder" (four flags as 0 or 1), "" for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TouchKeyboardRecord(TouchScreenKeyboard keyboard);

        // The player types text into the on-screen keyboard, or presses Return, Escape, Backspace.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void KeyboardType(string text);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void KeyboardKey(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void KeyboardTypeBytes(byte[] bytes);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeyboardIsMultiline();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeyboardIsInputHidden();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetKeyboard();

        // A new asset-bundle creation request as the engine hands it to scripts.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest NewAssetBundleCreateRequest();

        // Takes a reference of the test's own on a WWW's native request (its nativeRequest).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RetainRequest(IntPtr request);

        // "<done>:<error>" of a request held by RetainRequest ("0:" while running), and drops
        // that reference.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ReleaseRequest(IntPtr request);

        // The request's compatibility-check flag; false for a handle without a creation operation.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool AssetBundleCompatibilityChecks(AssetBundleCreateRequest request);

        // Stops the preload manager: queued operations lose the queue's reference unperformed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopPreloadManager();

        // Closes any open user-authorization request unanswered; both capabilities granted again.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetUserAuthorization();

        // A dynamic font set up as the built-in one: DejaVu Sans at 16 px, ascent 15, line
        // spacing 19, with its own glyph texture.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Font NewBuiltinLikeFont();

        // GUI elements join and leave the layers' set at the next draw: this applies the pending
        // changes without drawing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ApplyGUIElementChanges();
    }

    // The log of one action: what it printed, and how often a message was logged.
    public sealed class CapturedLog
    {
        public readonly string[] Texts;
        // The console type of each text (0 error, 2 warning, 3 log, 5 plain print).
        public readonly int[] Types;
        // The context instance ID of each managed exception logged (0 for none).
        public readonly int[] ExceptionContexts;

        CapturedLog(string[] texts, int[] types, int[] exceptionContexts)
        {
            Texts = texts;
            Types = types;
            ExceptionContexts = exceptionContexts;
        }

        public static CapturedLog Of(Action action)
        {
            string[] texts;
            Native.BeginLogCapture();
            try
            {
                action();
            }
            finally
            {
                texts = Native.EndLogCapture();
            }
            return new CapturedLog(texts, Native.LastCaptureTypes(), Native.LastCaptureExceptionContexts());
        }

        // How often exactly this message was logged (whatever its file and line).
        public int Count(string message)
        {
            string head = message + "\n \n(Filename: ";
            int count = 0;
            foreach (string text in Texts)
                if (text.StartsWith(head, StringComparison.Ordinal))
                    count++;
            return count;
        }

        // True when the action printed exactly one thing: this message.
        public bool Only(string message)
        {
            return Texts.Length == 1 && Count(message) == 1;
        }
    }
}
