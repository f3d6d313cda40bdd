/*
 * Keeps the GUI state that scripts and native controls share, and hands out control IDs that stay
 * the same from one pass to the next. A behaviour's code runs between EnterBehaviourGUI and
 * LeaveBehaviourGUI with its own ID table, which matches requests by hint and order. During a
 * key-down pass the requests also record the neighbours of the focused control, and
 * StepKeyboardFocus later picks the Tab target from them. Tables released while GUI code is
 * running are freed only when the outermost call leaves.
 */
#include "imgui/IMGUIState.h"

#include <atomic>

#include "imgui/GUIWindows.h"

namespace
{
IMGUIState* g_State = nullptr;
IMGUIScriptingHooks g_ScriptingHooks;

bool IsFocusable(int focusType)
{
    // Types above 2 count as focusable along with 1; 0, 2 and negative ones do not.
    return focusType == 1 || focusType > 2;
}
}

IMGUIScriptingHooks& GetIMGUIScriptingHooks()
{
    return g_ScriptingHooks;
}

// ----- Control IDs

namespace
{
// Relaxed ordering is enough, as the number guards no other data.
std::atomic<int> g_LiveControlIDTables{0};
}

ControlIDTable::LiveCounter::LiveCounter()
{
    g_LiveControlIDTables.fetch_add(1, std::memory_order_relaxed);
}

ControlIDTable::LiveCounter::LiveCounter(const LiveCounter&)
{
    // A copied table is one more table that will be destroyed, so it has to be counted as well or
    // the total would drift down.
    g_LiveControlIDTables.fetch_add(1, std::memory_order_relaxed);
}

ControlIDTable::LiveCounter::~LiveCounter()
{
    g_LiveControlIDTables.fetch_sub(1, std::memory_order_relaxed);
}

int ControlIDTable::LiveCount()
{
    return g_LiveControlIDTables.load(std::memory_order_relaxed);
}

int ControlIDTable::TakeID(int hint, bool focusable)
{
    // The search starts at the cursor and never goes back. With hints 5, 7, 9 stored under IDs 1,
    // 2, 3, asking for 5 and then 9 gives 1 and 3; asking for 7 after that finds nothing and
    // appends a new entry.
    for (int i = position; i < (int)entries.size(); ++i)
    {
        if (entries[i].hint != hint)
            continue;
        position = i + 1;
        // An entry with ID 0 counts as having none: the search ends and a new entry is appended.
        if (entries[i].id != 0)
            return entries[i].id;
        break;
    }
    const int id = GetIMGUIState().TakePermanentID();
    entries.push_back(Entry{hint, id, focusable, Rectf(-1, -1, -1, -1)});
    // Whether matched or appended, the entry just taken is at position - 1, which the GetControlID
    // overload with a rectangle depends on.
    position = (int)entries.size();
    return id;
}

void ControlIDTable::Reset()
{
    searchState = 1;
    firstID = lastID = previousID = nextID = -1;
    hasKeyboardControl = false;
    // The entries themselves stay; rewinding the cursor is what lets the next pass find the same
    // IDs.
    position = 0;
}

int StepKeyboardFocus(const std::vector<ControlIDTable*>& tables, bool forward)
{
    const int count = (int)tables.size();
    if (count == 0)
        return 0;
    // The first table that saw the focused control is the starting point; -1 means that none did.
    int q = -1;
    for (int i = 0; i < count; ++i)
        if (tables[i]->hasKeyboardControl)
        {
            q = i;
            break;
        }
    if (forward)
    {
        if (q >= 0 && tables[q]->nextID != -1)
            return tables[q]->nextID;
        // The search wraps and tries the focused table last: with three tables and focus in index
        // 1 the order is 2, 0, 1, so Tab returns to the start when no other table has a focusable
        // control.
        const int start = q >= 0 ? q + 1 : 0;
        for (int k = 0; k < count; ++k)
        {
            const ControlIDTable* t = tables[(start + k) % count];
            if (t->firstID != -1)
                return t->firstID;
        }
        return 0;
    }
    // Without focus in the table, previousID is merely the last control passed, hence the test of
    // q.
    if (q >= 0 && tables[q]->previousID != -1)
        return tables[q]->previousID;
    // Adding count keeps start - k from going negative. With three tables and focus in index 1,
    // start is 3 and the order is 0, 2, 1.
    const int start = q >= 0 ? q - 1 + count : count - 1;
    for (int k = 0; k < count; ++k)
    {
        const ControlIDTable* t = tables[(start - k) % count];
        if (t->lastID != -1)
            return t->lastID;
    }
    return 0;
}

