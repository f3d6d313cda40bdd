using System;
using System.Collections.Generic;

namespace QuarnEngine
{
    /// The editing state of one immediate-mode text field or text area: its text, cursor and
    /// selection, focus, scrolling, mouse-drag selection, a one-step undo and the key table that maps
    /// keyboard events to edit operations. The GUI keeps one per text control as its state object.
    /// On this platform typing goes through the on-screen keyboard (onScreenKeyboard); the key, mouse
    /// and drawing operations serve any caller.
    public class TextEditor
    {
        public enum DragSnapping : byte
        {
            Words = 0,
            Paragraphs = 1,
        }

        enum CharacterClass
        {
            LetterLike = 0,
            Symbol = 1,
            WhiteSpace = 3,
        }

        public enum TextEditOp
        {
            MoveLeft, MoveRight, MoveUp, MoveDown, MoveLineStart, MoveLineEnd, MoveTextStart, MoveTextEnd,
            MovePageUp, MovePageDown, MoveGraphicalLineStart, MoveGraphicalLineEnd, MoveWordLeft, MoveWordRight,
            MoveParagraphForward, MoveParagraphBackward, MoveToNextWordStart, MoveToPreviousWordStart,
            SelectLeft, SelectRight, SelectUp, SelectDown, SelectTextStart, SelectTextEnd, SelectPageUp,
            SelectPageDown, ExpandSelectGraphicalLineStart, ExpandSelectGraphicalLineEnd,
            SelectGraphicalLineStart, SelectGraphicalLineEnd, SelectWordLeft, SelectWordRight,
            SelectToPreviousWordStart, SelectToNextWordStart, SelectParagraphBackward, SelectParagraphForward,
            Delete, Backspace, DeleteWordBack, DeleteWordForward, DeleteLineBack, Cut, Copy, Paste, SelectAll,
            SelectNone,
        }

        // Logged before the name of an operation value that names no operation.
        const string kUnimplementedPrefix = "Unimplemented text edit operation: ";

        public TouchScreenKeyboard onScreenKeyboard;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        string undoText;
        public int cursorIndex;
        public int selectIndex;
        public int controlID;
        public Rect position;
        public bool multiline;
        public bool passwordField;
        public bool focused;
        public Vector2 scrollOffset = Vector2.zero;
        Vector2 cursorPixelPosition;
        // The selection end's pixel position, refreshed with the cursor's by UpdatePixelPositions;
        // part of the editor's state, though nothing in the editor reads it back (mcs: CS0414).
#pragma warning disable 0414
        Vector2 selectPixelPosition;
#pragma warning restore 0414
        bool wholeWordDrag;
        int dragAnchorIndex;
        DragSnapping dragSnapping;
        bool wordJustSelected;
        int dropIndex = -1;
        int undoCursorIndex;
        int undoSelectIndex;

        static Dictionary<Event, TextEditOp> keyActions;

        string text { get { return content.text; } set { content.text = value; } }

        // ----- State and focus

        public void ClearDropCursor() { dropIndex = -1; }

        public void GainFocus()
        {
            if (multiline)
                cursorIndex = selectIndex = 0;
            else
                SelectAll();
            focused = true;
        }

        public void LoseFocus()
        {
            focused = false;
            scrollOffset = Vector2.zero;
        }

        /// Follows the GUI's keyboard focus and keeps the indices inside the text.
        public void SyncFocusAndClamp()
        {
            if (focused && controlID != GUIUtility.keyboardControl)
            {
                focused = false;
                scrollOffset = Vector2.zero;
            }
            if (!focused && controlID == GUIUtility.keyboardControl)
                GainFocus();
            int length = text.Length;
            if (cursorIndex < 0) cursorIndex = 0;
            else if (cursorIndex > length) cursorIndex = length;
            if (selectIndex < 0) selectIndex = 0;
            else if (selectIndex > length) selectIndex = length;
            if (dropIndex > length) dropIndex = length;
        }

        public void SaveBackup()
        {
            undoText = text;
            undoCursorIndex = cursorIndex;
            undoSelectIndex = selectIndex;
        }

        public void Undo()
        {
            text = undoText;
            cursorIndex = undoCursorIndex;
            selectIndex = undoSelectIndex;
        }

