// The makers of the managed arguments of messages that carry a module's record.
#include "scripting/MessageArgumentMakers.h"

namespace
{
struct MakerEntry
{
    int parameterType = 0;
    ManagedArgumentMaker maker = nullptr;
};

// One entry a parameter type; a handful of modules send such messages.
MakerEntry g_Makers[8];
}  // namespace

void SetManagedArgumentMaker(int parameterType, ManagedArgumentMaker maker)
{
    MakerEntry* free = nullptr;
    for (MakerEntry& entry : g_Makers)
    {
        if (entry.maker != nullptr && entry.parameterType == parameterType)
        {
            entry.maker = maker;
            return;
        }
        if (entry.maker == nullptr && free == nullptr)
            free = &entry;
    }
    if (maker != nullptr && free != nullptr)
        *free = MakerEntry{parameterType, maker};
}

ManagedArgumentMaker GetManagedArgumentMaker(int parameterType)
{
    for (const MakerEntry& entry : g_Makers)
        if (entry.maker != nullptr && entry.parameterType == parameterType)
            return entry.maker;
    return nullptr;
}
