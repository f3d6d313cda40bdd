using System;

namespace QuarnEngine
{
    // What a slider keeps between events, under its control ID: where a drag began.
    internal sealed class SliderDragState
    {
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;

        public SliderDragState()
        {
        }
    }

    // One call of a slider or a scrollbar's trough: the thumb follows drags; a click off the thumb
    // jumps there (sliders) or pages by most of a thumb, repeating while held (scrollbars).
    internal struct SliderHandler
    {
        readonly Rect position;
        readonly float currentValue;
        readonly float size;
        readonly float start;
        readonly float end;
        readonly GUIStyle slider;
        readonly GUIStyle thumb;
        readonly bool horizontal;
        readonly int id;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle slider,
                             GUIStyle thumb, bool horizontal, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horizontal = horizontal;
            this.id = id;
        }

        public float Handle()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (Event.current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    return OnMouseDown();
                case EventType.MouseDrag:
                    return OnMouseDrag();
                case EventType.MouseUp:
                    return OnMouseUp();
                case EventType.Repaint:
                    return OnRepaint();
            }
            return currentValue;
        }

        float OnMouseDown()
        {
            Event e = Event.current;
            if (!position.Contains(e.mousePosition) || IsEmptySlider())
                return currentValue;
            GUI.scrollTroughSide = 0;
            GUIUtility.hotControl = id;
            e.Use();
            if (ThumbSelectionRect().Contains(e.mousePosition))
            {
                StartDraggingWithValue(ClampedCurrentValue());
                return currentValue;
            }
            GUI.changed = true;
            if (SupportsPageMovements())
            {
                DragState().isDragging = false;
                GUI.nextScrollStepTime = WallClock.now.AddMilliseconds(250);
                GUI.scrollTroughSide = CurrentScrollTroughSide();
                return PageMovementValue();
            }
            float value = ValueForCurrentMousePosition();
            StartDraggingWithValue(value);
            return Clamp(value);
        }

        float OnMouseDrag()
        {
            if (GUIUtility.hotControl != id)
                return currentValue;
            SliderDragState state = DragState();
            if (!state.isDragging)
                return currentValue;
            GUI.changed = true;
            Event.current.Use();
            return Clamp(state.dragStartValue + (MousePosition() - state.dragStartPos) / PixelsPerUnit());
        }

        float OnMouseUp()
        {
            if (GUIUtility.hotControl == id)
            {
                Event.current.Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        float OnRepaint()
        {
            Rect thumbRect = ThumbRect();
            slider.Draw(position, GUIContent.none, id);
            thumb.Draw(thumbRect, GUIContent.none, id);
            Vector2 mouse = Event.current.mousePosition;
            if (GUIUtility.hotControl != id || !position.Contains(mouse) || IsEmptySlider())
                return currentValue;
            if (thumbRect.Contains(mouse))
            {
                // Paging stops once the thumb has reached the finger.
                if (GUI.scrollTroughSide != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            DateTime now = WallClock.now;
            if (now < GUI.nextScrollStepTime)
                return currentValue;
            if (CurrentScrollTroughSide() != GUI.scrollTroughSide)
                return currentValue;
            GUI.nextScrollStepTime = now.AddMilliseconds(30);
            if (SupportsPageMovements())
            {
                DragState().isDragging = false;
                GUI.changed = true;
                return PageMovementValue();
            }
            return ClampedCurrentValue();
        }

        float MinValue() { return Mathf.Min(start, end); }
        float MaxValue() { return Mathf.Max(start, end) - size; }
        float Clamp(float value) { return Mathf.Clamp(value, MinValue(), MaxValue()); }
        float ClampedCurrentValue() { return Clamp(currentValue); }
        bool IsEmptySlider() { return start == end; }
        bool SupportsPageMovements() { return size != 0 && GUI.usePageScrollbars; }

        // The mouse along the slider, from its left or top edge.
        float MousePosition()
        {
            Vector2 mouse = Event.current.mousePosition;
            return horizontal ? mouse.x - position.x : mouse.y - position.y;
        }

        float ThumbMinimum()
        {
            if (horizontal)
                return thumb.fixedWidth != 0 ? thumb.fixedWidth : thumb.padding.horizontal;
            return thumb.fixedHeight != 0 ? thumb.fixedHeight : thumb.padding.vertical;
        }

        float PixelsPerUnit()
        {
            if (horizontal)
                return (position.width - slider.padding.horizontal - ThumbMinimum()) / (end - start);
            return (position.height - slider.padding.vertical - ThumbMinimum()) / (end - start);
        }

        Rect ThumbRect()
        {
            float p = PixelsPerUnit();
            float c = ClampedCurrentValue();
            RectOffset pad = slider.padding;
            if (horizontal)
            {
                if (start < end)
                    return new Rect((c - start) * p + position.x + pad.left, position.y + pad.top, size * p + ThumbMinimum(),
                                    position.height - pad.vertical);
                return new Rect((c + size - start) * p + position.x + pad.left, position.y, size * -p + ThumbMinimum(),
                                position.height);
            }
            if (start < end)
                return new Rect(position.x + pad.left, (c - start) * p + position.y + pad.top, position.width - pad.horizontal,
                                size * p + ThumbMinimum());
            return new Rect(position.x + pad.left, (c + size - start) * p + position.y + pad.top,
                            position.width - pad.horizontal, size * -p + ThumbMinimum());
        }

        // The thumb, at least 12 pixels each way around its centre, so that a thin one is easy to hit.
        Rect ThumbSelectionRect()
        {
            Rect r = ThumbRect();
            if (r.width < 12)
            {
                r.x -= (12 - r.width) / 2;
                r.width = 12;
            }
            if (r.height < 12)
            {
                r.y -= (12 - r.height) / 2;
                r.height = 12;
            }
            return r;
        }

        float ValueForCurrentMousePosition()
        {
            Rect r = ThumbRect();
            float extent = horizontal ? r.width : r.height;
            return (MousePosition() - extent * 0.5f) / PixelsPerUnit() + start - size * 0.5f;
        }

        int CurrentScrollTroughSide()
        {
            Vector2 mouse = Event.current.mousePosition;
            Rect r = ThumbRect();
            return (horizontal ? mouse.x > r.x : mouse.y > r.y) ? 1 : -1;
        }

        float PageMovementValue()
        {
            float sign = start > end ? -1 : 1;
            Rect r = ThumbRect();
            float bound = horizontal ? r.xMax - position.x : r.yMax - position.y;
            float value = MousePosition() > bound ? currentValue + size * sign * 0.9f : currentValue - size * sign * 0.9f;
            return Clamp(value);
        }

        void StartDraggingWithValue(float value)
        {
            SliderDragState state = DragState();
            state.dragStartPos = MousePosition();
            state.dragStartValue = value;
            state.isDragging = true;
        }

        SliderDragState DragState()
        {
            return (SliderDragState)GUIUtility.GetStateObject(typeof(SliderDragState), id);
        }
    }

    // Sliders and scrollbars.
    public partial class GUI
    {
        // The scrollbar style's thumb and button styles are the skin's styles named after it with
        // these suffixes.
        internal const string ScrollbarThumbSuffix = "thumb";
        internal const string ScrollbarLeftSuffix = "leftbutton";
        internal const string ScrollbarRightSuffix = "rightbutton";
        internal const string ScrollbarUpSuffix = "upbutton";
        internal const string ScrollbarDownSuffix = "downbutton";

        static DateTime s_NextScrollStepTime = DateTime.Now;

        internal static DateTime nextScrollStepTime
        {
            get { return s_NextScrollStepTime; }
            set { s_NextScrollStepTime = value; }
        }

        /// A horizontal slider in the skin's slider styles: the value, between leftValue and rightValue, as the user drags it.
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, s_Skin.horizontalSlider, s_Skin.horizontalSliderThumb);
        }

        /// A horizontal slider in the trough and thumb styles: the value as the user drags it.
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider,
                                             GUIStyle thumb)
        {
            return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true,
                          GUIUtility.GetControlID(s_SliderHash, FocusType.Native, position));
        }

        /// A vertical slider in the skin's slider styles: the value, between topValue and bottomValue, as the user drags it.
        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, s_Skin.verticalSlider, s_Skin.verticalSliderThumb);
        }

        /// A vertical slider in the trough and thumb styles: the value as the user drags it.
        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider,
                                           GUIStyle thumb)
        {
            return Slider(position, value, 0, topValue, bottomValue, slider, thumb, false,
                          GUIUtility.GetControlID(s_SliderHash, FocusType.Native, position));
        }

        /// The slider control under every slider and scrollbar: the value as the user drags the thumb of that size.
        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                   GUIStyle thumb, bool horizontal, int id)
        {
            GUIUtility.CheckOnGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).Handle();
        }

        /// A horizontal scrollbar in the skin's styles: the value as the user drags the thumb (of that size) or presses the arrows.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return Scroller(position, value, size, leftValue, rightValue, s_Skin.horizontalScrollbar,
                            s_Skin.horizontalScrollbarThumb, s_Skin.horizontalScrollbarLeftButton,
                            s_Skin.horizontalScrollbarRightButton, true);
        }

        /// HorizontalScrollbar in the style, its thumb and arrows in the skin's styles named after it.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                                GUIStyle style)
        {
            string name = style.name;
            return Scroller(position, value, size, leftValue, rightValue, style, s_Skin.GetStyle(name + ScrollbarThumbSuffix),
                            s_Skin.GetStyle(name + ScrollbarLeftSuffix), s_Skin.GetStyle(name + ScrollbarRightSuffix), true);
        }

        /// A vertical scrollbar in the skin's styles: the value as the user drags the thumb (of that size) or presses the arrows.
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return Scroller(position, value, size, topValue, bottomValue, s_Skin.verticalScrollbar,
                            s_Skin.verticalScrollbarThumb, s_Skin.verticalScrollbarUpButton,
                            s_Skin.verticalScrollbarDownButton, false);
        }

        /// VerticalScrollbar in the style, its thumb and arrows in the skin's styles named after it.
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                              GUIStyle style)
        {
            string name = style.name;
            return Scroller(position, value, size, topValue, bottomValue, style, s_Skin.GetStyle(name + ScrollbarThumbSuffix),
                            s_Skin.GetStyle(name + ScrollbarUpSuffix), s_Skin.GetStyle(name + ScrollbarDownSuffix), false);
        }

        // A trough with a thumb of the given size between two arrow buttons, each stepping the
        // value by the scroll step (at once, after 250 ms, then every 30 ms while held).
        internal static float Scroller(Rect position, float value, float size, float leftValue, float rightValue,
                                       GUIStyle slider, GUIStyle thumb, GUIStyle leftButton, GUIStyle rightButton,
                                       bool horizontal)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Passive, position);
            Rect trough, minus, plus;
            if (horizontal)
            {
                trough = new Rect(position.x + leftButton.fixedWidth, position.y,
                                  position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                minus = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                plus = new Rect(position.xMax - rightButton.fixedWidth, position.y, rightButton.fixedWidth, position.height);
            }
            else
            {
                trough = new Rect(position.x, position.y + leftButton.fixedHeight, position.width,
                                  position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                minus = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                plus = new Rect(position.x, position.yMax - rightButton.fixedHeight, position.width, rightButton.fixedHeight);
            }
            value = Slider(trough, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float step = s_ScrollStepSize * (leftValue < rightValue ? 1f : -1f);
            if (ScrollerRepeatButton(id, minus, leftButton))
                value -= step;
            if (ScrollerRepeatButton(id, plus, rightButton))
                value += step;
            if (wasMouseUp && Event.current.type == EventType.Used)
                s_RepeatOwner = 0;
            if (leftValue < rightValue)
                value = Mathf.Clamp(value, leftValue, rightValue - size);
            else
                value = Mathf.Clamp(value, rightValue, leftValue - size);
            return value;
        }

        internal static bool ScrollerRepeatButton(int scrollerID, Rect rect, GUIStyle style)
        {
            bool step = false;
            if (DoRepeatButton(rect, GUIContent.none, style, FocusType.Passive))
            {
                bool firstClick = s_RepeatOwner != scrollerID;
                s_RepeatOwner = scrollerID;
                DateTime now = WallClock.now;
                if (firstClick)
                {
                    step = true;
                    s_NextScrollStepTime = now.AddMilliseconds(250);
                }
                else if (now >= s_NextScrollStepTime)
                {
                    step = true;
                    s_NextScrollStepTime = now.AddMilliseconds(30);
                }
                if (Event.current.type == EventType.Repaint)
                    InternalRepaintEditorWindow();
            }
            return step;
        }
    }
}
