#include "scripting/ScriptMessages.h"

namespace
{
const char* const kScriptMessageNames[kScriptMessageSlotCount] = {
    "Update",          "LateUpdate",       "FixedUpdate",           "Awake",
    "Start",           "Main",             "OnRenderObject",        "OnEnable",
    "OnDisable",       "OnDisableINTERNAL", "Start",                "Main",
    "OnRenderImage",   "OnDrawGizmos",     "OnGUI",                 "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
};

const ScriptEngineMessage* g_Messages = nullptr;
int g_MessageCount = 0;
}

const char* GetScriptMessageName(int slot)
{
    return slot >= 0 && slot < kScriptMessageSlotCount ? kScriptMessageNames[slot] : "";
}

void SetScriptEngineMessages(const ScriptEngineMessage* messages, int count)
{
    g_Messages = count > 0 ? messages : nullptr;
    g_MessageCount = count > 0 ? count : 0;
}

int GetScriptEngineMessageCount()
{
    return g_MessageCount;
}

const ScriptEngineMessage& GetScriptEngineMessage(int index)
{
    return g_Messages[index];
}
