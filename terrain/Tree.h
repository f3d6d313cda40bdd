#pragma once

#include "core/Component.h"
#include "core/serialize/SerializeMacros.h"

// Marks a game object as a tree bending in the wind (class 193, no fields of its own): each time
// its MeshRenderer is about to render, the renderer's property block is replaced by one entry,
// "_Wind", the summed wind of all wind zones at the renderer's world bounds. Main thread.
class Tree : public Quarn::Component
{
public:
    // The terrain module registers the class itself (its ID is fixed: data files store it).
    static constexpr int kClassID = 193;
    typedef Quarn::Component Super;

    Tree(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int GetClassID() const override { return kClassID; }
    // Asks for will-render notifications.
    uint32_t GetSupportedMessageMask() override { return 16; }
    QUARN_DECLARE_SERIALIZE(Tree)

    static void InitializeClass();
    void OnWillRenderObject();
};

template <class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
