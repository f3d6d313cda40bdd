#pragma once

#include <cstdint>

// The message names the script message-method table is built for, and the engine messages that
// scripts may receive in addition.

// Slots of the fixed part of a script's method table (the index is the slot).
enum ScriptMessageSlot
{
    kScriptUpdate = 0,
    kScriptLateUpdate,
    kScriptFixedUpdate,
    kScriptAwake,
    kScriptStart,             // only a method that is not a coroutine
    kScriptMain,              // only a method that is not a coroutine
    kScriptOnRenderObject,
    kScriptOnEnable,
    kScriptOnDisable,
    kScriptOnDisableInternal,
    kScriptCoroutineStart,    // "Start", coroutine or not
    kScriptCoroutineMain,     // "Main", coroutine or not
    kScriptOnRenderImage,
    kScriptOnDrawGizmos,
    kScriptOnGUI,
    kScriptOnValidate,
    kScriptOnSerializeNetworkView,
    kScriptOnNetworkInstantiate,
    kScriptOnDestroy,
    kScriptOnAudioFilterRead,
    kScriptMessageSlotCount,  // 20; slot 20 + i belongs to engine message i
};

// The message name of a fixed slot.
const char* GetScriptMessageName(int slot);

// Parameter kinds an engine message may declare (besides an engine class ID).
enum ScriptMessageParameter
{
    kMessageParameterNone = 0,
    kMessageParameterScriptType = -1,  // only the named script parameter type
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterAnyValue = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterCollision2D = 100007,
};

// One engine message as the message table describes it.
struct ScriptEngineMessage
{
    const char* name;
    // Bit 0: also delivered to scripts (only those get a method looked up).
    uint32_t options;
    int parameterClassID;
    // The script parameter type's name, or null.
    const char* scriptParameterType;
};

// The engine messages, in message-table order; installed by the engine's message table once it
// is built (the array stays the installer's). Until then there are none.
void SetScriptEngineMessages(const ScriptEngineMessage* messages, int count);
int GetScriptEngineMessageCount();
const ScriptEngineMessage& GetScriptEngineMessage(int index);
