/*
 * Expands the macros that supply this class's serialization and engine-class definitions.
 */
#include "core/PreloadData.h"

#include "core/EngineClasses.h"

QUARN_IMPLEMENT_SERIALIZE(PreloadData)
QUARN_IMPLEMENT_ENGINE_CLASS(PreloadData, nullptr, nullptr, nullptr);
