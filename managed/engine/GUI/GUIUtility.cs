using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// How a control may take the keyboard focus.
    public enum FocusType
    {
        /// A control that takes no keyboard focus from the GUI's focus handling.
        Native = 0,
        /// A control that can take the keyboard focus.
        Keyboard = 1,
        /// A control that never takes the keyboard focus, nor a name given with
        /// GUI.SetNextControlName.
        Passive = 2,
    }

    /// Thrown to leave a GUI pass at once (GUIUtility.ExitGUI); the pass ends without an error.
    public sealed class ExitGUIException : Exception
    {
    }

    // One managed state object per control ID, kept for the rest of the program.
    internal sealed class GUIControlStateCache
    {
        static Dictionary<int, object> s_StateCache = new Dictionary<int, object>();

        internal static object GetStateObject(Type t, int controlID)
        {
            object o;
            if (s_StateCache.TryGetValue(controlID, out o) && o.GetType() == t)
                return o;
            o = Activator.CreateInstance(t);
            s_StateCache[controlID] = o;
            return o;
        }

        internal static object QueryStateObject(Type t, int controlID)
        {
            object o;
            if (!s_StateCache.TryGetValue(controlID, out o))
                return null;
            return t.IsInstanceOfType(o) ? o : null;
        }
    }

    /// The frame of the immediate-mode GUI: the begin and end of a behaviour's pass (called by the
    /// engine), control IDs, the hot and keyboard control, leaving a pass early, the skins.
    public class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OriginalID;
        internal static Vector2 s_EditorScreenPointOffset = Vector2.zero;

        /// The next control ID of the running GUI pass for a hint and focus type; outside a pass, a
        /// fresh permanent ID.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, FocusType focus);

        /// The next control ID of the running GUI pass, with hint 0.
        public static int GetControlID(FocusType focus)
        {
            return GetControlID(0, focus);
        }

        /// The next control ID of the running GUI pass, hinted by the content's hash.
        public static int GetControlID(GUIContent contents, FocusType focus)
        {
            return GetControlID(contents.hash, focus);
        }

        /// The next control ID of the running GUI pass, with hint 0; a focusable control's
        /// rectangle is noted with it outside the layout event.
        public static int GetControlID(FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(0, focus, position);
        }

        /// The next control ID of the running GUI pass for a hint; a focusable control's rectangle
        /// is noted with it outside the layout event.
        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(hint, focus, position);
        }

        /// The next control ID of the running GUI pass, hinted by the content's hash; a focusable
        /// control's rectangle is noted with it outside the layout event.
        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return Internal_GetNextControlID2(contents.hash, focus, position);
        }

        static int Internal_GetNextControlID2(int hint, FocusType focusType, Rect rect)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focusType, ref rect);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetPermanentControlID();

        /// The ID of the control that holds the mouse (the one pressed and being dragged), or 0 for
        /// none.
        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetHotControl(int value);

        /// The ID of the control that has the keyboard focus, or 0 for none.
        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        /// The state object of type t kept for a control ID, made with t's parameterless
        /// constructor the first time (or when the kept one is of another type); kept for the rest
        /// of the program.
        public static object GetStateObject(Type t, int controlID)
        {
            return GUIControlStateCache.GetStateObject(t, controlID);
        }

        /// The state object kept for a control ID when it is a t, else null (also for an ID that
        /// has none).
        public static object QueryStateObject(Type t, int controlID)
        {
            return GUIControlStateCache.QueryStateObject(t, controlID);
        }

        /// Leaves the running GUI pass at once by throwing ExitGUIException, which the engine
        /// swallows.
        public static void ExitGUI()
        {
            throw new ExitGUIException();
        }

        internal static GUISkin GetDefaultSkin()
        {
            return Internal_GetDefaultSkin(s_SkinMode);
        }

        internal static GUISkin GetBuiltinSkin(int skin)
        {
            return Internal_GetBuiltinSkin(skin) as GUISkin;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern GUISkin Internal_GetDefaultSkin(int skinMode);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_GetBuiltinSkin(int skin);

        // The engine's begin of one behaviour's pass.
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            GUI.skin = null;
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectLayoutCache(instanceID, false);
                GUILayoutUtility.Begin(instanceID);
            }
            GUI.changed = false;
        }

        // The engine's end of a pass that returned normally.
        internal static void EndGUI(int layoutType)
        {
            try
            {
                if (Event.current.type == EventType.Layout)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.Layout();
                    else if (layoutType == 2)
                        GUILayoutUtility.LayoutToScreen();
                }
                GUILayoutUtility.SelectLayoutCache(s_OriginalID, false);
                GUIContent.ClearStaticCache();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // The end of a pass that an exception left: true when it was ExitGUI's (nothing to log).
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is ExitGUIException) && !(exception.InnerException is ExitGUIException))
                return false;
            Internal_ExitGUI();
            return true;
        }

        internal static void CheckOnGUI()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Internal_GetGUIDepth();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ExitGUI();

        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// True while a modal window is open.
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The host's clipboard: where the host has none it reads empty and drops what it is given.
        internal static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        static string s_CopyBuffer = "";

        // The copy buffer of text fields: the host's clipboard when it holds text, else the text
        // last copied in this process, so that what a field cuts can be pasted back on a host
        // without a clipboard. Setting it sets both.
        internal static string copyBuffer
        {
            get
            {
                string host = systemCopyBuffer;
                return string.IsNullOrEmpty(host) ? s_CopyBuffer : host;
            }
            set
            {
                s_CopyBuffer = value ?? "";
                systemCopyBuffer = s_CopyBuffer;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        /// Turns a point of the current GUI clip into a screen point (GUI pixels from the top
        /// left).
        public static Vector2 GUIToScreenPoint(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint) + s_EditorScreenPointOffset;
        }

        internal static Rect GUIToScreenRect(Rect guiRect)
        {
            Vector2 p = GUIToScreenPoint(new Vector2(guiRect.x, guiRect.y));
            guiRect.x = p.x;
            guiRect.y = p.y;
            return guiRect;
        }

        /// Turns a screen point (GUI pixels from the top left) into a point of the current GUI
        /// clip.
        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint) - s_EditorScreenPointOffset;
        }

        internal static Rect ScreenToGUIRect(Rect screenRect)
        {
            Vector2 p = ScreenToGUIPoint(new Vector2(screenRect.x, screenRect.y));
            screenRect.x = p.x;
            screenRect.y = p.y;
            return screenRect;
        }

        /// Turns the GUI matrix by an angle in degrees around a point of the current clip.
        public static void RotateAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Matrix4x4 t = Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.FromEulerDegrees(0, 0, angle), Vector3.one) *
                          Matrix4x4.TRS(new Vector3(-p.x, -p.y, 0), Quaternion.identity, Vector3.one);
            GUI.matrix = t * m;
        }

        /// Scales the GUI matrix around a point of the current clip.
        public static void ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Matrix4x4 t = Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.identity, new Vector3(scale.x, scale.y, 1)) *
                          Matrix4x4.TRS(new Vector3(-p.x, -p.y, 0), Quaternion.identity, Vector3.one);
            GUI.matrix = t * m;
        }
    }
}
