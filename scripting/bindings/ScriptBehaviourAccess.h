#pragma once

#include <cstddef>

#include "scripting/ScriptingTypes.h"

namespace Quarn
{
class Component;
}

// What the bindings need of a script behaviour (class ID 114), in one place.

// The class of the behaviour's script; null when it has none, or for null.
ScriptingClassPtr GetBehaviourScriptClass(Quarn::Component* behaviour);

struct ScriptingMethod;

// The method of that name of the behaviour's script class; null when the behaviour has no live
// managed instance or its class has no such method.
ScriptingMethod* FindBehaviourMethod(Quarn::Component* behaviour, const char* methodName);
// Calls the method on the behaviour's managed instance with no argument or the value, under the
// engine's message-call rules (an iterator result starts a coroutine; exceptions are logged with
// the behaviour as context).
void CallBehaviourMethod(Quarn::Component* behaviour, ScriptingMethod* method, ScriptingObjectPtr value);

class MonoScript;
namespace Quarn
{
class GameObject;
}

// Adds an engine component of the class under the engine's rules (required components, conflicts,
// one per object). Null on refusal, with the reason in errorText.
Quarn::Component* AddComponentToGameObject(Quarn::GameObject& gameObject, int classID, MonoScript* script,
                                           char* errorText, size_t errorTextSize);
// Adds a script behaviour running the script. Null on refusal, with the reason in errorText.
Quarn::Component* AddScriptBehaviour(Quarn::GameObject& gameObject, MonoScript* script, char* errorText,
                                     size_t errorTextSize);
