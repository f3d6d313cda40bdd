#pragma once

#include "scripting/ScriptingTypes.h"

// The interned shader property ID of a managed string's text; -1 for null.
int ScriptingStringToPropertyName(ScriptingStringPtr name);
