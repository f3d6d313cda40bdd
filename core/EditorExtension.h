#pragma once

#include "core/ClassIDs.h"
#include "core/Object.h"

// The base of every serializable class. Adds no fields; its field walk is Object's.
class EditorExtension : public Object
{
public:
    static constexpr int kClassID = kEditorExtensionClassID;

    EditorExtension(MemoryLabel label, ObjectCreationMode mode) : Object(label) {}

    int GetClassID() const override { return kClassID; }
    virtual bool IsPrefab() const { return false; }
};
