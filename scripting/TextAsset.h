#pragma once

#include "core/NamedObject.h"
#include "foundation/EngineString.h"

// A text asset (class ID 49): the base of script assets. Only what script assets need of it is
// here: the class and the script-class-name query; the text and its loading come with the text
// asset's own code.
class TextAsset : public NamedObject
{
public:
    static constexpr int kClassID = 49;

    TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    int GetClassID() const override { return kClassID; }
    // The class name of the script the asset stands for; empty for a plain text asset.
    virtual const EngineString& GetScriptClassName() const;
};
