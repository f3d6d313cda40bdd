#pragma once

#include <cstdint>

class Object;

// A managed (scripting) object, opaque to the object model.
struct ScriptingObject;
typedef ScriptingObject* ScriptingObjectPtr;

// What the object model needs of the scripting host to keep an engine object's managed
// counterpart: a pinned garbage-collector handle, and the managed object's pointer back to its
// native object. The scripting host installs its implementation when the managed runtime starts;
// without one no handle is taken (the handle stays 0) and nothing is written into managed objects.
class ScriptingObjectLink
{
public:
    virtual ~ScriptingObjectLink() {}

    // A pinned handle that keeps the object alive.
    virtual uint32_t GCHandleNew(ScriptingObjectPtr object) = 0;
    virtual void GCHandleFree(uint32_t handle) = 0;
    // Writes the managed object's native-pointer field (null detaches it).
    virtual void SetNativePointer(ScriptingObjectPtr object, Object* native) = 0;
};

// Null when no scripting host runs. The link stays its installer's; null removes it.
ScriptingObjectLink* GetScriptingObjectLink();
void SetScriptingObjectLink(ScriptingObjectLink* link);
