#include "player/GUIEventSeam.h"

namespace
{
GUIEventState g_State;
QueueGUIEventFunction g_Queue = nullptr;
}

GUIEventState& GetGUIEventState()
{
    return g_State;
}

void SetGUIEventQueue(QueueGUIEventFunction queue)
{
    g_Queue = queue;
}

void QueueGUIEvent(const NativeEvent& event)
{
    if (g_Queue != nullptr)
        g_Queue(event);
}
