/*
 * Keeps a set of floating windows alive across events and runs their callbacks in front-to-back or
 * back-to-front order. An event passes through BeginWindows, then GUI code that declares windows
 * with DoWindow, then EndWindows, and lastly DrawModalWindowLast for a modal window. BeginWindows
 * hands input to a single target window, while EndWindows paints on Repaint and, on Layout, drops
 * windows that were not declared again. The stages share the GUIWindowList held by the IMGUIState,
 * and all of them enter callbacks through RunWindowFunction. Callback handles declared in a Layout
 * pass stay in the records so that the next input event can use them.
 */
#include "imgui/GUIWindows.h"

#include <algorithm>

#include "foundation/Log.h"
#include "imgui/GUIStyle.h"

namespace
{
// Mouse position minus window origin at mouse down, in absolute coordinates. One pair serves all
// windows because hotControl admits one drag at a time.
Vector2f g_DragOffset;
Vector2f g_DragSize;

// Half-open test: with x = 10 and width = 100, 10 is inside and 110 is not, so adjoining
// rectangles never both claim a point.
bool WindowContains(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

void WindowError(const char* message)
{
    LogMessage(message, 0, "Runtime/IMGUI/GUIWindows", 0, kLogModeError, 0, 0);
}

// The GUI settings a stage saves before running window functions and puts back after.
struct SavedGUISettings
{
    explicit SavedGUISettings(IMGUIState& s)
        : state(s), matrix(s.clipStack.GetMatrix()), color(s.color), backgroundColor(s.backgroundColor),
          contentColor(s.contentColor), enabled(s.enabled)
    {
    }
    // Must be called explicitly; there is no destructor doing it, so a path that returns early
    // leaves the current settings in force.
    void Restore()
    {
        state.clipStack.SetMatrix(state.GetEvent(), matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
    IMGUIState& state;
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int enabled;
};

void ReleaseAll(GUIWindowList& list)
{
    list.ReleaseReferences();
}
}

// ----- Records

GUIWindowRecord::~GUIWindowRecord()
{
    ReleaseReferences();
}

// Zeroing each handle makes repeated calls harmless: the stages, DoWindow and the destructor can
// all release the same record.
void GUIWindowRecord::ReleaseReferences()
{
    IMGUIScriptingHooks& hooks = GetIMGUIScriptingHooks();
    for (uintptr_t* handle : {&function, &skin, &style})
    {
        if (*handle != 0 && hooks.releaseReference != nullptr)
            hooks.releaseReference(*handle);
        *handle = 0;
    }
    nativeStyle = nullptr;
}

// A record is in exactly one of windows, modal or discarded, so each is deleted once. Code that
// moves a record between them must keep it that way.
GUIWindowList::~GUIWindowList()
{
    for (GUIWindowRecord* w : windows)
        delete w;
    delete modal;
    for (GUIWindowRecord* w : discarded)
        delete w;
}

void GUIWindowList::Discard(GUIWindowRecord* window)
{
    if (running > 0)
        discarded.push_back(window);
    else
        delete window;
}

// Searches the array only. The modal window is outside it, so callers that want it compare its id
// themselves.
GUIWindowRecord* GUIWindowList::Find(int id) const
{
    for (GUIWindowRecord* w : windows)
        if (w->id == id)
            return w;
    return nullptr;
}

// Renumbers depths to 0..n-1 after sorting. With depths 0, 1, 2, setting the last to -1 makes it 0
// and the others 1 and 2. The stable sort keeps new windows, which all start at -1, in declaration
// order.
void GUIWindowList::SortByDepth()
{
    std::stable_sort(windows.begin(), windows.end(),
                     [](const GUIWindowRecord* a, const GUIWindowRecord* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = (int)i;
    changed = false;
}

GUIWindowRecord* GUIWindowList::FindWindowUnderMouse(const NativeEvent& event) const
{
    const Vector2f mouse(event.mousePosition[0], event.mousePosition[1]);
    if (modal != nullptr && WindowContains(modal->rect, mouse))
        return modal;
    // The array runs front to back, so the first hit is the frontmost window; this relies on the
    // list being sorted. The mouse is taken into each window's own space, and a window whose
    // matrix has no inverse cannot be hit.
    for (GUIWindowRecord* w : windows)
    {
        Matrix4x4f inverse;
        if (!InvertMatrix4x4Full(w->matrix, inverse))
            continue;
        if (WindowContains(w->rect, GUIMatrixApply(inverse, mouse)))
            return w;
    }
    return nullptr;
}

// Discarded records are left out; their destructor releases their handles.
void GUIWindowList::ReleaseReferences()
{
    for (GUIWindowRecord* w : windows)
        w->ReleaseReferences();
    if (modal != nullptr)
        modal->ReleaseReferences();
}

// ----- Declaring and moving

Rectf DoWindow(int id, const Rectf& clientRect, uintptr_t function, const GUIContent& title, uintptr_t style,
               const GUIStyle* nativeStyle, uintptr_t skin, bool forceRect, bool modal)
{
    IMGUIState& state = GetIMGUIState();
    GUIWindowList& list = state.GetOrCreateWindows();
    GUIWindowRecord* window = list.Find(id);
    if (window == nullptr && list.modal != nullptr && list.modal->id == id)
        window = list.modal;
    IMGUIScriptingHooks& hooks = GetIMGUIScriptingHooks();
    // The three handles belong to DoWindow once passed in. When no record takes them over, they
    // have to be released here or they leak.
    auto release = [&]() {
        if (hooks.releaseReference == nullptr)
            return;
        for (uintptr_t h : {function, style, skin})
            if (h != 0)
                hooks.releaseReference(h);
    };
    if (window == nullptr)
    {
        if (modal && list.modal != nullptr)
        {
            WindowError("You cannot show two modal windows at once");
            release();
            return clientRect;
        }
        window = new GUIWindowRecord();
        window->id = id;
        // Sorts ahead of every renumbered window, so a new window appears in front.
        window->depth = -1;
        if (modal)
            list.modal = window;
        else
        {
            list.windows.push_back(window);
            list.changed = true;
        }
    }
    else if (modal && window != list.modal)
    {
        // An ordinary window turning modal moves out of the array but keeps its record, and with
        // it its control IDs and rectangle.
        if (list.modal == nullptr)
        {
            list.windows.erase(std::find(list.windows.begin(), list.windows.end(), window));
            list.modal = window;
            list.changed = true;
        }
        else
        {
            // The window is still updated below as an ordinary one; only a new record is refused
            // outright.
            WindowError("Attempting to show modal windows at once; the newer windows will not be modal");
        }
    }
    // A drag or MoveWindow wins over clientRect for one declaration. If the caller passes x = 10
    // after a drag to 30, it gets 30 back; passing 10 again next time puts the window back at 10.
    if (window->moved)
        window->moved = false;
    else
        window->rect = clientRect;
    window->title.CopyFrom(title);
    // Handles from a Layout pass are still held at this point, so they must go before being
    // overwritten.
    window->ReleaseReferences();
    window->function = function;
    window->skin = skin;
    window->style = style;
    window->nativeStyle = nativeStyle;
    // BeginWindows clears this on Layout and EndWindows discards records where it is still false.
    window->used = true;
    // The callback runs later than the declaration, so the settings are captured now and put back
    // in force by RunWindowFunction.
    window->enabled = state.enabled;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clipStack.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

void DragWindow(const Rectf& dragRect)
{
    IMGUIState& state = GetIMGUIState();
    GUIWindowRecord* window = state.windows != nullptr ? state.windows->current : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    // Requested for every event type, before the switch, so the sequence of control IDs stays the
    // same from event to event.
    const int id = state.GetControlID(0, 2);
    NativeEvent& event = state.GetEvent();
    // Absolute coordinates are needed because the window moves under the mouse, which would shift
    // a window-relative position during the drag.
    const Vector2f absolute = state.clipStack.GetAbsoluteMousePosition();
    switch (state.GetTypeForControl(event, id))
    {
    case NativeEvent::kMouseDown:
        if (WindowContains(dragRect, Vector2f(event.mousePosition[0], event.mousePosition[1])))
        {
            state.shared->hotControl = id;
            event.type = NativeEvent::kUsed;
            g_DragOffset = absolute - GUIMatrixApply(window->matrix, Vector2f(window->rect.x, window->rect.y));
            g_DragSize = Vector2f(window->rect.width, window->rect.height);
        }
        break;
    case NativeEvent::kMouseDrag:
        if (state.shared->hotControl == id)
        {
            Matrix4x4f inverse;
            if (!InvertMatrix4x4Full(window->matrix, inverse))
                inverse.SetIdentity();
            // With an identity matrix, a window at (100, 50) grabbed at (110, 60) has offset (10,
            // 10); moving the mouse to (150, 90) puts its origin at (140, 80).
            const Vector2f origin = GUIMatrixApply(inverse, absolute - g_DragOffset);
            window->rect = Rectf(origin.x, origin.y, g_DragSize.x, g_DragSize.y);
            // Without this the next DoWindow would overwrite the dragged rectangle with
            // clientRect.
            window->moved = true;
            event.type = NativeEvent::kUsed;
        }
        break;
    case NativeEvent::kMouseUp:
        if (state.shared->hotControl == id)
        {
            state.shared->hotControl = 0;
            event.type = NativeEvent::kUsed;
        }
        break;
    default: break;
    }
}

namespace
{
// Puts a window in front of (toFront) or behind every other; nothing for the modal window or an
// unknown ID.
void MoveWindowDepth(int id, bool toFront)
{
    GUIWindowList* list = GetIMGUIState().windows;
    if (list == nullptr || (list->modal != nullptr && list->modal->id == id))
        return;
    GUIWindowRecord* window = list->Find(id);
    if (window == nullptr)
        return;
    // Depths 0, 1, 2 give -1 for the front and 3 for the back. Two front calls before the next
    // sort give -1 and then -2, so the later call wins. The array order itself changes only at
    // that sort.
    int edge = 0;
    for (GUIWindowRecord* w : list->windows)
        edge = toFront ? std::min(edge, w->depth) : std::max(edge, w->depth);
    window->depth = toFront ? edge - 1 : edge + 1;
    list->changed = true;
}
}

void BringWindowToFront(int id)
{
    MoveWindowDepth(id, true);
}

void BringWindowToBack(int id)
{
    MoveWindowDepth(id, false);
}

// While a modal window exists, only its own id is accepted. The id is not checked against the
// list; EndWindows resets an unknown one to -1 on Layout.
void FocusWindow(int id)
{
    GUIWindowList* list = GetIMGUIState().windows;
    if (list == nullptr)
        return;
    if (list->modal == nullptr || list->modal->id == id)
        list->focusedWindow = id;
}

void MoveWindow(int id, const Rectf& rect)
{
    GUIWindowList* list = GetIMGUIState().windows;
    GUIWindowRecord* window = list != nullptr ? list->Find(id) : nullptr;
    if (window != nullptr && window->rect != rect)
    {
        window->rect = rect;
        window->moved = true;
    }
}

// An unknown id yields a zero rectangle, the same as a window that really has one.
Rectf GetWindowRect(int id)
{
    GUIWindowList* list = GetIMGUIState().windows;
    GUIWindowRecord* window = list != nullptr ? list->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0, 0, 0, 0);
}

bool HasModalWindow()
{
    GUIWindowList* list = GetIMGUIState().windows;
    return list != nullptr && list->modal != nullptr;
}

// ----- Running

void RunWindowFunction(GUIWindowRecord& window)
{
    // Needs a non-null state.windows. The GUI settings are overwritten and not put back here;
    // BeginWindows and EndWindows do that with SavedGUISettings.
    IMGUIState& state = GetIMGUIState();
    GUIWindowList& list = *state.windows;
    NativeEvent& event = state.GetEvent();
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    state.clipStack.SetMatrix(event, window.matrix);
    GUIWindowRecord* previousCurrent = list.current;
    list.current = &window;
    const bool mouseInside = WindowContains(window.rect, Vector2f(event.mousePosition[0], event.mousePosition[1]));
    if (event.type == NativeEvent::kRepaint && mouseInside)
        state.mouseUsed = 1;
    const int savedShowFocus = state.showKeyboardFocus;
    const bool focused = list.focusedWindow == window.id;
    // Drawn before the clip push, because window.rect is expressed in the space outside the
    // window.
    if (window.nativeStyle != nullptr && event.type == NativeEvent::kRepaint)
        window.nativeStyle->Draw(window.rect, window.title, mouseInside, false, focused, false);
    state.clipStack.Push(event, window.rect, Vector2f(0, 0), Vector2f(0, 0), false);
    // Each window has its own ID table, so its IDs do not depend on which other windows ran. The
    // outer table is put back for nested runs.
    ControlIDTable* savedTable = state.controlIDs;
    state.EnterBehaviourGUI(&window.controlIDs);
    state.showKeyboardFocus = focused ? 1 : 0;
    // From here Discard defers deletion, so the record and its ID table outlive a callback that
    // drops this window.
    ++list.running;
    if (GetIMGUIScriptingHooks().callWindowFunction != nullptr)
        GetIMGUIScriptingHooks().callWindowFunction(window);
    state.LeaveBehaviourGUI();
    state.controlIDs = savedTable;
    state.clipStack.Pop(event);
    list.current = previousCurrent;
    state.showKeyboardFocus = savedShowFocus;
    if (--list.running > 0)
        return;
    // Only the outermost run frees records. `window` itself may be among them, so it must not be
    // touched after this.
    for (GUIWindowRecord* w : list.discarded)
        delete w;
    list.discarded.clear();
}

void BeginWindows(bool setupClip, bool ignoreModal)
{
    IMGUIState& state = GetIMGUIState();
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    SavedGUISettings saved(state);
    NativeEvent& event = state.GetEvent();
    if (setupClip)
        state.clipStack.ResetForEvent(event);
    // Hit testing below takes the first match as the frontmost, so pending depth changes are
    // applied first.
    if (list->changed)
        list->SortByDepth();
    GUIWindowRecord* modal = ignoreModal ? nullptr : list->modal;
    GUIWindowRecord* target = nullptr;
    switch (event.type)
    {
    case NativeEvent::kMouseDown:
        // Cleared first so that a click outside all windows drops the focus.
        list->focusedWindow = -1;
        target = modal != nullptr ? modal : list->FindWindowUnderMouse(event);
        if (target != nullptr)
        {
            target->depth = -1;
            list->focusedWindow = target->id;
            list->SortByDepth();
        }
        break;
    case NativeEvent::kMouseUp:
    case NativeEvent::kMouseMove:
    case NativeEvent::kMouseDrag:
        if (modal != nullptr)
            target = modal;
        else if (state.shared->hotControl != 0)
            target = list->Find(list->focusedWindow);
        else
            target = list->FindWindowUnderMouse(event);
        break;
    case NativeEvent::kScrollWheel:
    case 9:
    case 10:
    case 15: target = modal != nullptr ? modal : list->FindWindowUnderMouse(event); break;
    // No callback runs here, since windows are painted in EndWindows over the other GUI. This only
    // decides whether GUI drawn before then may show hover: no window under the mouse and no modal
    // one.
    case NativeEvent::kRepaint:
    {
        GUIWindowRecord* under = list->FindWindowUnderMouse(event);
        // FindWindowUnderMouse tests the modal window regardless of ignoreModal, so that hit is
        // dropped here.
        if (ignoreModal && under == list->modal)
            under = nullptr;
        state.shared->hoverAllowed = under == nullptr && modal == nullptr ? 1 : 0;
        if (setupClip)
            state.clipStack.FinishEvent(event);
        return;
    }
    case NativeEvent::kLayout:
        for (GUIWindowRecord* w : list->windows)
            w->used = false;
        if (modal != nullptr)
            modal->used = false;
        break;
    default:
        target = modal != nullptr ? modal : list->Find(list->focusedWindow);
        break;
    }
    // The function is the one left by the last Layout pass; it is zero once the references have
    // been released and until the window is declared again.
    if (target != nullptr && target->function != 0)
    {
        RunWindowFunction(*target);
        if (modal != nullptr)
        {
            // Keeps mouse input from GUI behind the modal window. A mouse up with hotControl 0
            // becomes kIgnore; with hotControl 7 it passes through, so the control holding the
            // mouse can see it. Mouse down and scroll are blocked either way.
            const int t = event.type;
            const bool hot = state.shared->hotControl != 0;
            if (t == NativeEvent::kMouseDown || t == NativeEvent::kScrollWheel ||
                (!hot && (t == NativeEvent::kMouseUp || t == NativeEvent::kMouseMove || t == NativeEvent::kMouseDrag)))
                event.type = NativeEvent::kIgnore;
        }
    }
    saved.Restore();
    if (setupClip)
        state.clipStack.FinishEvent(event);
}

void EndWindows(bool ignoreModal)
{
    IMGUIState& state = GetIMGUIState();
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    SavedGUISettings saved(state);
    NativeEvent& event = state.GetEvent();
    GUIWindowRecord* modal = ignoreModal ? nullptr : list->modal;
    if (event.type == NativeEvent::kRepaint)
    {
        GUIWindowRecord* hoverWindow = modal != nullptr ? modal : list->FindWindowUnderMouse(event);
        // Back to front, so nearer windows paint over farther ones.
        for (int i = (int)list->windows.size() - 1; i >= 0; --i)
        {
            GUIWindowRecord* w = list->windows[i];
            state.shared->hoverAllowed = w == hoverWindow && modal == nullptr ? 1 : 0;
            RunWindowFunction(*w);
        }
        state.shared->hoverAllowed = modal != nullptr ? 0 : 1;
    }
    else if (event.type == NativeEvent::kLayout)
    {
        bool focusSurvived = false;
        // Walking backwards means an erase at i shifts only entries already visited.
        for (int i = (int)list->windows.size() - 1; i >= 0; --i)
        {
            GUIWindowRecord* w = list->windows[i];
            if (!w->used)
            {
                list->windows.erase(list->windows.begin() + i);
                list->Discard(w);
                list->changed = true;
            }
            else if (w->id == list->focusedWindow)
                focusSurvived = true;
        }
        if (modal != nullptr && !modal->used)
        {
            list->Discard(modal);
            // Clearing the local as well keeps the code below from running a discarded record.
            list->modal = modal = nullptr;
        }
        else if (modal != nullptr && modal->id == list->focusedWindow)
            focusSurvived = true;
        if (!focusSurvived)
            list->focusedWindow = -1;
        if (list->changed)
            list->SortByDepth();
        if (modal != nullptr)
            RunWindowFunction(*modal);
        for (size_t i = 0; i < list->windows.size(); ++i)
            RunWindowFunction(*list->windows[i]);
    }
    saved.Restore();
    // With a modal window pending, handles are kept because DrawModalWindowLast still needs its
    // function and releases everything afterwards. After Layout they are kept for the next event's
    // BeginWindows.
    if (event.type != NativeEvent::kLayout && (ignoreModal || list->modal == nullptr))
        ReleaseAll(*list);
}

// Has to follow EndWindows, which skips the modal window on Repaint and switches hover off for it
// to be turned on again here. Without a modal window there is nothing left to release.
void DrawModalWindowLast()
{
    IMGUIState& state = GetIMGUIState();
    GUIWindowList* list = state.windows;
    if (list == nullptr || list->modal == nullptr)
        return;
    NativeEvent& event = state.GetEvent();
    if (event.type == NativeEvent::kRepaint)
    {
        state.shared->hoverAllowed = 1;
        RunWindowFunction(*list->modal);
    }
    if (event.type != NativeEvent::kLayout)
        ReleaseAll(*list);
}
