#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Rect.h"
#include "imgui/GUIClipStack.h"
#include "player/NativeEvent.h"
#include "text/layout/TextLayout.h"

class GUIWindowList;

// The control IDs of one behaviour's (or window's) GUI code, found again by the order of the
// hints asked for, and the Tab bookkeeping of a key-down pass.
class ControlIDTable
{
public:
    struct Entry
    {
        int hint;
        int id;
        bool focusable;
        Rectf rect;
    };

    // The ID of the next control with this hint (an old one when the hint sequence before it is
    // unchanged, else a new permanent one).
    int TakeID(int hint, bool focusable);
    // Start of a pass: search state 1, focusable IDs none, cursor at 0.
    void Reset();

    int searchState = 1;
    int firstID = -1;
    int lastID = -1;
    int previousID = -1;
    int nextID = -1;
    bool hasKeyboardControl = false;
    std::vector<Entry> entries;
    int position = 0;

    // Tables alive in the process (copies included): a table its owner deletes without its
    // destructor, say through a pointer to the declared-only class, stays counted.
    static int LiveCount();

private:
    // Counts the table in and out; copying and assigning a table leave the count as it is.
    struct LiveCounter
    {
        LiveCounter();
        LiveCounter(const LiveCounter&);
        LiveCounter& operator=(const LiveCounter&) { return *this; }
        ~LiveCounter();
    };
    LiveCounter m_LiveCounter;
};

// The next keyboard control for Tab (forward) or Shift-Tab over the tables of one pass, in order;
// 0 when no table has a focusable control.
int StepKeyboardFocus(const std::vector<ControlIDTable*>& tables, bool forward);

// What lives as long as the process: the permanent-ID counter, the hot control (the one holding
// the mouse) and whether hover looks may show.
struct GUISharedControlState
{
    int nextPermanentID = 1;
    int hotControl = 0;
    int hoverAllowed = 1;
};

// A control's name and where it lives (window ID, -1 outside windows).
struct NamedControl
{
    int id;
    int windowID;
};
typedef std::map<std::string, NamedControl> NamedControlMap;

// The one state every native GUI operation reads and writes: colours and flags the scripts set,
// focus, tooltips, the current event, the clip stack and the windows. Main thread.
class IMGUIState
{
public:
    IMGUIState();
    ~IMGUIState();

    // Makes the scripts' master event the current one, then copies `event` into the current event
    // record.
    void MakeEventCurrent(const NativeEvent& event);
    // Start of a behaviour's or window's GUI code with its control-ID table.
    void EnterBehaviourGUI(ControlIDTable* table);
    void LeaveBehaviourGUI();
    // Frees a control-ID table whose owner goes away. While GUI code runs, the table lives on until
    // the outermost GUI code leaves: it may be the current one (its behaviour destroyed from its
    // own OnGUI) or one a window function's caller restores afterwards.
    void ReleaseControlIDs(ControlIDTable* table);

    // ID requests (focus type 1 focusable; 0 and 2 not; 2 never takes the pending name).
    int GetControlID(int hint, int focusType);
    int GetControlID(int hint, int focusType, const Rectf& rect);
    int TakePermanentID() { return shared->nextPermanentID++; }

    // The event type as a control with this ID sees it, and as code outside controls sees it.
    int GetTypeForControl(const NativeEvent& event, int controlID) const;
    int GetFilteredEventType(const NativeEvent& event) const;

    NativeEvent& GetEvent() { return *currentEvent; }
    // Null restores the state's own record.
    void SetEventRecord(NativeEvent* record) { currentEvent = record != nullptr ? record : &m_OwnEvent; }
    GUIWindowList& GetOrCreateWindows();
    // The window whose function runs, or none (its ID, -1 outside).
    int GetCurrentWindowID() const;

    int keyboardControl = 0;
    NamedControlMap* namedControls = nullptr;
    GUIWindowList* windows = nullptr;
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    int enabled = 1;
    int changed = 0;
    int depth = 0;
    int showKeyboardFocus = 1;
    std::string* pendingControlName = nullptr;
    Utf16Text* mouseTooltip = nullptr;
    Utf16Text* keyboardTooltip = nullptr;
    ControlIDTable* controlIDs = nullptr;
    GUIClipStack clipStack;
    int mouseUsed = 0;
    GUISharedControlState* shared = nullptr;
    NativeEvent* currentEvent = nullptr;
    int nestingDepth = 0;
    // Tables whose owners went away while GUI code ran: freed when the outermost GUI code leaves.
    std::vector<ControlIDTable*> orphanedControlIDs;

    void SetMouseTooltip(const Utf16Text& text);
    void SetKeyboardTooltip(const Utf16Text& text);
    void ClearTooltips();

private:
    int NextControlID(int hint, int focusType);
    void TakePendingName(int id, int focusType);

    NativeEvent m_OwnEvent;
    // The record the scripts' master event left current, while it still is (null: not known).
    NativeEvent* m_MasterRecord = nullptr;
    GUISharedControlState m_Shared;
};

IMGUIState& GetIMGUIState();
// Null before start-up and after shutdown.
IMGUIState* GetIMGUIStatePtr();

// What the GUI needs of the managed runtime, installed by the scripting host at start (all may be
// null: tests drive the GUI without one).
struct IMGUIScriptingHooks
{
    // QuarnEngine.Event:Internal_MakeMasterEventCurrent; false when it could not be run.
    bool (*makeMasterEventCurrent)() = nullptr;
    // Runs a window's function (QuarnEngine.GUI:CallWindowDelegate and the exception path).
    void (*callWindowFunction)(class GUIWindowRecord& window) = nullptr;
    // Frees a managed reference a window holds (a GC handle).
    void (*releaseReference)(uintptr_t handle) = nullptr;
};
IMGUIScriptingHooks& GetIMGUIScriptingHooks();
