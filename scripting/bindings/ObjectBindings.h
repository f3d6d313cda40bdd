#pragma once

#include "scripting/ScriptingTypes.h"

// Which objects a search by type returns.
enum FindObjectsMode
{
    // Object.FindObjectsOfType: loaded scene objects only. Stored assets, objects with the
    // don't-save hide flag (4) and objects of game objects that are not active in the hierarchy are
    // left out; a scriptable object (a behaviour of a scriptable-object script, which has no game
    // object) is kept.
    kFindSceneObjects = 1,
    // Resources.FindObjectsOfTypeAll: every live object, stored assets, hidden objects and objects
    // of inactive game objects included.
    kFindAllObjects = 2,
};

// The wrappers of the live objects derived from the type's engine class, in instance-ID order, as
// an array of the type; behaviours (and cubemaps) only when their managed class derives from the
// type. Null after a logged error for a type without a class or one that is no engine-object type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr type, FindObjectsMode mode);
