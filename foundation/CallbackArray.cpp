/*
 * Holds the process-wide callback arrays and fills, clears and calls their slots.
 */
#include "foundation/CallbackArray.h"

namespace
{
// Zero-initialised before any dynamic initialiser, so units may register from their own.
GlobalCallbacks g_GlobalCallbacks;
}

GlobalCallbacks& GetGlobalCallbacks()
{
    return g_GlobalCallbacks;
}

void CallbackArray::Register(Callback callback)
{
    // Slots freed by Unregister are reused first, so call order can differ from registration
    // order. A callback registered twice runs twice.
    for (Callback& slot : m_Slots)
    {
        if (slot == nullptr)
        {
            slot = callback;
            return;
        }
    }
}

void CallbackArray::Unregister(Callback callback)
{
    for (Callback& slot : m_Slots)
        if (slot == callback)
            slot = nullptr;
}

void CallbackArray::Invoke()
{
    for (Callback slot : m_Slots)
        if (slot != nullptr)
            slot();
}
