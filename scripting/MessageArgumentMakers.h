#pragma once

#include "scripting/ScriptingTypes.h"

// The managed argument of a script message whose data is a module's own record (a 2D collision's
// contact record, ...): the module that sends such messages installs the maker for the message's
// parameter type (core/EngineMessages.h) when it starts and removes it (null) when it goes. A
// message of a type without a maker passes null. Main thread only.
using ManagedArgumentMaker = ScriptingObjectPtr (*)(void* record);

void SetManagedArgumentMaker(int parameterType, ManagedArgumentMaker maker);
ManagedArgumentMaker GetManagedArgumentMaker(int parameterType);