// ----- State

IMGUIState::IMGUIState()
{
    shared = &m_Shared;
    currentEvent = &m_OwnEvent;
    // The constructor publishes the object itself, which is why GetIMGUIState can ignore the
    // result of its `new`.
    g_State = this;
}

IMGUIState::~IMGUIState()
{
    for (ControlIDTable* table : orphanedControlIDs)
        delete table;
    ClearTooltips();
    delete pendingControlName;
    delete namedControls;
    delete windows;
    // A newer state may have taken the global pointer, so it is cleared only if it still points
    // here.
    if (g_State == this)
        g_State = nullptr;
}

IMGUIState& GetIMGUIState()
{
    // Made on first use when asked before start-up (single operations in tests).
    if (g_State == nullptr)
        new IMGUIState();
    return *g_State;
}

IMGUIState* GetIMGUIStatePtr()
{
    return g_State;
}

// The hook runs before the copy because it can switch currentEvent; copying first would fill the
// wrong record. If the hook fails, m_MasterRecord becomes null and the next event tries again.
void IMGUIState::MakeEventCurrent(const NativeEvent& event)
{
    // The master event stays current until a script or the engine makes another record current,
    // and both do that through SetEventRecord. So while the record the last call left is still
    // current, another call into the scripts would change nothing, and none is made (it would be
    // one every frame, GUI code or not).
    if (g_ScriptingHooks.makeMasterEventCurrent != nullptr && (m_MasterRecord == nullptr || currentEvent != m_MasterRecord))
        m_MasterRecord = g_ScriptingHooks.makeMasterEventCurrent() ? currentEvent : nullptr;
    *currentEvent = event;
}

void IMGUIState::EnterBehaviourGUI(ControlIDTable* table)
{
    controlIDs = table;
    // Colours and flags start afresh, so that what one behaviour set does not carry over into the
    // next.
    color = backgroundColor = contentColor = ColorRGBAf(1, 1, 1, 1);
    enabled = 1;
    changed = 0;
    depth = 1;
    if (table != nullptr)
        table->Reset();
    ++nestingDepth;
}

void IMGUIState::LeaveBehaviourGUI()
{
    // A name no control has taken is dropped here, or it would attach to a control of the next
    // behaviour.
    delete pendingControlName;
    pendingControlName = nullptr;
    ClearTooltips();
    controlIDs = nullptr;
    --nestingDepth;
    // An outer call may still use a table released meanwhile, so only the outermost one frees
    // them.
    if (nestingDepth > 0)
        return;
    for (ControlIDTable* table : orphanedControlIDs)
        delete table;
    orphanedControlIDs.clear();
}

void IMGUIState::ReleaseControlIDs(ControlIDTable* table)
{
    if (table == nullptr)
        return;
    if (nestingDepth > 0)
        orphanedControlIDs.push_back(table);
    else
        delete table;
}

void IMGUIState::SetMouseTooltip(const Utf16Text& text)
{
    if (mouseTooltip == nullptr)
        mouseTooltip = new Utf16Text();
    *mouseTooltip = Utf16Text(text.Units(), text.Length());
}

void IMGUIState::SetKeyboardTooltip(const Utf16Text& text)
{
    if (keyboardTooltip == nullptr)
        keyboardTooltip = new Utf16Text();
    *keyboardTooltip = Utf16Text(text.Units(), text.Length());
}

void IMGUIState::ClearTooltips()
{
    delete mouseTooltip;
    delete keyboardTooltip;
    mouseTooltip = keyboardTooltip = nullptr;
}

GUIWindowList& IMGUIState::GetOrCreateWindows()
{
    // The new list belongs to the state until the manager's SaveSnapshot takes it over.
    if (windows == nullptr)
        windows = new GUIWindowList();
    return *windows;
}

int IMGUIState::GetCurrentWindowID() const
{
    return windows != nullptr && windows->current != nullptr ? windows->current->id : -1;
}

