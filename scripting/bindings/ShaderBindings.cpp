// Natives of QuarnEngine.Shader: finding shaders by name and property names as IDs.
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/PropertyNames.h"

// Turns a managed name into an engine property ID by way of UTF-8. It has external linkage, unlike
// the natives below, so other bindings can share the same conversion. A null name gives -1 and is
// never interned.
int ScriptingStringToPropertyName(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    FastPropertyName property;
    // The temporary UTF-8 string lives until the end of this full expression, so the pointer stays
    // valid for the whole of Init.
    return property.Init(ScriptingStringToUTF8(name).c_str());
}

namespace
{
ScriptingObjectPtr Shader_Find(ScriptingStringPtr name)
{
    // Without a script mapper there is nothing to search, so the lookup gives null and raises
    // nothing.
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr || name == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(mapper->FindShader(ScriptingStringToUTF8(name).c_str()));
}

int Shader_PropertyToID(ScriptingStringPtr name)
{
    return ScriptingStringToPropertyName(name);
}
}

void RegisterShaderBindings()
{
    RegisterInternalCall("QuarnEngine.Shader::Find", &Shader_Find);
    RegisterInternalCall("QuarnEngine.Shader::PropertyToID", &Shader_PropertyToID);
}
