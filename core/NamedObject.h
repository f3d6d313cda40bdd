#pragma once

#include "core/ClassIDs.h"
#include "core/EditorExtension.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/EngineString.h"
#include "foundation/SharedString.h"

// The base of the engine's assets: objects that exist on their own and carry their own name.
// Abstract: its factory makes nothing. The name's text lives under the object's memory label.
class NamedObject : public EditorExtension
{
public:
    QUARN_CLASS_PREAMBLE(NamedObject, EditorExtension)

    NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~NamedObject() override;

    // Never null; "" when empty. Valid until the name changes.
    const char* GetName() const override { return m_Name.c_str(); }
    // Nothing happens when the text equals the current name.
    void SetName(const char* name) override;

    // The name as a string field "m_Name" (meta flag 1), then an alignment point.
    QUARN_DECLARE_SERIALIZE(NamedObject)

protected:
    SharedString m_Name;
};

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        TempString name;
        transfer.Transfer(name, "m_Name", kMetaFlagHideInEditor);
        m_Name.Assign(name.c_str(), GetMemoryLabel());
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        TempString name(m_Name.c_str());
        transfer.Transfer(name, "m_Name", kMetaFlagHideInEditor);
    }
    else if constexpr (TransferFunction::kIsTypeTree)
    {
        // The node stands for the name field itself, so it records the field's place in the object.
        TempString name;
        transfer.BeginNode("m_Name", "string", &m_Name, kMetaFlagHideInEditor);
        transfer.TransferStringData(name);
        transfer.EndNode();
    }
}
