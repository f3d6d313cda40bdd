#pragma once

#include "player/NativeEvent.h"

// What the player needs of the immediate-mode GUI, which builds on the player: the GUI installs
// its event queue and its frame steps here at start (StartImmediateGUI) and removes them at
// shutdown. Without them the events are dropped and the steps are skipped. Main thread.

// Where the emulated mouse's events go: the GUI manager's queue, which takes a copy. Null (the
// default) drops them.
typedef void (*QueueGUIEventFunction)(const NativeEvent& event);
void SetGUIEventQueue(QueueGUIEventFunction queue);
// Hands the event to the installed queue, if any.
void QueueGUIEvent(const NativeEvent& event);

struct GUIPlayerHooks
{
    // The player loop's dispatch of the queued events (before the scripts' mouse events).
    void (*dispatchEvents)() = nullptr;
    // Whether the GUI used the mouse in the last event (given to the scripts' mouse events).
    bool (*mouseUsed)() = nullptr;
    // The one repaint after all cameras.
    void (*repaint)() = nullptr;
    // The fallback font after graphics start (the built-in one).
    void (*setDefaultFont)() = nullptr;
};
GUIPlayerHooks& GetGUIPlayerHooks();
