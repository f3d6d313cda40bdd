#pragma once

// The one place that includes the runtime's embedding headers. Engine code outside scripting/
// sees only the opaque types of scripting/ScriptingTypes.h.
//
// Embedding rules every caller in scripting/ keeps:
// - mono_object_new runs no constructor; a new object's fields are zero.
// - A value-type result of mono_runtime_invoke comes back boxed; unbox it.
// - Every mono_runtime_invoke passes an exception out-slot, so that a managed exception never
//   unwinds through native frames.
// - Texts the runtime allocates (mono_string_to_utf8 and the like) are freed with mono_free.
// - References the engine keeps beyond the current call are GC handles; a store of a reference
//   into managed memory from native code goes through a write barrier (mono_gc_wbarrier_*).
// - Field offsets come from mono_field_get_offset (they include the object header), array
//   elements from mono_array_addr_with_size: no layout constant is hard-coded.

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/tokentype.h>

#include "core/ScriptingObjectLink.h"
#include "scripting/ScriptingTypes.h"

// Exported by the runtime library without a public declaration.
extern "C"
{
// Sets the verbosity and the optimisation flags the JIT compiles with.
void mono_set_defaults(int verboseLevel, uint32_t optimizations);
// Parses an optimisation list such as "-float32" against the defaults; null gives the defaults.
uint32_t mono_parse_default_optimizations(const char* options);
// The first generic-parameter row owned by a type-definition token; 0 when the type has none.
uint32_t mono_metadata_get_generic_param_row(MonoImage* image, uint32_t token, uint32_t* owner);
}

// The engine's object pointer type and the runtime's name the same thing.
inline MonoObject* ToMono(ScriptingObjectPtr object)
{
    return reinterpret_cast<MonoObject*>(object);
}
inline ScriptingObjectPtr FromMono(MonoObject* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
inline ScriptingObjectPtr FromMono(MonoString* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
inline ScriptingObjectPtr FromMono(MonoArray* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
inline ScriptingObjectPtr FromMono(MonoException* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
