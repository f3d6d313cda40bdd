#pragma once

#include <vector>

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/PPtr.h"
#include "foundation/StlAllocator.h"

// A named list of the assets the level loader reads before a level's own objects; a level's
// PreloadData is the object with local ID 1 of its shared-assets file. Its references are not
// followed by reference walks that honour HasNoObjectReferences, nor by the asset collector.
class PreloadData : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(PreloadData, NamedObject)

    PreloadData(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    bool HasNoObjectReferences() const override { return true; }

    // m_Name, then m_Assets as a vector of references.
    QUARN_DECLARE_SERIALIZE(PreloadData)

    std::vector<PPtr<Object>, StlAllocator<PPtr<Object>, kMemBaseObject>> m_Assets;
};

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}
