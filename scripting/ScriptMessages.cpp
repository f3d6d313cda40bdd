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

}

const char* GetScriptMessageName(int slot)
{
    return slot >= 0 && slot < kScriptMessageSlotCount ? kScriptMessageNames[slot] : "";
}

