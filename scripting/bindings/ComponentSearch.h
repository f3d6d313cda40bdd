#pragma once

#include "foundation/DynamicArray.h"
#include "scripting/ScriptingTypes.h"

namespace Quarn
{
class GameObject;
class Component;
}

// Component searches by managed type, shared by the Component and GameObject bindings. Main
// thread only.

// What a System.Type stands for: an engine class (its class ID) or a script class.
struct ComponentSearchType
{
    ScriptingClassPtr klass = nullptr;  // null when the type has no managed class
    int classID = -1;                   // -1 for a script class
};
// The type's managed class, and the engine class ID when the class is the exact managed mirror of
// an engine class (the scripting manager's class tables).
ComponentSearchType ResolveComponentSearchType(ScriptingObjectPtr systemType);

// Whether the component list entry matches: an engine class matches the entry's class or a
// derived one (only exactly for Transform, Camera and Animation); a script class matches a
// behaviour (class ID 114) whose script class is it, derives from it or implements it.
bool ComponentMatches(const ComponentSearchType& type, Quarn::GameObject& gameObject, int index);

// The first match in component order; null when none. Unresolved entries are resolved on the way.
Quarn::Component* FindFirstComponent(Quarn::GameObject& gameObject, const ComponentSearchType& type);

// Appends every match of the game object (and, when recursive, of its descendants, depth-first
// pre-order) in component order. Unless includeInactive, objects not active in the hierarchy add
// nothing (their children are still visited).
void CollectComponents(Quarn::GameObject& gameObject, const ComponentSearchType& type, bool recursive,
                       bool includeInactive, dynamic_array<Quarn::Component*>& out);

// A new managed array of the element class holding the components' managed objects in order.
ScriptingArrayPtr ComponentsToScriptingArray(const dynamic_array<Quarn::Component*>& components,
                                             ScriptingClassPtr elementClass);

// The first component of the type on the game object (inactive or not), as managed object; null
// when none. A null type raises ArgumentException "Type can not be null." and gives null.
ScriptingObjectPtr GetComponentOfSystemType(Quarn::GameObject& gameObject, ScriptingObjectPtr systemType);
// Every match (CollectComponents) in a new managed array: of the type's class when
// typedArray, else of the managed Component class. Null when that class is missing (a null type
// or one without managed class asked for a typed array).
ScriptingArrayPtr GetComponentsOfSystemType(Quarn::GameObject& gameObject, ScriptingObjectPtr systemType,
                                            bool typedArray, bool recursive, bool includeInactive);

// ---- Script messages by method name ---------------------------------------------------------------
//
// Delivery to one game object: nothing unless it is active in the hierarchy; otherwise each
// behaviour with a live managed instance whose script class has a method of that name is called
// with the value (zero or one argument; an iterator result starts a coroutine; exceptions are
// logged, never passed on), walking the component list by index and reading its length again on
// every step; it stops as soon as the game object no longer exists. True when a method was
// called. Nothing is logged for a message without receivers.
bool SendMessageToScripts(Quarn::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
// The game object, then each of its descendants depth first (children in order, their counts read
// again on every step). Stops when a receiver destroyed the object being walked.
bool BroadcastMessageToScripts(Quarn::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
// The game object, then each ancestor, parent first, up to the root. Stops when a receiver
// destroyed the object being walked.
bool SendMessageUpwardsToScripts(Quarn::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
