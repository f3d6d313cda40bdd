/*
 * Carries the level's baked occlusion block between its serialized bytes and the occlusion
 * library, and ties the renderer scene's lifetime to the class set-up and clean-up. Reading hands
 * the bytes to SetPVSData, which frees the old block before it tries the new one; OnAfterLoad then
 * tells the scene that the data changed. This object owns the block, while the scene may still
 * refer to it, so the scene is notified before a block it uses is freed.
 */
#include "render/misc/SceneSettings.h"

#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "platform/occlusion/OcclusionLibrary.h"
#include "render/camera/RendererScene.h"
#include "render/renderers/Renderer.h"

QUARN_IMPLEMENT_ENGINE_CLASS(SceneSettings, &SceneSettings::InitializeClass, nullptr, &SceneSettings::CleanupClass);

SceneSettings* GetSceneSettingsPtr()
{
    // The cast keeps null as null, so callers must check the result.
    return static_cast<SceneSettings*>(GetManagerPtrAt(kSceneSettingsManager));
}

void SceneSettings::InitializeClass()
{
    CreateRendererScene();
}

void SceneSettings::CleanupClass()
{
    DestroyRendererScene();
}

SceneSettings::SceneSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_OcclusionData(nullptr), m_PVSObjectsArray(kMemDynamicArray),
      m_PVSPortalsArray(kMemDynamicArray)
{
}

SceneSettings::~SceneSettings()
{
    // The scene may already be gone, and it is told only if it uses this very block. The
    // comparison has to come before the free, while the pointer is still valid.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr && m_OcclusionData != nullptr && scene->GetStaticOcclusionData() == m_OcclusionData)
        scene->SetOcclusionDataChanged();
    FreeOcclusionData();
}

void SceneSettings::FreeOcclusionData()
{
    OcclusionFree(m_OcclusionData);
    // Cleared so that a later call or the destructor does not free the same block again.
    m_OcclusionData = nullptr;
}

void SceneSettings::SetPVSData(const uint8_t* bytes, size_t length)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr && m_OcclusionData != nullptr && scene->GetStaticOcclusionData() == m_OcclusionData)
        scene->SetOcclusionDataChanged();
    FreeOcclusionData();
    // From here on each early return leaves the object with no block, because the old one is
    // already freed.
    if (length == 0)
        return;
    OcclusionData* data = OcclusionLoadFromMemory(bytes, length);
    if (data == nullptr)
        return;
    // The check reads only inside the block, whatever its length: foreign data shorter than our
    // header is refused like any other.
    if (OcclusionValidate(data) != kOcclusionValid)
    {
        LogMessage("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.",
                   0, "", 0, kLogModeWarning, 0, 0);
        // The refused block was never stored in the member, so it must be freed here.
        OcclusionFree(data);
        return;
    }
    m_OcclusionData = data;
}

void SceneSettings::OnAfterLoad(AwakeFromLoadMode mode)
{
    LevelGameManager::OnAfterLoad(mode);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetOcclusionDataChanged();
}

template <class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    dynamic_array<uint8_t> bytes(kMemDynamicArray);
    if constexpr (TransferFunction::kIsWriting)
    {
        // A size of 0 leaves the array empty, and reading that back gives no block.
        const size_t size = OcclusionGetSize(m_OcclusionData);
        const uint8_t* data = OcclusionGetBytes(m_OcclusionData);
        if (size > 0)
            bytes.assign(data, data + size);
    }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        SetPVSData(bytes.data(), bytes.size());
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

QUARN_IMPLEMENT_SERIALIZE(SceneSettings)
