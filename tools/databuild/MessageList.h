#pragma once

#include <string>

// The messages a script's methods receive, from the engine's own tables, so the API reference's
// message page (tools/apiref/) cannot drift from them. Used by `databuild --messages`.
//
// One line a message: "script\t<name>\t<signature>" for the calls every script may have (the fixed
// slots of a script's method table, scripting/ScriptMessages.h, in slot order), then
// "engine\t<name>\t<parameter type>" for every engine message sent to scripts (core/EngineMessages.h,
// in the list's order; an empty type for a message without a parameter).
std::string FormatMessageList();
