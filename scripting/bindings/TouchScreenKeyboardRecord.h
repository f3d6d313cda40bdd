#pragma once

#include "foundation/EngineString.h"
#include "scripting/ScriptingTypes.h"

// The native record behind a managed QuarnEngine.TouchScreenKeyboard: what the keyboard was opened
// with, so that showing it again uses the same layout, flags and placeholder. It lives from
// QUARN_MALLOC(kMemDefault), constructed in place, until the handle's Destroy (also run by its
// finalizer).
struct TouchScreenKeyboardRecord
{
    int keyboardType = 0;
    EngineString placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// The address of the handle's record field ("keyboardHandle", 0 for no record); null for a null
// handle.
TouchScreenKeyboardRecord** TouchScreenKeyboardRecordField(ScriptingObjectPtr handle);
