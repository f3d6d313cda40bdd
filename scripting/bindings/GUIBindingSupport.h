#pragma once

#include "scripting/ScriptingTypes.h"

class GUIStyle;
struct GUIContent;

// What the GUI natives share: the managed GUIContent as the native content, and the native style
// behind a managed style or its pointer.

// The process-wide content filled from the managed one (its strings view the managed characters
// while the internal call runs). Null logs "GUIContent is null. Use GUIContent.none." and gives
// an empty content.
const GUIContent& GUIContentFromScript(ScriptingObjectPtr content);
// The style record behind a native-style pointer passed from managed code; raises
// NullReferenceException (empty message) and gives null for a null pointer.
const GUIStyle* NativeStyleOrRaise(void* pointer);
// The style record behind a managed style (its first field), or null.
GUIStyle* GUIStyleOfScript(ScriptingObjectPtr style);
