#pragma once

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"

// The graphics settings (manager slot 6, class ID 30): a global manager read from the main data
// before the graphics device exists. It holds no settings yet (the list of always-included
// shaders comes with the shader classes), so its stored form is the manager base's: empty. Main
// thread.
class GraphicsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = kGraphicsSettingsClassID;

    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    int GetClassID() const override { return kClassID; }

    QUARN_DECLARE_SERIALIZE(GraphicsSettings)
};

// Null before the main data is loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
