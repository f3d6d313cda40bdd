#pragma once

#include <cstdint>

// Meta flags of the settings managers' fields, as their field walks hand them to the transfer
// visitors (the type tree records them; the remap pass pushes them).
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kMetaFlagHideInEditor = 0x1,
    kMetaFlagSimpleEditor = 0x800,
};
