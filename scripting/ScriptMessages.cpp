/*
 * Looks up the name and the parameter list of a fixed method-table slot in two constant arrays
 * that share ScriptMessageSlot as their index.
 */
#include "scripting/ScriptMessages.h"

namespace
{
// The order must follow ScriptMessageSlot. "Start" and "Main" stand twice, at slots 4 and 5 and at
// 10 and 11.
const char* const kScriptMessageNames[kScriptMessageSlotCount] = {
    "Update",          "LateUpdate",       "FixedUpdate",           "Awake",
    "Start",           "Main",             "OnRenderObject",        "OnEnable",
    "OnDisable",       "OnDisableINTERNAL", "Start",                "Main",
    "OnRenderImage",   "OnDrawGizmos",     "OnGUI",                 "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
};

// Beside the names, slot for slot.
const char* const kScriptMessageSignatures[kScriptMessageSlotCount] = {
    "()", "()", "()", "()",
    "()", "()", "()", "()",
    "()", nullptr, nullptr, nullptr,
    "(RenderTexture source, RenderTexture destination)", "()", "()", "()",
    "(BitStream stream, NetworkMessageInfo info)", "(NetworkMessageInfo info)", "()",
    "(float[] data, int channels)",
};

}

const char* GetScriptMessageSignature(int slot)
{
    return slot >= 0 && slot < kScriptMessageSlotCount ? kScriptMessageSignatures[slot] : nullptr;
}

const char* GetScriptMessageName(int slot)
{
    // A slot out of range gives an empty text here, where the signature lookup gives null.
    return slot >= 0 && slot < kScriptMessageSlotCount ? kScriptMessageNames[slot] : "";
}

