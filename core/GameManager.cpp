#include "core/GameManager.h"

namespace
{
Object* g_Managers[kManagerCount];
}

GameManager::~GameManager()
{
    for (Object*& slot : g_Managers)
        if (slot == this)
            slot = nullptr;
}

Object* GetManagerAt(int slot)
{
    return g_Managers[slot];
}

Object* GetManagerPtrAt(int slot)
{
    return g_Managers[slot];
}

GameManager* GetGameManagerAt(int slot)
{
    return static_cast<GameManager*>(g_Managers[slot]);
}

void SetManagerAt(int slot, Object* manager)
{
    g_Managers[slot] = manager;
}

bool IsApplicationPlaying()
{
    return true;
}
