#pragma once

#include "player/NativeEvent.h"

// What the input code and the Event natives need of the immediate-mode GUI, until its manager
// and pass state exist: the few fields of the current pass's state that filter an event's type,
// the record of the pass's current event, and the manager's event queue. The GUI's owner replaces
// this seam with its own state and queue. Main thread.

struct GUIEventState
{
    // The GUI-enabled flag of the pass.
    bool enabled = true;
    // Lets every event type through the type filters.
    bool passThrough = false;
    // The control that holds the mouse (0 none) and the one with keyboard focus (0 none).
    int hotControl = 0;
    int keyboardControl = 0;
    // The record the pass reads and edits (QuarnEngine.Event::Internal_SetNativeEvent sets it);
    // not owned.
    NativeEvent* currentEvent = nullptr;
};
GUIEventState& GetGUIEventState();

// Where the emulated mouse's events go: the GUI manager's queue, which takes a copy. Null (the
// default) drops them.
typedef void (*QueueGUIEventFunction)(const NativeEvent& event);
void SetGUIEventQueue(QueueGUIEventFunction queue);
// Hands the event to the installed queue, if any.
void QueueGUIEvent(const NativeEvent& event);
