#include "core/EditorExtension.h"

#include "core/EngineClasses.h"

QUARN_IMPLEMENT_ENGINE_CLASS(EditorExtension, nullptr, nullptr, nullptr);

namespace
{
// Object is only ever registered as a base and has no factory; it still records its size.
const int s_ObjectClass =
    InstallEngineClassImplementation(Object::kClassID, EngineClassImplementation{nullptr, sizeof(Object), nullptr,
                                                                                 nullptr, nullptr});
}