        public bool hasSelection { get { return cursorIndex != selectIndex; } }

        public string selectedText
        {
            get
            {
                int length = text.Length;
                if (cursorIndex > length) cursorIndex = length;
                if (selectIndex > length) selectIndex = length;
                if (cursorIndex == selectIndex)
                    return "";
                int lo = Math.Min(cursorIndex, selectIndex), hi = Math.Max(cursorIndex, selectIndex);
                return text.Substring(lo, hi - lo);
            }
        }

        // ----- Keyboard

        public bool HandleKeyEvent(Event e)
        {
            InitKeyActions();
            EventModifiers modifiers = e.modifiers;
            e.modifiers &= ~EventModifiers.CapsLock;
            bool bound = keyActions.ContainsKey(e);
            if (bound)
            {
                TextEditOp op = keyActions[e];
                e.modifiers = modifiers;
                PerformOperation(op);
                return true;
            }
            e.modifiers = modifiers;
            return false;
        }

        public bool PerformOperation(TextEditOp operation)
        {
            switch (operation)
            {
                case TextEditOp.MoveLeft: MoveLeft(); break;
                case TextEditOp.MoveRight: MoveRight(); break;
                case TextEditOp.MoveUp: MoveUp(); break;
                case TextEditOp.MoveDown: MoveDown(); break;
                case TextEditOp.MoveLineStart: MoveLineStart(); break;
                case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
                case TextEditOp.MoveTextStart: MoveTextStart(); break;
                case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
                case TextEditOp.MoveGraphicalLineStart: MoveGraphicalLineStart(); break;
                case TextEditOp.MoveGraphicalLineEnd: MoveGraphicalLineEnd(); break;
                case TextEditOp.MoveWordLeft: MoveWordLeft(); break;
                case TextEditOp.MoveWordRight: MoveWordRight(); break;
                case TextEditOp.MoveParagraphForward: MoveParagraphForward(); break;
                case TextEditOp.MoveParagraphBackward: MoveParagraphBackward(); break;
                case TextEditOp.MoveToNextWordStart: MoveToNextWordStart(); break;
                case TextEditOp.MoveToPreviousWordStart: MoveToPreviousWordStart(); break;
                case TextEditOp.SelectLeft: SelectLeft(); break;
                case TextEditOp.SelectRight: SelectRight(); break;
                case TextEditOp.SelectUp: SelectUp(); break;
                case TextEditOp.SelectDown: SelectDown(); break;
                case TextEditOp.SelectTextStart: SelectTextStart(); break;
                case TextEditOp.SelectTextEnd: SelectTextEnd(); break;
                case TextEditOp.ExpandSelectGraphicalLineStart: ExpandSelectGraphicalLineStart(); break;
                case TextEditOp.ExpandSelectGraphicalLineEnd: ExpandSelectGraphicalLineEnd(); break;
                case TextEditOp.SelectGraphicalLineStart: SelectGraphicalLineStart(); break;
                case TextEditOp.SelectGraphicalLineEnd: SelectGraphicalLineEnd(); break;
                case TextEditOp.SelectWordLeft: SelectWordLeft(); break;
                case TextEditOp.SelectWordRight: SelectWordRight(); break;
                case TextEditOp.SelectToPreviousWordStart: SelectToPreviousWordStart(); break;
                case TextEditOp.SelectToNextWordStart: SelectToNextWordStart(); break;
                case TextEditOp.SelectParagraphBackward: SelectParagraphBackward(); break;
                case TextEditOp.SelectParagraphForward: SelectParagraphForward(); break;
                case TextEditOp.Delete: return Delete();
                case TextEditOp.Backspace: return Backspace();
                case TextEditOp.DeleteWordBack: return DeleteWordBack();
                case TextEditOp.DeleteWordForward: return DeleteWordForward();
                case TextEditOp.DeleteLineBack: return DeleteLineBack();
                case TextEditOp.Cut: return Cut();
                case TextEditOp.Copy: Copy(); break;
                case TextEditOp.Paste: return Paste();
                case TextEditOp.SelectAll: SelectAll(); break;
                case TextEditOp.SelectNone: SelectNone(); break;
                default:
                    Debug.Log(kUnimplementedPrefix + operation);
                    break;
            }
            return false;
        }

