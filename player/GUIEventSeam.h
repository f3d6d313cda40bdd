#pragma once

#include "player/NativeEvent.h"

// Where the player hands the immediate-mode GUI, which builds on the player, its input events:
// the GUI installs its queue here at start (StartImmediateGUI), with its frame steps (the
// GUIEvents and GUIRepaint slots of player/PlayerLoop.h) and services, and removes them at
// shutdown. Without a queue the events are dropped. Main thread.

// Where the emulated mouse's events go: the GUI manager's queue, which takes a copy. Null (the
// default) drops them.
typedef void (*QueueGUIEventFunction)(const NativeEvent& event);
void SetGUIEventQueue(QueueGUIEventFunction queue);
// Hands the event to the installed queue, if any.
void QueueGUIEvent(const NativeEvent& event);

