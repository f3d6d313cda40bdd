using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Runs the automatic layout: one layout tree per script instance and per window, built during
    /// the layout event, measured and placed at its end, and handed back control by control, in
    /// declaration order, during the other events of the frame.
    public class GUILayoutUtility
    {
        // A layout tree: its root (in the current cache: the innermost open group), the stack of
        // open groups and the list of areas placed at fixed rectangles.
        internal sealed class LayoutCache
        {
            internal GUIAutoLayoutGroup topLevel = new GUIAutoLayoutGroup();
            internal GUIObjectStack layoutGroups = new GUIObjectStack();
            internal GUIAutoLayoutGroup windows = new GUIAutoLayoutGroup();

            internal LayoutCache()
            {
                layoutGroups.Push(topLevel);
            }
        }

        // Caches are kept for the rest of the program.
        static readonly Dictionary<int, LayoutCache> s_StoredLayouts = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> s_StoredWindows = new Dictionary<int, LayoutCache>();
        internal static LayoutCache current = new LayoutCache();
        static readonly Rect kDummyRect = new Rect(0, 0, 1, 1);
        static GUIStyle s_SpaceStyle;

        internal static LayoutCache SelectLayoutCache(int instanceID, bool isWindow)
        {
            Dictionary<int, LayoutCache> store = isWindow ? s_StoredWindows : s_StoredLayouts;
            LayoutCache cache;
            if (!store.TryGetValue(instanceID, out cache))
            {
                cache = new LayoutCache();
                store[instanceID] = cache;
            }
            current.topLevel = cache.topLevel;
            current.layoutGroups = cache.layoutGroups;
            current.windows = cache.windows;
            return cache;
        }

        internal static void Begin(int instanceID)
        {
            LayoutCache cache = SelectLayoutCache(instanceID, false);
            if (Event.current.type == EventType.Layout)
                StartTree(cache, null, -1, null);
        }

        internal static void BeginWindow(int windowID, GUIStyle style, GUIAutoLayoutOption[] options)
        {
            LayoutCache cache = SelectLayoutCache(windowID, true);
            if (Event.current.type == EventType.Layout)
                StartTree(cache, style, windowID, options);
        }

        // A fresh tree for the layout event (with a window's style, ID and options); the other
        // events find the recorded tree already selected.
        static void StartTree(LayoutCache cache, GUIStyle style, int windowID, GUIAutoLayoutOption[] options)
        {
            GUIAutoLayoutGroup root = new GUIAutoLayoutGroup();
            if (windowID != -1)
            {
                root.style = style;
                root.windowID = windowID;
                if (options != null)
                    root.ApplyLayoutOptions(options);
            }
            current.topLevel = cache.topLevel = root;
            current.layoutGroups.Clear();
            current.layoutGroups.Push(root);
            current.windows = cache.windows = new GUIAutoLayoutGroup();
        }

        internal static void Layout()
        {
            GUIAutoLayoutGroup.SetLayoutRun(true);
            try
            {
                LayoutTree();
            }
            finally
            {
                GUIAutoLayoutGroup.SetLayoutRun(false);
            }
        }

        static void LayoutTree()
        {
            GUIAutoLayoutGroup root = current.topLevel;
            if (root.windowID == -1)
            {
                root.MeasureWidth();
                root.PlaceHorizontally(0, Mathf.Min(Screen.width, root.maxWidth));
                root.MeasureHeight();
                root.PlaceVertically(0, Mathf.Min(Screen.height, root.maxHeight));
            }
            else
                LayoutFloatingGroup(root);
            LayoutFloatingGroups(current.windows);
        }

        internal static void LayoutToScreen()
        {
            GUIAutoLayoutGroup.SetLayoutRun(true);
            try
            {
                GUIAutoLayoutGroup root = current.topLevel;
                root.MeasureWidth();
                root.PlaceHorizontally(0, Screen.width);
                root.MeasureHeight();
                root.PlaceVertically(0, Screen.height);
                LayoutFloatingGroups(current.windows);
            }
            finally
            {
                GUIAutoLayoutGroup.SetLayoutRun(false);
            }
        }

        internal static void LayoutFloatingGroups(GUIAutoLayoutGroup list)
        {
            foreach (GUIAutoLayoutEntry e in list.entries)
                LayoutFloatingGroup((GUIAutoLayoutGroup)e);
            list.RewindCursor();
        }

        // An area keeps the size its begin call fixed; a window's tree (window flag set) takes the
        // window's rectangle within its limits and moves the window to what it placed.
        internal static void LayoutFloatingGroup(GUIAutoLayoutGroup g)
        {
            if (!g.isWindow)
            {
                float min = g.minWidth, max = g.maxWidth;
                g.MeasureWidth();
                g.PlaceHorizontally(g.rect.x, Mathf.Clamp(g.maxWidth, min, max));
                min = g.minHeight;
                max = g.maxHeight;
                g.MeasureHeight();
                g.PlaceVertically(g.rect.y, Mathf.Clamp(g.maxHeight, min, max));
            }
            else
            {
                g.MeasureWidth();
                Rect r = Internal_GetWindowRect(g.windowID);
                g.PlaceHorizontally(r.x, Mathf.Clamp(r.width, g.minWidth, g.maxWidth));
                g.MeasureHeight();
                g.PlaceVertically(r.y, Mathf.Clamp(r.height, g.minHeight, g.maxHeight));
                Internal_MoveWindow(g.windowID, g.rect);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect Internal_GetWindowRect(int windowID);

        internal static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);

        /// Makes an empty group of the given class, which must be GUIAutoLayoutGroup or derive from
        /// it (otherwise ArgumentException).
        public static GUIAutoLayoutGroup CreateGroupOfType(Type layoutType)
        {
            if (!typeof(GUIAutoLayoutGroup).IsAssignableFrom(layoutType))
                throw new ArgumentException("A layout group must be GUIAutoLayoutGroup or a class derived from it.");
            return (GUIAutoLayoutGroup)Activator.CreateInstance(layoutType);
        }

        /// Opens a group inside the current one: in the layout event a new group of the class with
        /// the style and options, in the other events the group recorded then (ArgumentException
        /// when the GUI code called other controls).
        public static GUIAutoLayoutGroup BeginLayoutGroup(GUIStyle style, GUIAutoLayoutOption[] options, Type layoutType)
        {
            GUIAutoLayoutGroup g;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                g = CreateGroupOfType(layoutType);
                g.style = style;
                if (options != null)
                    g.ApplyLayoutOptions(options);
                current.topLevel.AddEntry(g);
            }
            else
            {
                g = current.topLevel.NextEntry() as GUIAutoLayoutGroup;
                if (g == null)
                    throw new ArgumentException("The layout has a control where this group was begun: the GUI code called other controls than in the layout event. Event: " +
                                                Event.current.type);
                g.RewindCursor();
            }
            current.layoutGroups.Push(g);
            current.topLevel = g;
            return g;
        }

        /// Closes the current group; the group around it becomes current.
        public static void EndLayoutGroup()
        {
            current.layoutGroups.Pop();
            current.topLevel = (GUIAutoLayoutGroup)current.layoutGroups.Peek();
        }

        /// Opens a group among the pass's top-level areas (not inside the current group), made in
        /// the layout event with the class and style and handed back in the other events.
        public static GUIAutoLayoutGroup BeginLayoutArea(GUIStyle style, Type layoutType)
        {
            GUIAutoLayoutGroup g;
            EventType type = Event.current.type;
            if (type == EventType.Layout || type == EventType.Used)
            {
                g = CreateGroupOfType(layoutType);
                g.style = style;
                current.windows.AddEntry(g);
            }
            else
            {
                g = current.windows.NextEntry() as GUIAutoLayoutGroup;
                if (g == null)
                    throw new ArgumentException("The layout has a control where this area was begun: the GUI code called other controls than in the layout event. Event: " +
                                                Event.current.type);
                g.RewindCursor();
            }
            current.layoutGroups.Push(g);
            current.topLevel = g;
            return g;
        }

        /// Reserves room for the content in the style (word-wrapped when its height depends on its
        /// width) in the current group: in the layout event (0, 0, 1, 1), afterwards the rectangle
        /// the layout gave it.
        public static Rect GetRect(GUIContent content, GUIStyle style, params GUIAutoLayoutOption[] options)
        {
            return ReserveRectForContent(content, style, options);
        }

        internal static Rect ReserveRectForContent(GUIContent content, GUIStyle style, GUIAutoLayoutOption[] options)
        {
            GUIUtility.CheckOnGUI();
            switch (Event.current.type)
            {
                case EventType.Layout:
                    if (style.heightDependsOnWidth)
                        current.topLevel.AddEntry(new GUIAutoLayoutWordWrapEntry(style, content, options));
                    else
                    {
                        Vector2 size = style.CalcSize(content);
                        current.topLevel.AddEntry(new GUIAutoLayoutEntry(size.x, size.x, size.y, size.y, style, options));
                    }
                    return kDummyRect;
                case EventType.Used:
                    return kDummyRect;
                default:
                    return current.topLevel.NextEntry().rect;
            }
        }

        /// Reserves a rectangle of this fixed size in the current group: in the layout event (0, 0,
        /// 1, 1), afterwards the rectangle the layout gave it.
        public static Rect GetRect(float width, float height, GUIStyle style, params GUIAutoLayoutOption[] options)
        {
            return ReserveRect(width, width, height, height, style, options);
        }

        /// Reserves a rectangle within these size limits in the current group: in the layout event
        /// (0, 0, 1, 1), afterwards the rectangle the layout gave it.
        public static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                   params GUIAutoLayoutOption[] options)
        {
            return ReserveRect(minWidth, maxWidth, minHeight, maxHeight, style, options);
        }

        internal static Rect ReserveRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                         GUIAutoLayoutOption[] options)
        {
            switch (Event.current.type)
            {
                case EventType.Layout:
                    current.topLevel.AddEntry(new GUIAutoLayoutEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
                    return kDummyRect;
                case EventType.Used:
                    return kDummyRect;
                default:
                    return current.topLevel.NextEntry().rect;
            }
        }

        /// The style that marks space entries: they take room but no margins.
        public static GUIStyle spaceStyle
        {
            get
            {
                if (s_SpaceStyle == null)
                {
                    s_SpaceStyle = new GUIStyle();
                    s_SpaceStyle.stretchWidth = false;
                }
                return s_SpaceStyle;
            }
        }
    }
}
