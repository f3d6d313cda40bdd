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
        /// What a whole-word mouse drag snaps the selection to.
        public enum DragSnapping : byte
        {
            /// Whole words (runs of one character class).
            Words = 0,
            /// Whole paragraphs (lines between line feeds).
            Paragraphs = 1,
        }

        enum CharacterClass
        {
            LetterLike = 0,
            Symbol = 1,
            WhiteSpace = 3,
        }

        /// The edit operations the key table maps keyboard events to; PerformOperation runs one.
        public enum TextEditOp
        {
            /// Moves the cursor one character left, or to the selection's start.
            MoveLeft,
            /// Moves the cursor one character right, or to the selection's end.
            MoveRight,
            /// Moves the cursor one drawn line up.
            MoveUp,
            /// Moves the cursor one drawn line down.
            MoveDown,
            /// Moves the cursor to the start of its line (after the previous line feed).
            MoveLineStart,
            /// Moves the cursor to the end of its line (before the next line feed).
            MoveLineEnd,
            /// Moves the cursor to the start of the text.
            MoveTextStart,
            /// Moves the cursor to the end of the text.
            MoveTextEnd,
            /// Not carried out: PerformOperation logs it as unimplemented.
            MovePageUp,
            /// Not carried out: PerformOperation logs it as unimplemented.
            MovePageDown,
            /// Moves the cursor to the start of its drawn (wrapped) line.
            MoveGraphicalLineStart,
            /// Moves the cursor to the end of its drawn (wrapped) line.
            MoveGraphicalLineEnd,
            /// Moves the cursor to the start of the previous word.
            MoveWordLeft,
            /// Moves the cursor to the end of the next word.
            MoveWordRight,
            /// Moves the cursor to the next line feed.
            MoveParagraphForward,
            /// Moves the cursor to the start of the paragraph before.
            MoveParagraphBackward,
            /// Moves the cursor to the start of the next run of characters of another class.
            MoveToNextWordStart,
            /// Moves the cursor to the start of the run of characters of one class before it.
            MoveToPreviousWordStart,
            /// Extends the selection one character left.
            SelectLeft,
            /// Extends the selection one character right.
            SelectRight,
            /// Extends the selection one drawn line up.
            SelectUp,
            /// Extends the selection one drawn line down.
            SelectDown,
            /// Extends the selection to the start of the text.
            SelectTextStart,
            /// Extends the selection to the end of the text.
            SelectTextEnd,
            /// Not carried out: PerformOperation logs it as unimplemented.
            SelectPageUp,
            /// Not carried out: PerformOperation logs it as unimplemented.
            SelectPageDown,
            /// Grows the selection to the start of the drawn line of its earlier end.
            ExpandSelectGraphicalLineStart,
            /// Grows the selection to the end of the drawn line of its later end.
            ExpandSelectGraphicalLineEnd,
            /// Extends the selection to the start of the cursor's drawn line.
            SelectGraphicalLineStart,
            /// Extends the selection to the end of the cursor's drawn line.
            SelectGraphicalLineEnd,
            /// Extends the selection to the start of the previous word.
            SelectWordLeft,
            /// Extends the selection to the end of the next word.
            SelectWordRight,
            /// Extends the selection to the start of the character-class run before the cursor.
            SelectToPreviousWordStart,
            /// Extends the selection to the start of the next character-class run.
            SelectToNextWordStart,
            /// Extends the selection to the start of the paragraph before.
            SelectParagraphBackward,
            /// Extends the selection to the next line feed.
            SelectParagraphForward,
            /// Deletes the selection, or the character after the cursor.
            Delete,
            /// Deletes the selection, or the character before the cursor.
            Backspace,
            /// Deletes the selection, or back to the start of the character-class run before the
            /// cursor.
            DeleteWordBack,
            /// Deletes the selection, or up to the start of the next character-class run.
            DeleteWordForward,
            /// Deletes the selection, or back to the start of the cursor's line.
            DeleteLineBack,
            /// Copies the selection to the copy buffer and deletes it (not in a password
            /// field).
            Cut,
            /// Copies the selection to the copy buffer (not in a password field).
            Copy,
            /// Replaces the selection with the copy buffer's text.
            Paste,
            /// Selects the whole text.
            SelectAll,
            /// Collapses the selection onto the cursor.
            SelectNone,
        }

        // Logged before the name of an operation value that names no operation.
        const string kUnimplementedPrefix = "Unimplemented text edit operation: ";

        /// The on-screen keyboard the field types through, or null while none is open.
        public TouchScreenKeyboard onScreenKeyboard;
        /// The edited text (content.text) with the control's image and tooltip.
        public GUIContent content = new GUIContent();
        /// The style that lays out and draws the text; cursor and line positions are measured with
        /// it.
        public GUIStyle style = GUIStyle.none;
        string undoText;
        /// The cursor's character index: the moving end of the selection.
        public int cursorIndex;
        /// The selection's fixed end, as a character index; equal to cursorIndex when nothing is
        /// selected.
        public int selectIndex;
        /// The ID of the text control this editor belongs to; focus follows the GUI's keyboard
        /// control by it.
        public int controlID;
        /// The control's rectangle on screen, in GUI pixels.
        public Rect position;
        /// True for a text area: gaining focus puts the cursor at the start in place of selecting
        /// the whole text.
        public bool multiline;
        /// True for a password field: Copy and Cut then do nothing.
        public bool passwordField;
        /// True while the control has the keyboard focus.
        public bool focused;
        /// How far the text is scrolled inside the control, in pixels, to keep the cursor in view;
        /// reset to zero on losing focus.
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

        /// Removes the drop cursor of a drag of the selection.
        public void ClearDropCursor() { dropIndex = -1; }

        /// Takes the focus: selects the whole text of a one-line field, puts the cursor at the
        /// start of a text area.
        public void GainFocus()
        {
            if (multiline)
                cursorIndex = selectIndex = 0;
            else
                SelectAll();
            focused = true;
        }

        /// Drops the focus and scrolls the text back to its start.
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

        /// Remembers the text, cursor and selection for Undo (one step).
        public void SaveBackup()
        {
            undoText = text;
            undoCursorIndex = cursorIndex;
            undoSelectIndex = selectIndex;
        }

        /// Puts back the text, cursor and selection of the last SaveBackup.
        public void Undo()
        {
            text = undoText;
            cursorIndex = undoCursorIndex;
            selectIndex = undoSelectIndex;
        }

        /// True when the cursor and the selection's fixed end differ.
        public bool hasSelection { get { return cursorIndex != selectIndex; } }

        /// The selected text, or "" when nothing is selected; indices past the end are clamped to
        /// it first.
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

        /// Runs the operation the key table maps the key event to (caps lock ignored) and answers
        /// true, or answers false for an unmapped key.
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

        /// Runs one edit operation; answers true when it changed the text (deletes, cut and paste),
        /// false otherwise.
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

        /// Binds a key combination, written as for Event.KeyboardEvent, to an operation in the key
        /// table; InitKeyActions must have made the table.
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

        /// Deletes the selection, or the character after the cursor; false when there was nothing
        /// to delete.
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

        /// True when the copy buffer holds text: the host's clipboard, or what a field copied last
        /// where the host has none.
        public bool CanPaste()
        {
            return GUIUtility.copyBuffer.Length != 0;
        }

        /// Deletes the selection, or the character before the cursor; false at the start of the
        /// text with nothing selected.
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

        /// Deletes the selection, or back to the start of the character-class run before the
        /// cursor; false when nothing was deleted.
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

        /// Deletes the selection, or up to the start of the next character-class run; false at the
        /// end of the text.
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

        /// Deletes the selection, or back to the start of the cursor's line; false when nothing was
        /// deleted.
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

        /// Deletes the selected text and leaves the cursor where it began; false when nothing was
        /// selected.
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

        /// Replaces the selection (or inserts at the cursor) with the given text and puts the
        /// cursor after it.
        public void ReplaceSelection(string replace)
        {
            DeleteSelection();
            text = text.Insert(cursorIndex, replace);
            selectIndex = cursorIndex += replace.Length;
            ClearDropCursor();
        }

        /// Types one character over the selection.
        public void Insert(char c)
        {
            ReplaceSelection(c.ToString());
        }

        /// Moves the selected text to the drop cursor of a drag and clears that cursor; nothing
        /// without a drop cursor.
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

        /// Copies the selection to the copy buffer and deletes it; in a password field does
        /// nothing and answers false.
        public bool Cut()
        {
            if (passwordField)
                return false;
            Copy();
            return DeleteSelection();
        }

        /// Copies the selection to the copy buffer (the host's clipboard where it has one, and kept
        /// in the process for Paste); nothing when nothing is selected or in a password field.
        public void Copy()
        {
            if (selectIndex == cursorIndex || passwordField)
                return;
            int lo = Math.Min(cursorIndex, selectIndex), hi = Math.Max(cursorIndex, selectIndex);
            GUIUtility.copyBuffer = text.Substring(lo, hi - lo);
        }

        /// Replaces the selection with the copy buffer's text; false when the buffer is empty.
        public bool Paste()
        {
            string pasted = GUIUtility.copyBuffer;
            if (pasted == "")
                return false;
            ReplaceSelection(pasted);
            return true;
        }

        // ----- Cursor moves

        int Earlier { get { return Math.Min(cursorIndex, selectIndex); } }
        int Later { get { return Math.Max(cursorIndex, selectIndex); } }

        /// Moves the cursor one character left, or collapses a selection onto its start.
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

        /// Moves the cursor one character right, or collapses a selection onto its end.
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

        /// Moves the cursor one drawn line up, from the selection's later end.
        public void MoveUp()
        {
            selectIndex = cursorIndex = Later;
            UpdatePixelPositions();
            cursorPixelPosition.y -= 1f;
            selectIndex = cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPosition);
            if (cursorIndex <= 0)
                ClearDropCursor();
        }

        /// Moves the cursor one drawn line down, from the selection's earlier end.
        public void MoveDown()
        {
            selectIndex = cursorIndex = Earlier;
            UpdatePixelPositions();
            cursorPixelPosition.y += style.lineHeight + 5f;
            selectIndex = cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPosition);
            if (cursorIndex == text.Length)
                ClearDropCursor();
        }

        /// Moves the cursor to just after the line feed before the selection (or to the start of
        /// the text).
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

        /// Moves the cursor to the line feed after the selection (or to the end of the text).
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

        /// Moves the cursor to the start of the drawn (wrapped) line of the selection's earlier
        /// end.
        public void MoveGraphicalLineStart()
        {
            selectIndex = cursorIndex = GetGraphicalLineStart(Earlier);
        }

        /// Moves the cursor to the end of the drawn (wrapped) line of the selection's later end.
        public void MoveGraphicalLineEnd()
        {
            selectIndex = cursorIndex = GetGraphicalLineEnd(Later);
        }

        /// Moves the cursor to the start of the text and drops the selection.
        public void MoveTextStart() { selectIndex = cursorIndex = 0; }
        /// Moves the cursor to the end of the text and drops the selection.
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

        /// Moves the cursor to the next line feed after the selection (or to the end of the text).
        public void MoveParagraphForward()
        {
            cursorIndex = Later;
            if (cursorIndex < text.Length)
                selectIndex = cursorIndex = IndexOfLineFeedFrom(cursorIndex + 1);
        }

        /// Moves the cursor to the start of the paragraph before the selection's earlier end.
        public void MoveParagraphBackward()
        {
            int e = Earlier;
            selectIndex = cursorIndex = e > 1 ? OnePastLineFeedAtOrBefore(e - 2) : 0;
        }

        /// Moves the cursor to the start of the word before the selection's earlier end.
        public void MoveWordLeft()
        {
            cursorIndex = Earlier;
            selectIndex = cursorIndex = FindStartOfPreviousWord(cursorIndex);
        }

        /// Moves the cursor to the end of the word after the selection's later end.
        public void MoveWordRight()
        {
            cursorIndex = Later;
            selectIndex = cursorIndex = FindEndOfNextWord(cursorIndex);
            ClearDropCursor();
        }

        /// Moves the cursor to the start of the next character-class run, or collapses a selection
        /// onto its end.
        public void MoveToNextWordStart()
        {
            ClearDropCursor();
            if (hasSelection)
                MoveRight();
            else
                selectIndex = cursorIndex = FindNextWordStartByClass(cursorIndex);
        }

        /// Moves the cursor to the start of the character-class run before it, or collapses a
        /// selection onto its start.
        public void MoveToPreviousWordStart()
        {
            ClearDropCursor();
            if (hasSelection)
                MoveLeft();
            else
                selectIndex = cursorIndex = FindPreviousWordStartByClass(cursorIndex);
        }

        // ----- Selection

        /// Moves the cursor one character left, keeping the selection's fixed end.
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

        /// Moves the cursor one character right, keeping the selection's fixed end.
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

        /// Moves the cursor one drawn line up, keeping the selection's fixed end.
        public void SelectUp()
        {
            UpdatePixelPositions();
            cursorPixelPosition.y -= 1f;
            cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPosition);
        }

        /// Moves the cursor one drawn line down, keeping the selection's fixed end.
        public void SelectDown()
        {
            UpdatePixelPositions();
            cursorPixelPosition.y += style.lineHeight + 5f;
            cursorIndex = style.GetCursorStringIndex(position, content, cursorPixelPosition);
        }

        /// Moves the cursor to the start of the text, keeping the selection's fixed end.
        public void SelectTextStart() { cursorIndex = 0; }
        /// Moves the cursor to the end of the text, keeping the selection's fixed end.
        public void SelectTextEnd() { cursorIndex = text.Length; }

        /// Moves the cursor to the start of its drawn line, keeping the selection's fixed end.
        public void SelectGraphicalLineStart()
        {
            ClearDropCursor();
            cursorIndex = GetGraphicalLineStart(cursorIndex);
        }

        /// Moves the cursor to the end of its drawn line, keeping the selection's fixed end.
        public void SelectGraphicalLineEnd()
        {
            ClearDropCursor();
            cursorIndex = GetGraphicalLineEnd(cursorIndex);
        }

        /// Grows the selection to the start of the drawn line of its earlier end.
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

        /// Grows the selection to the end of the drawn line of its later end.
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

        /// Moves the cursor to the end of the next word, keeping the selection's fixed end (a
        /// selection shrinking from the right stops at it).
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

        /// Moves the cursor to the start of the previous word, keeping the selection's fixed end (a
        /// selection shrinking from the left stops at it).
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

        /// Moves the cursor to the start of the next character-class run, keeping the selection's
        /// fixed end.
        public void SelectToNextWordStart()
        {
            ClearDropCursor();
            cursorIndex = FindNextWordStartByClass(cursorIndex);
        }

        /// Moves the cursor to the start of the character-class run before it, keeping the
        /// selection's fixed end.
        public void SelectToPreviousWordStart()
        {
            ClearDropCursor();
            cursorIndex = FindPreviousWordStartByClass(cursorIndex);
        }

        /// Moves the cursor to the next line feed, keeping the selection's fixed end (a selection
        /// shrinking from the right stops at it).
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

        /// Moves the cursor to the start of the paragraph before, keeping the selection's fixed end
        /// (a selection shrinking from the left stops at it).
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

        /// Selects the whole text, the cursor at its start.
        public void SelectAll()
        {
            cursorIndex = 0;
            selectIndex = text.Length;
            ClearDropCursor();
        }

        /// Collapses the selection onto the cursor.
        public void SelectNone()
        {
            selectIndex = cursorIndex;
            ClearDropCursor();
        }

        /// Selects the run of one character class (a word, a run of symbols or of white space)
        /// under the cursor, as a double click does.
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

        /// Grows the selection to whole lines: the cursor past the next line feed, the fixed end to
        /// the start of its line.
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

        /// Puts the selection's fixed end at the character under a point of the control (the cursor
        /// too, unless shift is held).
        public void MoveCursorToPosition(Vector2 cursorPosition)
        {
            selectIndex = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            Event e = Event.current;
            if (e == null || !e.shift)
                cursorIndex = selectIndex;
            SyncFocusAndClamp();
        }

        /// Puts the drop cursor of a drag at the character under a point of the control.
        public void MoveDropCursorToPosition(Vector2 cursorPosition)
        {
            dropIndex = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            SyncFocusAndClamp();
        }

        /// True when the character position under a point of the control lies strictly inside the
        /// selection.
        public bool IsOverSelection(Vector2 cursorPosition)
        {
            int p = style.GetCursorStringIndex(position, content, cursorPosition + scrollOffset);
            return p > Earlier && p < Later;
        }

        /// Moves the cursor to the character under a point of the control; in a whole-word drag the
        /// selection snaps to words or paragraphs around the drag's anchor.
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

        /// Switches whole-word dragging on or off, anchoring it at the cursor.
        public void SetWholeWordDrag(bool on)
        {
            wholeWordDrag = on;
            dragAnchorIndex = cursorIndex;
        }

        /// Chooses whether a whole-word drag snaps to words or to paragraphs.
        public void SetDragSnapping(DragSnapping snapping)
        {
            dragSnapping = snapping == DragSnapping.Words ? DragSnapping.Words : DragSnapping.Paragraphs;
        }

        // ----- Geometry

        /// Measures the pixel positions of the cursor and of the selection's fixed end with the
        /// style.
        public void UpdatePixelPositions()
        {
            cursorPixelPosition = style.GetCursorPixelPosition(position, content, cursorIndex);
            selectPixelPosition = style.GetCursorPixelPosition(position, content, selectIndex);
        }

        /// The character index that starts the drawn (wrapped) line holding index p.
        public int GetGraphicalLineStart(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x = 0f;
            return style.GetCursorStringIndex(position, content, point);
        }

        /// The character index that ends the drawn (wrapped) line holding index p.
        public int GetGraphicalLineEnd(int p)
        {
            Vector2 point = style.GetCursorPixelPosition(position, content, p);
            point.x += 5000f;
            return style.GetCursorStringIndex(position, content, point);
        }

        /// Draws the given text with the selection and the cursor (and any IME composition at the
        /// cursor), first scrolling the text so the cursor stays in view.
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

        /// True for a letter, a digit or an apostrophe.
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

        /// The index just past the first word at or after p (skipping what is not a word character
        /// first).
        public int FindEndOfNextWord(int p)
        {
            int length = text.Length;
            while (p < length && !IsWordCharacter(text[p]))
                p++;
            while (p < length && IsWordCharacter(text[p]))
                p++;
            return p;
        }

        /// The index where the word before p starts (skipping what is not a word character first).
        public int FindStartOfPreviousWord(int p)
        {
            int j = p - 1;
            while (j > 0 && !IsWordCharacter(text[j]))
                j--;
            while (j >= 0 && IsWordCharacter(text[j]))
                j--;
            return j + 1;
        }

        /// The index where the next run of another character class (letters, symbols, white space)
        /// starts after p; a space after the run is skipped too.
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

        /// The index where the run of one character class before p starts, skipping spaces just
        /// before p.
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

        /// The end of the run of one character class through p in direction dir (1: one past the
        /// run's last character; -1: its first character).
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
