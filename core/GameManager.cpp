#include "core/GameManager.h"

namespace
{
GameManager* g_Managers[kManagerCount];
}

GameManager::~GameManager()
{
    for (GameManager*& slot : g_Managers)
        if (slot == this)
            slot = nullptr;
}

GameManager* GetManagerPtrAt(int index)
{
    return index >= 0 && index < kManagerCount ? g_Managers[index] : nullptr;
}

void SetManagerAt(int index, GameManager* manager)
{
    if (index >= 0 && index < kManagerCount)
        g_Managers[index] = manager;
}
