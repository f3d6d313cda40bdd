#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "core/LiveObject.h"
#include "player/NativeEvent.h"

class ControlIDTable;
class GUIWindowList;
struct NamedControlMapHolder;

// A behaviour with GUI code as the manager sees it: the scripting host owns one per behaviour and
// links it while the behaviour is enabled and active. The manager calls it through `call` (true
// when the event ended used) and reads its control IDs through `controlIDs`.
struct GUIBehaviourLink
{
    GUIBehaviourLink* prev = nullptr;
    GUIBehaviourLink* next = nullptr;
    void* object = nullptr;
    // The engine object the link lives in (null for none): GUI code may destroy it, or another
    // behaviour's, while an event walks the links.
    const Object* owner = nullptr;
    bool (*call)(void* object, int layoutMode, int skinMode) = nullptr;
    ControlIDTable* (*controlIDs)(void* object) = nullptr;

    bool IsLinked() const { return prev != nullptr; }
    // Leaves whatever list it is in.
    void Unlink();
};

// An intrusive ring with a sentinel; the links are not owned.
class GUIBehaviourList
{
public:
    GUIBehaviourList() { m_Root.prev = m_Root.next = &m_Root; }
    ~GUIBehaviourList() { Clear(); }
    bool Empty() const { return m_Root.next == &m_Root; }
    void PushBack(GUIBehaviourLink& link);
    GUIBehaviourLink* Front() { return Empty() ? nullptr : m_Root.next; }
    void Clear();
    int Count() const;

private:
    GUIBehaviourLink m_Root;
};

// A link an event visits, with its owner taken when the walk began: nothing of a link whose owner
// has gone since is read.
struct GUICallEntry
{
    GUICallEntry(int depth, GUIBehaviourLink* behaviour) : depth(depth), behaviour(behaviour)
    {
        if (behaviour->owner != nullptr)
            owner.emplace(*behaviour->owner);
    }
    bool OwnerExists() const { return !owner.has_value() || owner->IsAlive(); }

    int depth;
    GUIBehaviourLink* behaviour;
    std::optional<LiveObject> owner;
};

// Between GUI events: the behaviours with GUI code, the queue of input events, and the keyboard
// focus and windows that outlive one event; drives one event through behaviours and windows.
// Main thread.
class IMGUIManager
{
public:
    ~IMGUIManager();

    void PushInputEvent(const NativeEvent& event);
    void DispatchQueuedEvents();
    void RunRepaint();
    // mode 1: input event, 0: repaint.
    void RunEvent(NativeEvent& event, int mode);

    void LinkBehaviour(GUIBehaviourLink& link) { m_Behaviours.PushBack(link); }
    bool GetMouseUsed() const { return m_MouseUsed; }
    float GetLastInputTime() const { return m_LastInputTime; }
    void SetDidGUIWindowsEatLastEvent(bool value) { m_WindowsAteLastEvent = value; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_WindowsAteLastEvent; }
    int GetQueuedCount() const { return (int)m_Queue.size(); }
    const NativeEvent& GetLastEvent() const { return m_LastEvent; }
    int GetBehaviourCount() const { return m_Behaviours.Count(); }

    // The one behaviour that runs alone while a user-authorization request is pending (the
    // scripting host installs it; null: none).
    static GUIBehaviourLink* (*s_DialogBehaviour)();

private:
    void RestoreSnapshot();
    void SaveSnapshot();

    GUIBehaviourList m_Behaviours;
    std::deque<NativeEvent> m_Queue;
    bool m_MouseUsed = false;
    bool m_WindowsAteLastEvent = false;
    std::vector<GUICallEntry> m_CallList;
    float m_LastInputTime = 0.0f;
    NativeEvent m_LastEvent;
    int m_KeyboardControl = 0;
    int m_ShowKeyboardFocus = 1;
    GUIWindowList* m_Windows = nullptr;
    void* m_NamedControls = nullptr;
};

IMGUIManager& GetIMGUIManager();
IMGUIManager* GetIMGUIManagerPtr();
// Manager, then state (engine start, before graphics); state, then manager (shutdown). Start also
// installs the manager as the input code's GUI queue and the player's GUI steps.
void StartImmediateGUI();
void StopImmediateGUI();
