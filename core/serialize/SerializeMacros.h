#pragma once

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/PPtrRemapTransfer.h"
#include "core/serialize/TypeTreeTransfer.h"

// The four serialization entry points of an engine class, each running the class's one field
// walk, `template <class TransferFunction> void Transfer(TransferFunction&)`, with its visitor.
// The walk starts with its base class's walk (`Super::Transfer(transfer)`), so an object's data
// are its bases' fields followed by its own. The type-tree entry point wraps the walk in the root
// node "Base", typed with the class name.
//
// In the class:   QUARN_DECLARE_SERIALIZE(TagManager)
// In its .cpp:    QUARN_IMPLEMENT_SERIALIZE(TagManager)   (after the walk's definition)

#define QUARN_DECLARE_SERIALIZE(Class)                                \
    template <class TransferFunction>                                 \
    void Transfer(TransferFunction& transfer);                        \
    void SerializeWrite(BinaryWriteTransfer& transfer) override;      \
    void SerializeRead(BinaryReadTransfer& transfer) override;        \
    void SerializeRemap(PPtrRemapTransfer& transfer) override;        \
    void SerializeTypeTree(TypeTreeTransfer& transfer) override;

#define QUARN_IMPLEMENT_SERIALIZE(Class)                                \
    void Class::SerializeWrite(BinaryWriteTransfer& transfer)           \
    {                                                                   \
        Transfer(transfer);                                             \
    }                                                                   \
    void Class::SerializeRead(BinaryReadTransfer& transfer)             \
    {                                                                   \
        Transfer(transfer);                                             \
    }                                                                   \
    void Class::SerializeRemap(PPtrRemapTransfer& transfer)             \
    {                                                                   \
        Transfer(transfer);                                             \
    }                                                                   \
    void Class::SerializeTypeTree(TypeTreeTransfer& transfer)           \
    {                                                                   \
        transfer.BeginNode("Base", #Class, this, kNoTransferFlags);     \
        Transfer(transfer);                                             \
        transfer.EndNode();                                             \
    }
