/*
 * Forwards GUI events synchronously through one function pointer; the last one installed wins.
 */
#include "player/GUIEventSeam.h"

namespace
{
QueueGUIEventFunction g_Queue = nullptr;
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
