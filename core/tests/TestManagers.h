#pragma once

#include <utility>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"

// Stand-ins for the manager classes whose code lives in higher subsystems (player settings, time,
// render settings, ...), installed under their real class IDs for the core tests only, so the
// manager table can be loaded and rebuilt here. They have no fields and record their awakes.
std::vector<std::pair<int, int>>& TestManagerAwakes();  // (class ID, awake mode)

template <int ID, class Base>
class TestManager : public Base
{
public:
    static constexpr int kClassID = ID;
    TestManager(MemoryLabel label, ObjectCreationMode mode) : Base(label, mode) {}
    int GetClassID() const override { return ID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override { TestManagerAwakes().push_back({ID, (int)mode}); }
    void SerializeWrite(BinaryWriteTransfer&) override {}
    void SerializeRead(BinaryReadTransfer&) override {}
    void SerializeRemap(PPtrRemapTransfer&) override {}
    void SerializeTypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.BeginNode("Base", ClassIDToName(ID), this, kNoTransferFlags);
        transfer.EndNode();
    }
};
