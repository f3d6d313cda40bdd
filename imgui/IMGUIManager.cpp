/*
 * Runs the GUI code of linked behaviours and the GUI windows, one event at a time. Input is queued
 * and later dispatched in order, while a repaint reuses the last event with its type changed. Each
 * run moves focus, control names and windows into the shared state, makes a layout pass that also
 * yields a call list sorted by depth, and then delivers the event in list order or paints in
 * reverse. Afterwards the same data moves back, so the manager owns it between events and the
 * state during one.
 */
#include "imgui/IMGUIManager.h"

#include <algorithm>

#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/GUIWindows.h"
#include "imgui/IMGUIState.h"
#include "foundation/RuntimeCallbacks.h"
#include "player/GUIEventSeam.h"
#include "player/InputManager.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"

namespace
{
IMGUIManager* g_Manager = nullptr;
}

GUIBehaviourLink* (*IMGUIManager::s_DialogBehaviour)() = nullptr;

// ----- Behaviour list

void GUIBehaviourLink::Unlink()
{
    // A null prev marks a link that is in no list, so unlinking twice does nothing.
    if (prev == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void GUIBehaviourList::PushBack(GUIBehaviourLink& link)
{
    // Leaving the old list first lets this double as a move between lists, which RunEvent relies
    // on.
    link.Unlink();
    link.prev = m_Root.prev;
    link.next = &m_Root;
    m_Root.prev->next = &link;
    m_Root.prev = &link;
}

void GUIBehaviourList::Clear()
{
    // Unlinking one by one leaves no link pointing at a sentinel that is about to go, and IsLinked
    // turns false for each.
    while (!Empty())
        m_Root.next->Unlink();
}

int GUIBehaviourList::Count() const
{
    int n = 0;
    for (const GUIBehaviourLink* l = m_Root.next; l != &m_Root; l = l->next)
        ++n;
    return n;
}

// ----- Manager

IMGUIManager::~IMGUIManager()
{
    delete m_Windows;
    // The map is held as void*, so the cast is needed for its destructor to run.
    delete static_cast<NamedControlMap*>(m_NamedControls);
}

void IMGUIManager::PushInputEvent(const NativeEvent& event)
{
    if (event.type == NativeEvent::kIgnore)
        return;
    if (event.type == NativeEvent::kMouseMove)
    {
        // Moves are not queued: each one replaces the last event, and the next repaint starts from
        // the newest.
        m_LastEvent = event;
        return;
    }
    if (event.type == NativeEvent::kMouseDown || event.type == NativeEvent::kMouseUp ||
        event.type == NativeEvent::kKeyDown)
        if (TimeManager* time = GetTimeManagerPtr())
            m_LastInputTime = (float)time->GetRealtimeSinceStartup();
    m_LastEvent = event;
    m_Queue.push_back(event);
}

void IMGUIManager::DispatchQueuedEvents()
{
    while (!m_Queue.empty())
    {
        // The event is copied and popped before it runs, so GUI code may queue more input
        // meanwhile; that input is handled by this same loop.
        NativeEvent event = m_Queue.front();
        m_Queue.pop_front();
        RunEvent(event, 1);
    }
}

void IMGUIManager::RunRepaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    NativeEvent event = m_LastEvent;
    event.type = NativeEvent::kRepaint;
    RunEvent(event, 0);
}

void IMGUIManager::RestoreSnapshot()
{
    IMGUIState& state = GetIMGUIState();
    state.keyboardControl = m_KeyboardControl;
    state.showKeyboardFocus = m_ShowKeyboardFocus;
    // Ownership moves here: whatever the state still holds is freed, and the manager's pointer is
    // nulled so that the data has one owner.
    delete state.namedControls;
    state.namedControls = static_cast<NamedControlMap*>(m_NamedControls);
    m_NamedControls = nullptr;
    delete state.windows;
    state.windows = m_Windows;
    m_Windows = nullptr;
}

void IMGUIManager::SaveSnapshot()
{
    IMGUIState& state = GetIMGUIState();
    m_KeyboardControl = state.keyboardControl;
    m_ShowKeyboardFocus = state.showKeyboardFocus;
    m_NamedControls = state.namedControls;
    state.namedControls = nullptr;
    m_Windows = state.windows;
    state.windows = nullptr;
    if (m_Windows != nullptr)
        m_Windows->ReleaseReferences();
}

void IMGUIManager::RunEvent(NativeEvent& source, int mode)
{
    IMGUIState& state = GetIMGUIState();
    // This may switch the current record, so GetEvent must come after it. From here on `event` is
    // the record that GUI code changes, and `source` stays as it was.
    state.MakeEventCurrent(source);
    NativeEvent& event = state.GetEvent();
    RestoreSnapshot();

    GUIBehaviourLink* dialog = s_DialogBehaviour != nullptr ? s_DialogBehaviour() : nullptr;
    // Even with nothing to call, the snapshot must be saved: otherwise the next restore would
    // delete the windows now in the state and put null in their place.
    if (m_Behaviours.Empty() && dialog == nullptr)
    {
        m_MouseUsed = false;
        SaveSnapshot();
        return;
    }
    int tab = 0;
    // Both characters ask for a focus step and the lowest modifier bit sets its direction: 9 with
    // the bit set gives -1, 25 without it gives 1.
    if (event.type == NativeEvent::kKeyDown && (event.character == 9 || event.character == 25))
        tab = (event.modifiers & 1) != 0 ? -1 : 1;

    // The behaviours to call, collected so that one joining or leaving during the walk is safe:
    // each link moves to a private list and goes back when visited.
    // A behaviour's GUI code may destroy another one (or itself): each link is read only while its
    // owner exists.
    std::vector<GUICallEntry> collected;
    // Depth 0 is a placeholder; the layout pass fills in the real one.
    if (dialog != nullptr)
        collected.emplace_back(0, dialog);
    else
    {
        GUIBehaviourList visiting;
        // Both loops take from the front and add at the back, so links A, B, C end up as A, B, C
        // in the behaviour list and in `collected`.
        while (GUIBehaviourLink* link = m_Behaviours.Front())
            visiting.PushBack(*link);
        while (GUIBehaviourLink* link = visiting.Front())
        {
            m_Behaviours.PushBack(*link);
            collected.emplace_back(0, link);
        }
    }

    // Taken once before GUI code runs, so the window calls below get the same answer even if a
    // modal window opens or closes during the event.
    const bool ignoreModal = !HasModalWindow();
    m_CallList.clear();
    // Kept aside because the layout pass overwrites the type and GUI code may turn it into kUsed.
    const int originalType = event.type;
    if (!collected.empty())
    {
        // Layout pass.
        event.type = NativeEvent::kLayout;
        BeginWindows(true, ignoreModal);
        for (const GUICallEntry& entry : collected)
        {
            GUIBehaviourLink* link = entry.behaviour;
            // The owner test comes first because the link may be gone with its owner. The dialog
            // link need not be in a list, so it passes without being linked.
            if (!entry.OwnerExists() || (!link->IsLinked() && link != dialog))
                continue;
            link->call(link->object, 1, 0);
            // Copying the entry keeps the owner taken at collection; building a new one would read
            // a link that the call may have destroyed. The depth is read now because the GUI code
            // can set it.
            GUICallEntry called = entry;
            called.depth = state.depth;
            m_CallList.push_back(called);
        }
        state.clipStack.ResetForEvent(event);
        EndWindows(ignoreModal);
        state.clipStack.FinishEvent(event);
        // Stable, so equal depths keep link order: A, B, C with depths 1, 0, 1 become B, A, C.
        // Input then goes B, A, C and painting goes C, A, B, which leaves B on top.
        std::stable_sort(m_CallList.begin(), m_CallList.end(),
                         [](const GUICallEntry& a, const GUICallEntry& b) { return a.depth < b.depth; });
        event.type = originalType;
    }

    bool used = false;
    if (mode == 1)
    {
        state.mouseUsed = m_MouseUsed ? 1 : 0;
        bool windowsHadIt = false;
        const bool modalExists = HasModalWindow();
        for (size_t i = 0; i < m_CallList.size(); ++i)
        {
            const bool last = i + 1 == m_CallList.size();
            bool windowsNow = false;
            // The windows open around at most one behaviour: the first with a depth above 0, else
            // the last, or the very first when a modal window exists. With depths 0, 0, 1 that is
            // the third.
            if (!windowsHadIt && (modalExists || last || m_CallList[i].depth > 0))
            {
                BeginWindows(true, ignoreModal);
                windowsHadIt = windowsNow = true;
            }
            GUIBehaviourLink* link = m_CallList[i].behaviour;
            const bool linked = m_CallList[i].OwnerExists() && (link->IsLinked() || link == dialog);
            // BeginWindows may already have used the event, in which case the behaviour is not
            // called.
            used = event.type == NativeEvent::kUsed || (linked && link->call(link->object, 1, 0));
            if (windowsNow)
                EndWindows(ignoreModal);
            // The type is tested again because EndWindows can use the event too.
            if (used || event.type == NativeEvent::kUsed)
            {
                used = true;
                break;
            }
        }
        // A press that nobody used takes the keyboard focus away.
        if (originalType == NativeEvent::kMouseDown && !used)
            state.keyboardControl = 0;
        // As the flag starts from the previous event's value, a used press still counts during
        // later input, until a repaint resets it.
        if ((originalType == NativeEvent::kMouseDown || originalType == NativeEvent::kMouseUp) && used)
            state.mouseUsed = 1;
    }
    else
    {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        BeginWindows(true, ignoreModal);
        bool windowsDrawn = false;
        for (int i = (int)m_CallList.size() - 1; i >= 0; --i)
        {
            GUIBehaviourLink* link = m_CallList[i].behaviour;
            if (m_CallList[i].OwnerExists() && (link->IsLinked() || link == dialog))
                link->call(link->object, 1, 0);
            // The windows go between behaviours of depth 1 or more and those below, mirroring the
            // input order. With depths 0, 1, 2 they are finished after the second, and the depth 0
            // behaviour paints over them.
            if (!windowsDrawn && (i == 0 || m_CallList[i - 1].depth < 1))
            {
                state.clipStack.ResetForEvent(event);
                EndWindows(ignoreModal);
                state.clipStack.FinishEvent(event);
                windowsDrawn = true;
            }
        }
        if (HasModalWindow())
        {
            state.clipStack.ResetForEvent(event);
            DrawModalWindowLast();
            state.clipStack.FinishEvent(event);
        }
    }

    // Focus steps only when neither behaviours nor windows used the key.
    if (tab != 0 && !used && event.type != NativeEvent::kUsed && !m_CallList.empty())
    {
        std::vector<ControlIDTable*> tables;
        GUIWindowList* windows = state.windows;
        // With a focused window, Tab stays among that window's controls. If its ID is no longer
        // found, the behaviours' tables are used instead, in depth order.
        GUIWindowRecord* focused = windows != nullptr && windows->focusedWindow != -1
                                       ? (windows->modal != nullptr && windows->modal->id == windows->focusedWindow
                                              ? windows->modal
                                              : windows->Find(windows->focusedWindow))
                                       : nullptr;
        if (focused != nullptr)
            tables.push_back(&focused->controlIDs);
        else
            for (const GUICallEntry& entry : m_CallList)
                if (entry.OwnerExists() && entry.behaviour->controlIDs != nullptr)
                    if (ControlIDTable* table = entry.behaviour->controlIDs(entry.behaviour->object))
                        tables.push_back(table);
        state.keyboardControl = StepKeyboardFocus(tables, tab > 0);
    }

    SaveSnapshot();
    m_MouseUsed = state.mouseUsed != 0;
}

IMGUIManager& GetIMGUIManager()
{
    if (g_Manager == nullptr)
        g_Manager = new IMGUIManager();
    return *g_Manager;
}

IMGUIManager* GetIMGUIManagerPtr()
{
    // Unlike GetIMGUIManager this creates nothing, so it gives null before first use and after
    // StopImmediateGUI.
    return g_Manager;
}

namespace
{
void QueueIntoManager(const NativeEvent& event)
{
    GetIMGUIManager().PushInputEvent(event);
}

void DispatchStep()
{
    if (g_Manager != nullptr)
        g_Manager->DispatchQueuedEvents();
}

bool MouseUsedStep()
{
    return g_Manager != nullptr && g_Manager->GetMouseUsed();
}

void RepaintStep()
{
    if (g_Manager != nullptr)
        g_Manager->RunRepaint();
}

void DefaultFontStep()
{
    GUIStyle::SetDefaultFont(nullptr);
}
}

// Initialising this constant registers the start and stop functions, as part of static
// initialisation.
const int s_ImmediateGUICallbacks = RegisterRuntimeCallbacks(0, &StartImmediateGUI, &StopImmediateGUI, 0);

void StartImmediateGUI()
{
    // Called for their side effect: both objects exist before any step that uses them is
    // installed.
    GetIMGUIManager();
    GetIMGUIState();
    SetGUIEventQueue(&QueueIntoManager);
    InstallPlayerLoopStep(PlayerLoopSlot::GUIEvents, "gui", &DispatchStep);
    InstallPlayerLoopStep(PlayerLoopSlot::GUIRepaint, "gui", &RepaintStep);
    GetPlayerServices().guiMouseUsed = &MouseUsedStep;
    GetPlayerServices().setDefaultGUIFont = &DefaultFontStep;
}

void StopImmediateGUI()
{
    // The hooks come out before the objects are deleted, so no installed step can reach them
    // afterwards.
    SetGUIEventQueue(nullptr);
    RemovePlayerLoopStep(PlayerLoopSlot::GUIEvents, &DispatchStep);
    RemovePlayerLoopStep(PlayerLoopSlot::GUIRepaint, &RepaintStep);
    GetPlayerServices().guiMouseUsed = nullptr;
    GetPlayerServices().setDefaultGUIFont = nullptr;
    delete GetIMGUIStatePtr();
    CleanupGUIDrawing();
    delete g_Manager;
    // The state's destructor clears its own global pointer; the manager's has to be cleared here,
    // so that a later start creates a new one.
    g_Manager = nullptr;
}