int IMGUIState::NextControlID(int hint, int focusType)
{
    NativeEvent& event = GetEvent();
    // For a used event the cursor does not move, so -1 also means that no entry was taken.
    if (event.type == NativeEvent::kUsed)
        return -1;
    const bool focusable = IsFocusable(focusType);
    const int id = controlIDs->TakeID(hint, focusable);
    // Take focusable IDs 4, 5, 6 with focus on 5: 4 becomes firstID and previousID, 5 sets state
    // 2, and 6 becomes nextID and lastID with state 3. Tab then leads to 6 and Shift-Tab to 4.
    if (event.type == NativeEvent::kKeyDown && enabled == 1 && focusable)
    {
        ControlIDTable& t = *controlIDs;
        if (t.searchState == 2)
        {
            t.nextID = id;
            t.searchState = 3;
        }
        else if (t.searchState == 1)
        {
            if (t.firstID == -1)
                t.firstID = id;
            if (id == keyboardControl)
            {
                t.searchState = 2;
                t.hasKeyboardControl = true;
            }
            else
            {
                t.previousID = id;
            }
        }
        t.lastID = id;
    }
    return id;
}

void IMGUIState::TakePendingName(int id, int focusType)
{
    // A control of type 2 leaves the name waiting for the next control that can take it.
    if (focusType == 2 || pendingControlName == nullptr)
        return;
    if (namedControls == nullptr)
        namedControls = new NamedControlMap();
    (*namedControls)[*pendingControlName] = NamedControl{id, GetCurrentWindowID()};
    delete pendingControlName;
    pendingControlName = nullptr;
}

int IMGUIState::GetControlID(int hint, int focusType)
{
    // Without a table each call gives a new ID, so such IDs do not repeat between passes.
    if (controlIDs == nullptr)
        return TakePermanentID();
    const int id = NextControlID(hint, focusType);
    TakePendingName(id, focusType);
    return id;
}

int IMGUIState::GetControlID(int hint, int focusType, const Rectf& rect)
{
    if (controlIDs == nullptr)
        return TakePermanentID();
    const int id = NextControlID(hint, focusType);
    const int type = GetEvent().type;
    // Layout passes store no rectangle, so the entry keeps the one from the last other event, or
    // the -1 placeholder.
    if (id != -1 && type != NativeEvent::kLayout && type != NativeEvent::kUsed && focusType != 0 && focusType != 2 &&
        controlIDs->position > 0)
        controlIDs->entries[controlIDs->position - 1].rect = rect;
    TakePendingName(id, focusType);
    return id;
}

int IMGUIState::GetTypeForControl(const NativeEvent& event, int id) const
{
    const int t = event.type;
    const int hot = shared->hotControl;
    const bool inside = clipStack.IsMouseInside();
    // With no hot control nobody has a special claim to the mouse, so the general filter decides.
    if (hot == 0)
        return GetFilteredEventType(event);
    // The control with keyboard focus gets these even when the mouse is outside the clip.
    if (t >= NativeEvent::kKeyDown && t <= NativeEvent::kScrollWheel)
        return enabled && (inside || id == hot || id == keyboardControl) ? t : NativeEvent::kIgnore;
    if (t >= NativeEvent::kRepaint)
        return t;
    // The hot control keeps the mouse wherever it goes: if 7 is hot and the mouse leaves the clip,
    // a drag is still a drag for 7 but kIgnore for the others.
    if (t >= 0 && t <= NativeEvent::kMouseDrag)
        return enabled && (inside || id == hot) ? t : NativeEvent::kIgnore;
    return t;
}

int IMGUIState::GetFilteredEventType(const NativeEvent& event) const
{
    const int t = event.type;
    // Disabled code still takes part in layout and repaint, so it keeps its place and is drawn,
    // but gets no input.
    if (!enabled)
        return t == NativeEvent::kRepaint || t == NativeEvent::kLayout || t == NativeEvent::kUsed ? t
                                                                                               : NativeEvent::kIgnore;
    // Only these types are tested against the clip; the rest pass unchanged.
    if ((t == NativeEvent::kMouseDown || t == NativeEvent::kMouseUp || t == 9 || t == 10) &&
        !clipStack.IsMouseInside())
        return NativeEvent::kIgnore;
    return t;
}
