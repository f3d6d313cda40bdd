#pragma once

#include <cstdint>

// The message names of the fixed part of a script's message-method table. The engine messages
// that follow them in the table come from the engine's message table (core/MessageHandler.h).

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
// How a script declares the method of a fixed slot ("()", "(float[] data, int channels)"), for the
// API reference's message page; null for the slots a script does not write itself (the internal
// disable and the second "Start" and "Main", which are the same methods).
const char* GetScriptMessageSignature(int slot);

// Parameter kinds of engine messages that the script checks name (core/EngineMessages.h has the
// engine's list; 100003 reads as "any value" here).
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