        public static void MapKey(string key, TextEditOp action)
        {
            keyActions[Event.KeyboardEvent(key)] = action;
        }

        /// The key table, made once; its platform group is fixed then. The combinations are listed
        /// in docs/names.md.
        public static void InitKeyActions()
        {
            if (keyActions != null)
                return;
            keyActions = new Dictionary<Event, TextEditOp>();

            MapKey("left", TextEditOp.MoveLeft);
            MapKey("right", TextEditOp.MoveRight);
            MapKey("up", TextEditOp.MoveUp);
            MapKey("down", TextEditOp.MoveDown);
            MapKey("#left", TextEditOp.SelectLeft);
            MapKey("#right", TextEditOp.SelectRight);
            MapKey("#up", TextEditOp.SelectUp);
            MapKey("#down", TextEditOp.SelectDown);
            MapKey("delete", TextEditOp.Delete);
            MapKey("backspace", TextEditOp.Backspace);
            MapKey("#backspace", TextEditOp.Backspace);

            int platform = (int)Application.platform;
            if (platform == 0 || platform == 1 || platform == 3 || platform == 4)
            {
                MapKey("%left", TextEditOp.MoveGraphicalLineStart);
                MapKey("%right", TextEditOp.MoveGraphicalLineEnd);
                MapKey("&left", TextEditOp.MoveWordLeft);
                MapKey("&right", TextEditOp.MoveWordRight);
                MapKey("&up", TextEditOp.MoveParagraphBackward);
                MapKey("&down", TextEditOp.MoveParagraphForward);
                MapKey("^left", TextEditOp.MoveGraphicalLineStart);
                MapKey("^right", TextEditOp.MoveGraphicalLineEnd);
                MapKey("^up", TextEditOp.MoveTextStart);
                MapKey("^down", TextEditOp.MoveTextEnd);
                MapKey("#home", TextEditOp.SelectTextStart);
                MapKey("#end", TextEditOp.SelectTextEnd);
                MapKey("#^left", TextEditOp.ExpandSelectGraphicalLineStart);
                MapKey("#^right", TextEditOp.ExpandSelectGraphicalLineEnd);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#&left", TextEditOp.SelectWordLeft);
                MapKey("#&right", TextEditOp.SelectWordRight);
                MapKey("#&up", TextEditOp.SelectParagraphBackward);
                MapKey("#&down", TextEditOp.SelectParagraphForward);
                MapKey("#%left", TextEditOp.ExpandSelectGraphicalLineStart);
                MapKey("#%right", TextEditOp.ExpandSelectGraphicalLineEnd);
                MapKey("#%up", TextEditOp.SelectTextStart);
                MapKey("#%down", TextEditOp.SelectTextEnd);
                MapKey("%a", TextEditOp.SelectAll);
                MapKey("%x", TextEditOp.Cut);
                MapKey("%c", TextEditOp.Copy);
                MapKey("%v", TextEditOp.Paste);
                MapKey("^d", TextEditOp.Delete);
                MapKey("^h", TextEditOp.Backspace);
                MapKey("^b", TextEditOp.MoveLeft);
                MapKey("^f", TextEditOp.MoveRight);
                MapKey("^a", TextEditOp.MoveLineStart);
                MapKey("^e", TextEditOp.MoveLineEnd);
                MapKey("&delete", TextEditOp.DeleteWordForward);
                MapKey("&backspace", TextEditOp.DeleteWordBack);
                MapKey("%backspace", TextEditOp.DeleteLineBack);
            }
            else
            {
                MapKey("home", TextEditOp.MoveGraphicalLineStart);
                MapKey("end", TextEditOp.MoveGraphicalLineEnd);
                MapKey("^left", TextEditOp.MoveWordLeft);
                MapKey("^right", TextEditOp.MoveWordRight);
                MapKey("^up", TextEditOp.MoveParagraphBackward);
                MapKey("^down", TextEditOp.MoveParagraphForward);
                MapKey("%left", TextEditOp.MoveToPreviousWordStart);
                MapKey("%right", TextEditOp.MoveToNextWordStart);
                MapKey("%up", TextEditOp.MoveParagraphBackward);
                MapKey("%down", TextEditOp.MoveParagraphForward);
                MapKey("#^left", TextEditOp.SelectToPreviousWordStart);
                MapKey("#^right", TextEditOp.SelectToNextWordStart);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#home", TextEditOp.SelectGraphicalLineStart);
                MapKey("#end", TextEditOp.SelectGraphicalLineEnd);
                MapKey("^delete", TextEditOp.DeleteWordForward);
                MapKey("^backspace", TextEditOp.DeleteWordBack);
                MapKey("%backspace", TextEditOp.DeleteLineBack);
                MapKey("^a", TextEditOp.SelectAll);
                MapKey("^x", TextEditOp.Cut);
                MapKey("^c", TextEditOp.Copy);
                MapKey("^v", TextEditOp.Paste);
                MapKey("#delete", TextEditOp.Cut);
                MapKey("^insert", TextEditOp.Copy);
                MapKey("#insert", TextEditOp.Paste);
            }
        }

