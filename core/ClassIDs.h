#pragma once

#include "core/EngineClassList.h"

// The persistent class ID of every engine class the code names, k<Name>ClassID, made from the class
// list (core/EngineClassList.h). Engine code names a class ID only through these (or a class's
// kClassID, which is set from them).
#define QUARN_DEFINE_CLASS_ID(Name, classID, ...) constexpr int k##Name##ClassID = classID;
QUARN_ENGINE_CLASS_LIST(QUARN_DEFINE_CLASS_ID)
QUARN_UNREGISTERED_CLASS_LIST(QUARN_DEFINE_CLASS_ID)
#undef QUARN_DEFINE_CLASS_ID
