#pragma once

#include "foundation/EngineString.h"
#include "scripting/ScriptingTypes.h"

// The native record behind a managed QuarnEngine.iPhoneKeyboard (the older on-screen keyboard's
// handle): the keyboard's text. Nothing in the engine makes one yet (the keyboard itself comes
// with the on-screen keyboard); a record lives in memory from QUARN_MALLOC(kMemDefault),
// constructed in place, and the handle's Destroy (also run by its finalizer) undoes exactly that.
struct iPhoneKeyboardRecord
{
    EngineString text;
};

// The address of the handle's record field ("m_KeyboardWrapper", 0 for no record); null for a null
// handle.
iPhoneKeyboardRecord** iPhoneKeyboardRecordField(ScriptingObjectPtr handle);