        // ----- Editing

        public bool Delete()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (cursorIndex >= text.Length)
                return false;
            text = text.Remove(cursorIndex, 1);
            return true;
        }

        public bool CanPaste()
        {
            return GUIUtility.systemCopyBuffer.Length != 0;
        }

        public bool Backspace()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (cursorIndex <= 0)
                return false;
            text = text.Remove(cursorIndex - 1, 1);
            selectIndex = cursorIndex = cursorIndex - 1;
            ClearDropCursor();
            return true;
        }

        public bool DeleteWordBack()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindPreviousWordStartByClass(cursorIndex);
            if (p == cursorIndex)
                return false;
            text = text.Remove(p, cursorIndex - p);
            selectIndex = cursorIndex = p;
            return true;
        }

        public bool DeleteWordForward()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindNextWordStartByClass(cursorIndex);
            if (cursorIndex >= text.Length)
                return false;
            text = text.Remove(cursorIndex, p - cursorIndex);
            return true;
        }

        public bool DeleteLineBack()
        {
            if (hasSelection)
            {
                DeleteSelection();
                return true;
            }
            int s = 0;
            for (int i = cursorIndex - 1; i >= 0; i--)
            {
                if (text[i] == '\n')
                {
                    s = i + 1;
                    break;
                }
            }
            if (s == cursorIndex)
                return false;
            text = text.Remove(s, cursorIndex - s);
            selectIndex = cursorIndex = s;
            return true;
        }

        public bool DeleteSelection()
        {
            int length = text.Length;
            if (cursorIndex > length) cursorIndex = length;
            if (selectIndex > length) selectIndex = length;
            if (cursorIndex == selectIndex)
                return false;
            if (cursorIndex < selectIndex)
            {
                text = text.Substring(0, cursorIndex) + text.Substring(selectIndex, length - selectIndex);
                selectIndex = cursorIndex;
            }
            else
            {
                text = text.Substring(0, selectIndex) + text.Substring(cursorIndex, length - cursorIndex);
                cursorIndex = selectIndex;
            }
            ClearDropCursor();
            return true;
        }

        public void ReplaceSelection(string replace)
        {
            DeleteSelection();
            text = text.Insert(cursorIndex, replace);
            selectIndex = cursorIndex += replace.Length;
            ClearDropCursor();
        }

        public void Insert(char c)
        {
            ReplaceSelection(c.ToString());
        }

        public void MoveSelectionToDropCursor()
        {
            if (dropIndex == -1)
                return;
            int d = dropIndex;
            string s = selectedText;
            text = text.Insert(d, s);
            if (d < cursorIndex)
            {
                cursorIndex += s.Length;
                selectIndex += s.Length;
            }
            DeleteSelection();
            selectIndex = cursorIndex = d;
            ClearDropCursor();
        }

        public bool Cut()
        {
            if (passwordField)
                return false;
            Copy();
            return DeleteSelection();
        }

        public void Copy()
        {
            if (selectIndex == cursorIndex || passwordField)
                return;
            int lo = Math.Min(cursorIndex, selectIndex), hi = Math.Max(cursorIndex, selectIndex);
            GUIUtility.systemCopyBuffer = text.Substring(lo, hi - lo);
        }

        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (pasted == "")
                return false;
            ReplaceSelection(pasted);
            return true;
        }

        // ----- Cursor moves

        int Earlier { get { return Math.Min(cursorIndex, selectIndex); } }
        int Later { get { return Math.Max(cursorIndex, selectIndex); } }

        public void MoveLeft()
        {
            ClearDropCursor();
            if (cursorIndex == selectIndex)
            {
                cursorIndex--;
                if (cursorIndex < 0)
                    cursorIndex = 0;
                selectIndex = cursorIndex;
            }
            else
                selectIndex = cursorIndex = Earlier;
        }

        public void MoveRight()
        {
            ClearDropCursor();
            if (cursorIndex == selectIndex)
            {
                cursorIndex++;
                SyncFocusAndClamp();
                selectIndex = cursorIndex;
            }
            else
                selectIndex = cursorIndex = Later;
        }

        public void MoveUp()
        {
            selectIndex = cursorIndex = Later;
            UpdatePixelPositions();
            cursorPixelPosition.y -= 1f;
            selectIndex = cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPosition);
            if (cursorIndex <= 0)
                ClearDropCursor();
        }

        public void MoveDown()
        {
            selectIndex = cursorIndex = Earlier;
            UpdatePixelPositions();
            cursorPixelPosition.y += style.lineHeight + 5f;
            selectIndex = cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPosition);
            if (cursorIndex == text.Length)
                ClearDropCursor();
        }

        public void MoveLineStart()
        {
            int p = Earlier;
            for (int i = p - 1; i >= 0; i--)
            {
                if (text[i] == '\n')
                {
                    selectIndex = cursorIndex = i + 1;
                    return;
                }
            }
            selectIndex = cursorIndex = 0;
        }

        public void MoveLineEnd()
        {
            int p = Later;
            int length = text.Length;
            for (int i = p; i < length; i++)
            {
                if (text[i] == '\n')
                {
                    selectIndex = cursorIndex = i;
                    return;
                }
            }
            selectIndex = cursorIndex = length;
        }

        public void MoveGraphicalLineStart()
        {
            selectIndex = cursorIndex = GetGraphicalLineStart(Earlier);
        }

        public void MoveGraphicalLineEnd()
        {
            selectIndex = cursorIndex = GetGraphicalLineEnd(Later);
        }

        public void MoveTextStart() { selectIndex = cursorIndex = 0; }
        public void MoveTextEnd() { selectIndex = cursorIndex = text.Length; }

        int IndexOfLineFeedFrom(int start)
        {
            int i = text.IndexOf('\n', start);
            return i == -1 ? text.Length : i;
        }

        // One past the last line feed at or before `at` (0 when there is none).
        int OnePastLineFeedAtOrBefore(int at)
        {
            if (at < 0)
                return 0;
            int i = text.LastIndexOf('\n', Math.Min(at, text.Length - 1));
            return i + 1;
        }

        public void MoveParagraphForward()
        {
            cursorIndex = Later;
            if (cursorIndex < text.Length)
                selectIndex = cursorIndex = IndexOfLineFeedFrom(cursorIndex + 1);
        }

        public void MoveParagraphBackward()
        {
            int e = Earlier;
            selectIndex = cursorIndex = e > 1 ? OnePastLineFeedAtOrBefore(e - 2) : 0;
        }

        public void MoveWordLeft()
        {
            cursorIndex = Earlier;
            selectIndex = cursorIndex = FindStartOfPreviousWord(cursorIndex);
        }

        public void MoveWordRight()
        {
            cursorIndex = Later;
            selectIndex = cursorIndex = FindEndOfNextWord(cursorIndex);
            ClearDropCursor();
        }

        public void MoveToNextWordStart()
        {
            ClearDropCursor();
            if (hasSelection)
                MoveRight();
            else
                selectIndex = cursorIndex = FindNextWordStartByClass(cursorIndex);
        }

        public void MoveToPreviousWordStart()
        {
            ClearDropCursor();
            if (hasSelection)
                MoveLeft();
            else
                selectIndex = cursorIndex = FindPreviousWordStartByClass(cursorIndex);
        }

        // ----- Selection

        public void SelectLeft()
        {
            if (wordJustSelected && cursorIndex > selectIndex)
            {
                int t = cursorIndex;
                cursorIndex = selectIndex;
                selectIndex = t;
            }
            wordJustSelected = false;
            cursorIndex--;
            if (cursorIndex < 0)
                cursorIndex = 0;
        }

        public void SelectRight()
        {
            if (wordJustSelected && cursorIndex < selectIndex)
            {
                int t = cursorIndex;
                cursorIndex = selectIndex;
                selectIndex = t;
            }
            wordJustSelected = false;
            cursorIndex++;
            if (cursorIndex > text.Length)
                cursorIndex = text.Length;
        }

        public void SelectUp()
        {
            UpdatePixelPositions();
            cursorPixelPosition.y -= 1f;
            cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPosition);
        }

        public void SelectDown()
        {
            UpdatePixelPositions();
            cursorPixelPosition.y += style.lineHeight + 5f;
            cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPosition);
        }

        public void SelectTextStart() { cursorIndex = 0; }
        public void SelectTextEnd() { cursorIndex = text.Length; }

        public void SelectGraphicalLineStart()
        {
            ClearDropCursor();
            cursorIndex = GetGraphicalLineStart(cursorIndex);
        }

        public void SelectGraphicalLineEnd()
        {
            ClearDropCursor();
            cursorIndex = GetGraphicalLineEnd(cursorIndex);
        }

        public void ExpandSelectGraphicalLineStart()
        {
            ClearDropCursor();
            if (cursorIndex < selectIndex)
                cursorIndex = GetGraphicalLineStart(cursorIndex);
            else
            {
                int t = cursorIndex;
                cursorIndex = GetGraphicalLineStart(selectIndex);
                selectIndex = t;
            }
        }

        public void ExpandSelectGraphicalLineEnd()
        {
            ClearDropCursor();
            if (cursorIndex > selectIndex)
                cursorIndex = GetGraphicalLineEnd(cursorIndex);
            else
            {
                int t = cursorIndex;
                cursorIndex = GetGraphicalLineEnd(selectIndex);
                selectIndex = t;
            }
        }

        public void SelectWordRight()
        {
            ClearDropCursor();
            int s = selectIndex;
            selectIndex = cursorIndex;
            bool before = cursorIndex < s;
            MoveWordRight();
            selectIndex = s;
            if (before)
                cursorIndex = Math.Min(cursorIndex, s);
        }

        public void SelectWordLeft()
        {
            ClearDropCursor();
            int s = selectIndex;
            selectIndex = cursorIndex;
            bool after = cursorIndex > s;
            MoveWordLeft();
            selectIndex = s;
            if (after)
                cursorIndex = Math.Max(cursorIndex, s);
        }

        public void SelectToNextWordStart()
        {
            ClearDropCursor();
            cursorIndex = FindNextWordStartByClass(cursorIndex);
        }

        public void SelectToPreviousWordStart()
        {
            ClearDropCursor();
            cursorIndex = FindPreviousWordStartByClass(cursorIndex);
        }

        public void SelectParagraphForward()
        {
            ClearDropCursor();
            bool b = cursorIndex < selectIndex;
            if (cursorIndex < text.Length)
            {
                cursorIndex = IndexOfLineFeedFrom(cursorIndex + 1);
                if (b && cursorIndex > selectIndex)
                    cursorIndex = selectIndex;
            }
        }

        public void SelectParagraphBackward()
        {
            ClearDropCursor();
            bool a = cursorIndex > selectIndex;
            if (cursorIndex > 1)
            {
                cursorIndex = OnePastLineFeedAtOrBefore(cursorIndex - 2);
                if (a && cursorIndex < selectIndex)
                    cursorIndex = selectIndex;
            }
            else
                selectIndex = cursorIndex = 0;
        }

        public void SelectAll()
        {
            cursorIndex = 0;
            selectIndex = text.Length;
            ClearDropCursor();
        }

        public void SelectNone()
        {
            selectIndex = cursorIndex;
            ClearDropCursor();
        }

        public void SelectCurrentWord()
        {
            ClearDropCursor();
            selectIndex = cursorIndex;
            int length = text.Length;
            if (length == 0)
                return;
            if (cursorIndex >= length)
                cursorIndex = length - 1;
            if (selectIndex >= length)
                selectIndex--;
            if (cursorIndex < selectIndex)
            {
                cursorIndex = FindEndOfClassRun(cursorIndex, -1);
                selectIndex = FindEndOfClassRun(selectIndex, 1);
            }
            else
            {
                cursorIndex = FindEndOfClassRun(cursorIndex, 1);
                selectIndex = FindEndOfClassRun(selectIndex, -1);
            }
            wordJustSelected = true;
        }

        public void SelectCurrentParagraph()
        {
            ClearDropCursor();
            int length = text.Length;
            if (cursorIndex < length)
            {
                int i = text.IndexOf('\n', cursorIndex);
                cursorIndex = i == -1 ? length : i + 1;
            }
            if (selectIndex != 0)
                selectIndex = OnePastLineFeedAtOrBefore(selectIndex - 1);
        }

        // ----- Mouse

        public void MoveCursorToPosition(Vector2 cursorPosition)
        {
            selectIndex = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            Event e = Event.current;
            if (e == null || !e.shift)
                cursorIndex = selectIndex;
            SyncFocusAndClamp();
        }

        public void MoveDropCursorToPosition(Vector2 cursorPosition)
        {
            dropIndex = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            SyncFocusAndClamp();
        }

        public bool IsOverSelection(Vector2 cursorPosition)
        {
            int p = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            return p > Earlier && p < Later;
        }

        public void SelectToPosition(Vector2 cursorPosition)
        {
            int h = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            if (!wholeWordDrag)
            {
                cursorIndex = h;
                return;
            }
            int length = text.Length;
            if (dragSnapping == DragSnapping.Words)
            {
                if (h < dragAnchorIndex)
                {
                    cursorIndex = FindEndOfClassRun(h, -1);
                    selectIndex = FindEndOfClassRun(dragAnchorIndex, 1);
                }
                else
                {
                    if (h >= length)
                        h = length - 1;
                    cursorIndex = FindEndOfClassRun(h, 1);
                    selectIndex = FindEndOfClassRun(dragAnchorIndex - 1, -1);
                }
                return;
            }
            if (h < dragAnchorIndex)
            {
                cursorIndex = h > 0 ? OnePastLineFeedAtOrBefore(h - 2) : 0;
                selectIndex = length > 0 && dragAnchorIndex >= 0 ? text.LastIndexOf('\n', Math.Min(dragAnchorIndex, length - 1)) : -1;
            }
            else
            {
                if (h < length)
                {
                    int i = text.IndexOf('\n', h + 1);
                    cursorIndex = i == -1 ? length : i + 1;
                }
                else
                    cursorIndex = length;
                selectIndex = OnePastLineFeedAtOrBefore(dragAnchorIndex - 2);
            }
        }

        public void SetWholeWordDrag(bool on)
        {
            wholeWordDrag = on;
            dragAnchorIndex = cursorIndex;
        }

        public void SetDragSnapping(DragSnapping snapping)
        {
            dragSnapping = snapping == DragSnapping.Words ? DragSnapping.Words : DragSnapping.Paragraphs;
        }

        // ----- Geometry

        public void UpdatePixelPositions()
        {
            cursorPixelPosition = style.GetCursorPixelPosition(position, content, cursorIndex);
            selectPixelPosition = style.GetCursorPixelPosition(position, content, selectIndex);
        }

        public int GetGraphicalLineStart(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x = 0f;
            return style.GetCursorStringIndex(position, content, point);
        }

        public int GetGraphicalLineEnd(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x += 5000f;
            return style.GetCursorStringIndex(position, content, point);
        }

        public void DrawCursor(string newText)
        {
            string oldText = text;
            int k = cursorIndex;
            string composition = Input.compositionString;
            if (composition.Length > 0)
            {
                content.text = newText.Substring(0, cursorIndex) + composition + newText.Substring(selectIndex);
                k += composition.Length;
            }
            else
                content.text = newText;

            cursorPixelPosition = style.GetCursorPixelPosition(new Rect(0f, 0f, position.width, position.height), content, k);
            RectOffset padding = style.padding;
            Rect r = padding.Remove(position);
            Vector2 size = new Vector2(style.CalcSize(content).x, style.CalcHeight(content, position.width));

            if (size.x < position.width)
                scrollOffset.x = 0f;
            else
            {
                if (cursorPixelPosition.x + 1f > scrollOffset.x + r.width)
                    scrollOffset.x = cursorPixelPosition.x - r.width;
                if (cursorPixelPosition.x < scrollOffset.x + padding.left)
                    scrollOffset.x = cursorPixelPosition.x - padding.left;
            }
            float h = style.lineHeight;
            if (size.y < r.height)
                scrollOffset.y = 0f;
            else
            {
                if (cursorPixelPosition.y + h > scrollOffset.y + r.height + padding.top)
                    scrollOffset.y = cursorPixelPosition.y - r.height - padding.top + h;
                if (cursorPixelPosition.y < scrollOffset.y + padding.top)
                    scrollOffset.y = cursorPixelPosition.y - padding.top;
            }
            if (scrollOffset.y > 0f && size.y - scrollOffset.y < r.height)
                scrollOffset.y = size.y - r.height - padding.top - padding.bottom;
            if (scrollOffset.y < 0f)
                scrollOffset.y = 0f;

            Vector2 offset = style.contentOffset;
            style.contentOffset = offset - scrollOffset;
            style.Internal_clipOffset = scrollOffset;
            Input.compositionCursorPos = cursorPixelPosition + new Vector2(position.x, position.y + h) - scrollOffset;
            if (composition.Length > 0)
                style.DrawWithTextSelection(position, content, controlID, cursorIndex, cursorIndex + composition.Length, true);
            else
                style.DrawWithTextSelection(position, content, controlID, cursorIndex, selectIndex);
            if (dropIndex != -1)
                style.DrawCursor(position, content, controlID, dropIndex);
            style.contentOffset = offset;
            style.Internal_clipOffset = Vector2.zero;
            content.text = oldText;
        }

        // ----- Word boundaries

        public static bool IsWordCharacter(char c)
        {
            return char.IsLetterOrDigit(c) || c == '\'';
        }

        CharacterClass ClassifyCharacter(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharacterClass.WhiteSpace;
            if (char.IsLetterOrDigit(c) || c == '\'')
                return CharacterClass.LetterLike;
            return CharacterClass.Symbol;
        }

        public int FindEndOfNextWord(int p)
        {
            int length = text.Length;
            while (p < length && !IsWordCharacter(text[p]))
                p++;
            while (p < length && IsWordCharacter(text[p]))
                p++;
            return p;
        }

        public int FindStartOfPreviousWord(int p)
        {
            int j = p - 1;
            while (j > 0 && !IsWordCharacter(text[j]))
                j--;
            while (j >= 0 && IsWordCharacter(text[j]))
                j--;
            return j + 1;
        }

        public int FindNextWordStartByClass(int p)
        {
            int length = text.Length;
            if (p == length)
                return p;
            char c = text[p];
            CharacterClass k = ClassifyCharacter(c);
            if (k == CharacterClass.WhiteSpace)
                return c == '\t' || c == '\n' ? p + 1 : p;
            while (p < length && ClassifyCharacter(text[p]) == k)
                p++;
            if (p < length && text[p] == ' ')
            {
                while (p < length && ClassifyCharacter(text[p]) == CharacterClass.WhiteSpace)
                    p++;
            }
            return p;
        }

        public int FindPreviousWordStartByClass(int p)
        {
            if (p == 0)
                return 0;
            p--;
            while (p > 0 && text[p] == ' ')
                p--;
            CharacterClass k = ClassifyCharacter(text[p]);
            if (k != CharacterClass.WhiteSpace)
            {
                while (p > 0 && ClassifyCharacter(text[p - 1]) == k)
                    p--;
            }
            return p;
        }

        public int FindEndOfClassRun(int p, int dir)
        {
            int length = text.Length;
            if (p >= length || p < 0)
                return p;
            CharacterClass k = ClassifyCharacter(text[p]);
            for (;;)
            {
                p += dir;
                if (p < 0)
                    return 0;
                if (p >= length)
                    return length;
                if (ClassifyCharacter(text[p]) != k)
                    break;
            }
            return dir == 1 ? p : p + 1;
        }
    }
}
