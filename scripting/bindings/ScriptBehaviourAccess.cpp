/*
 * Adds components to game objects for the bindings, both adders ending in
 * Quarn::AddComponentByClassID, while the script class and method lookups answer null for every
 * behaviour.
 */
#include "scripting/bindings/ScriptBehaviourAccess.h"

#include "core/GameObject.h"

ScriptingClassPtr GetBehaviourScriptClass(Quarn::Component* behaviour)
{
    // Script behaviours are not built yet: no behaviour has a script class.
    (void)behaviour;
    return nullptr;
}

ScriptingMethod* FindBehaviourMethod(Quarn::Component* behaviour, const char* methodName)
{
    (void)behaviour;
    (void)methodName;
    return nullptr;
}

void CallBehaviourMethod(Quarn::Component* behaviour, ScriptingMethod* method, ScriptingObjectPtr value)
{
    (void)behaviour;
    (void)method;
    (void)value;
}

Quarn::Component* AddComponentToGameObject(Quarn::GameObject& gameObject, int classID, MonoScript* script,
                                           char* errorText, size_t errorTextSize)
{
    // The result and the error text come straight from the engine call; errorTextSize must be the
    // real capacity of errorText.
    return Quarn::AddComponentByClassID(gameObject, classID, script, errorText, errorTextSize);
}

Quarn::Component* AddScriptBehaviour(Quarn::GameObject& gameObject, MonoScript* script, char* errorText,
                                     size_t errorTextSize)
{
    // 114 is the class ID of script behaviours, so this equals AddComponentToGameObject called
    // with that ID.
    return Quarn::AddComponentByClassID(gameObject, 114, script, errorText, errorTextSize);
}
