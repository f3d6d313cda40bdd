#pragma once

#include "scripting/ScriptingTypes.h"

namespace Quarn
{
class GameObject;
}

// Creating game objects and adding components from script calls. Main thread only.

// A new active game object of that name ("New Game Object" for null) with one Transform. Null
// when it cannot be made.
Quarn::GameObject* CreateGameObjectWithTransform(const char* name);

// Adds the engine component class or script of that name (a leading "QuarnEngine." is skipped).
// The new component's managed object; on refusal null, after logging the reason (line 38, the
// game object as context): "Can't add component because class '%s' doesn't exist!", "Can't add
// component because '%s' is not derived from Component." or the engine's own refusal text.
ScriptingObjectPtr AddComponentByName(Quarn::GameObject& gameObject, const char* className);

// Adds the component a managed type stands for: a script class (derived from the managed
// MonoBehaviour) with its registered script, or one made for it; any other class by the engine
// class of its name. The new component's managed object; on refusal null after logging the
// reason (line 85, the game object as context while it exists); a type without managed class
// gives null silently.
ScriptingObjectPtr AddComponentByType(Quarn::GameObject& gameObject, ScriptingObjectPtr systemType);
