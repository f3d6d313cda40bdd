/*
 * Ties the splat, tree, detail and height map parts of a terrain asset together through loading,
 * change notices and destruction. Loading has two steps: OnAfterLoadThreaded marks derived data
 * dirty and preloads, then OnAfterLoad finishes the work on the main thread. Game objects using
 * the data are kept by instance ID and told of changes by message. Two helpers turn an object into
 * bytes and back, and the class hooks create and destroy the terrain manager.
 */
#include "terrain/TerrainData.h"

#include <algorithm>
#include <cstring>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "textures/Texture2D.h"
#include "physics/PhysicMaterial.h"
#include "foundation/Log.h"
#include "terrain/TerrainLog.h"
#include "terrain/TerrainManager.h"

TerrainData::TerrainData(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_SplatDatabase(this), m_DetailDatabase(m_TreeDatabase, this), m_Heightmap(this)
{
    m_TreeDatabase.Init(this);
}

TerrainData::~TerrainData()
{
    // Sent first, while the members still exist, because receivers may reach back into this object
    // to detach themselves.
    NotifyUsers(kTerrainDataWillBeDestroyed);
    m_Users.clear();
}

void TerrainData::AddUser(GameObject* user)
{
    if (user != nullptr)
        m_Users.insert(user->GetInstanceID());
}

void TerrainData::RemoveUser(GameObject* user)
{
    if (user != nullptr)
        m_Users.erase(user->GetInstanceID());
}

// Users are held as IDs, so one destroyed without calling RemoveUser fails to resolve and is
// skipped.
void TerrainData::NotifyUsers(int flags)
{
    // A receiver may change the set; walk a copy.
    const std::vector<int32_t> users(m_Users.begin(), m_Users.end());
    for (int32_t id : users)
    {
        GameObject* user = PPtr<GameObject>(id).Dereference();
        if (user == nullptr)
            continue;
        MessageData data;
        data.SetInt(flags);
        user->SendMessage(kTerrainChanged, data);
    }
}

void TerrainData::OnAfterLoadThreaded()
{
    Super::OnAfterLoadThreaded();
    // The base map is blended on the main thread (OnAfterLoad): the layer textures it reads are
    // still being loaded and activated here, and reading them from this thread left the device
    // copies of loaded textures blank.
    m_SplatDatabase.MarkBaseMapDirty();
    m_DetailDatabase.SetDirty();
    m_DetailDatabase.PreloadAtlas();
}

void TerrainData::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    const bool threaded = (mode & 2) != 0;
    if (!threaded)
        m_SplatDatabase.CompleteAlphaTextures();
    m_DetailDatabase.m_Dirty = true;
    // A map that cannot be read whole is reported once here; it then draws and builds nothing.
    if (m_Heightmap.m_Width != 0 || m_Heightmap.m_Height != 0 || !m_Heightmap.m_Heights.empty())
    {
        if (!m_Heightmap.IsPatchLayoutValid())
            TerrainLog(kLogModeError, this, "Terrain '%s' has a height map of %d x %d samples with %d levels that does not match "
                                 "its %d samples and patch tables; it is not drawn.",
                           GetName(), m_Heightmap.m_Width, m_Heightmap.m_Height, m_Heightmap.m_Levels,
                           (int)m_Heightmap.m_Heights.size());
    }
    // Prototypes are refreshed before users are notified, so that a receiver does not meet the
    // state from before the load.
    m_TreeDatabase.RefreshPrototypes();
    NotifyUsers(kTerrainDataLoaded);
    m_Heightmap.OnAfterLoad((int)mode);
    m_Heightmap.UpdatePhysics();
    if (threaded)
    {
        // The threaded path has already preloaded the detail atlas, so it is completed here.
        // Otherwise the details stay marked dirty.
        m_SplatDatabase.UploadBaseMap();
        m_DetailDatabase.RefreshIfDirty();
    }
    m_SplatDatabase.RegenerateBaseMapIfDirty();
}

void TerrainData::InitializeClass()
{
    CreateTerrainManager();
}

void TerrainData::CleanupClass()
{
    DestroyTerrainManager();
}

std::vector<uint8_t> WriteTerrainDataBytes(TerrainData& data)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(data, bytes, 0);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Returns true only if reading raised no error and used up exactly all bytes, so trailing bytes
// count as failure. On false the object may already be partly overwritten.
bool ReadTerrainDataBytes(TerrainData& data, const std::vector<uint8_t>& bytes)
{
    // The size is rounded up to a multiple of 256, with 256 as the minimum: 300 bytes give 512,
    // and none give 256. Everything then fits in one zero-padded block, while the reader is still
    // told the true length.
    const size_t blockSize = std::max<size_t>(256, (bytes.size() + 255) & ~size_t(255));
    std::vector<uint8_t> block(blockSize, 0);
    if (!bytes.empty())
        std::memcpy(block.data(), bytes.data(), bytes.size());
    uint8_t* blocks[1] = {block.data()};
    MemoryCacherReadBlocks reader(blocks, bytes.size(), blockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, bytes.size());
    data.SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    const size_t consumed = transfer.GetCursor().Finish();
    return !error && consumed == bytes.size();
}

QUARN_IMPLEMENT_SERIALIZE(TerrainData)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(TerrainData, "TerrainData", kNamedObjectClassID, &TerrainData::InitializeClass,
                                    nullptr, &TerrainData::CleanupClass);
