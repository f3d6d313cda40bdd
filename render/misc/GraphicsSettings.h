#pragma once

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"

class Shader;

// The graphics settings (manager slot 6, class ID 30): a global manager read from the main data
// before the graphics device exists, listing the shaders that are always part of the build. Its
// class initialisation creates the camera manager and installs the player loop's render hooks
// and the screen-size hook; its clean-up takes them down. Main thread.
class GraphicsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = kGraphicsSettingsClassID;

    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode), m_AlwaysIncludedShaders(kMemRenderer)
    {
    }

    int GetClassID() const override { return kClassID; }
    void ResetDefaults() override {}

    QUARN_DECLARE_SERIALIZE(GraphicsSettings)

    static void InitializeClass();
    static void CleanupClass();

    const dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }

private:
    dynamic_array<PPtr<Shader>> m_AlwaysIncludedShaders;
};

// Null before the main data is loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
