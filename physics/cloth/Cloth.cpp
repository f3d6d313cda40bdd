/*
 * Turns a mesh into welded simulation buffers, cooks it for the physics library and brings each
 * step's result back to the drawn buffers. SetupMeshData must run first, because
 * FillCommonDescriptor cooks from those buffers and hands the library pointers into them;
 * CreateLibraryCloth then takes the finished descriptor. After a step, UpdateMeshData compares the
 * counts the library wrote with the ones kept here and so finds what tearing added. Settings live
 * in members, and the setters pass them to a live cloth and mark it for waking in FixedUpdate.
 * Cleanup undoes the creation, while the pause count is kept apart from the library cloth and
 * outlives it.
 */
#include "physics/cloth/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/CallbackArray.h"
#include "foundation/Log.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsModule.h"
#include "physics/cloth/detail/ClothSetterHelpers.h"

namespace Quarn
{
namespace
{
// The shared xorshift-128 state of the random acceleration.
uint32_t g_Random[4] = {1, 0x6C078966u, 0x714ACB3Fu, 0xDBFFE6DCu};

// Non-owning: CreateLibraryCloth enters a cloth and Cleanup takes it out. Creating or cleaning up
// a cloth changes this vector, so neither may happen while a caller iterates over the reference
// from GetLiveCloths.
std::vector<Cloth*> g_LiveCloths;

// Compares raw bytes, not values: 0.0 and -0.0 count as different, which at worst splits a vertex
// that could have been shared.
template <class T>
bool SameAttribute(const StridedPointer& channel, int a, int b)
{
    return std::memcmp(&channel.At<T>((size_t)a), &channel.At<T>((size_t)b), sizeof(T)) == 0;
}
}  // namespace

using cloth_detail::AbovePositive;
using cloth_detail::ClampUnit;
using cloth_detail::LogSetterError;
using cloth_detail::SetFlag;

// The draw pointers aim at this object's own vectors, so a memberwise copy would draw the buffers
// of the cloth it was copied from.
Cloth::Cloth(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_BendingStiffness(0), m_StretchingStiffness(1), m_Damping(0), m_Thickness(0.2f),
      m_UseGravity(true), m_SelfCollision(false), m_ExternalAcceleration(0, 0, 0), m_RandomAcceleration(0, 0, 0),
      m_DrawPositions(&m_SimulatedPositions), m_DrawNormals(&m_SimulatedNormals), m_DrawIndices(&m_SimulatedIndices),
      m_FixedUpdateNode(this)
{
}

Cloth::~Cloth()
{
    // Named with its class because the derived part is already destroyed here; this releases the
    // library cloth and leaves the live list, so no dangling pointer stays there.
    Cloth::Cleanup();
    m_FixedUpdateNode.Unlink();
}

void Cloth::ResetDefaults()
{
    // Changes members only. A live library cloth keeps its old settings until the setters run
    // again, as they do in OnAfterLoad.
    Super::ResetDefaults();
    m_BendingStiffness = 0;
    m_StretchingStiffness = 1;
    m_Damping = 0;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f(0, 0, 0);
    m_RandomAcceleration = Vector3f(0, 0, 0);
}

void Cloth::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void Cloth::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

void Cloth::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    // The library cloth does not outlive deactivation; the settings stay in the members, and
    // OnAfterLoad creates a new cloth from them once the object is active.
    Cleanup();
}

void Cloth::SetEnabled(bool enabled)
{
    // Keeps the pause count balanced: without this return, disabling twice would add 2 and a
    // single enable would leave 1, so the cloth would stay asleep.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    AdjustPauseCount(enabled ? -1 : 1);
}

const std::vector<Cloth*>& Cloth::GetLiveCloths()
{
    return g_LiveCloths;
}

// Takes over desc.clothMesh whether it succeeds or not: on failure the mesh is released here, on
// success Cleanup releases it. The mesh must not be null, as the failure path dereferences it, so
// call this only after FillCommonDescriptor returned true. An earlier library cloth has to be
// cleaned up first, since its pointer is overwritten.
bool Cloth::CreateLibraryCloth(NxScene* scene, NxClothDesc& desc)
{
    m_LibraryCloth = scene != nullptr ? scene->createCloth(desc) : nullptr;
    if (m_LibraryCloth == nullptr)
    {
        if (NxPhysicsSDK* sdk = PhysicsManager::GetSDK())
            sdk->releaseClothMesh(*desc.clothMesh);
        return false;
    }
    // Kept because the cloth has to be released through the scene that created it.
    m_ClothScene = scene;
    m_LibraryCloth->userData = this;
    if (std::find(g_LiveCloths.begin(), g_LiveCloths.end(), this) == g_LiveCloths.end())
        g_LiveCloths.push_back(this);
    return true;
}

void Cloth::Cleanup()
{
    if (m_LibraryCloth != nullptr)
    {
        g_LiveCloths.erase(std::remove(g_LiveCloths.begin(), g_LiveCloths.end(), this), g_LiveCloths.end());
        // Fetched before the release, since the cloth cannot be asked afterwards. The mesh goes
        // last because the cloth is built on it.
        NxClothMesh* mesh = m_LibraryCloth->getClothMesh();
        m_ClothScene->releaseCloth(*m_LibraryCloth);
        if (NxPhysicsSDK* sdk = PhysicsManager::GetSDK())
            sdk->releaseClothMesh(*mesh);
        m_LibraryCloth = nullptr;
    }
    // Zeroed even without a library cloth. The buffers keep their contents, but with zero counts
    // nothing in them counts as a vertex or index any more.
    m_SimulatedVertexCount = m_ReportedVertexCount = m_DrawVertexCount = 0;
    m_SimulatedIndexCount = m_ReportedIndexCount = m_DrawIndexCount = 0;
}

void Cloth::Pause()
{
    // A cloth that fell asleep by itself is not marked as paused, so a later Resume leaves it
    // asleep.
    if (m_LibraryCloth == nullptr || m_LibraryCloth->isSleeping())
        return;
    m_Paused = true;
    m_LibraryCloth->putToSleep();
}

void Cloth::Resume()
{
    if (!m_Paused)
        return;
    m_Paused = false;
    if (m_LibraryCloth != nullptr)
        m_LibraryCloth->wakeUp(0.39999998f);
}

void Cloth::AdjustPauseCount(int amount)
{
    // Counted even without a library cloth. With two reasons to sleep the count is 2; dropping one
    // leaves 1 and the cloth stays paused until the second goes too.
    m_PauseCount += amount;
    if (m_LibraryCloth == nullptr)
        return;
    if (m_PauseCount != 0)
        Pause();
    else
        Resume();
}

// ---- Setters ----------------------------------------------------------------------------------------

void Cloth::SetThickness(float value)
{
    // Corrected before the comparison, so a refused value whose replacement equals the current
    // setting does not wake the cloth.
    value = AbovePositive(value, *this);
    if (value != m_Thickness)
        m_NeedsWake = true;
    m_Thickness = value;
    if (m_LibraryCloth != nullptr)
    {
        m_LibraryCloth->setThickness(value);
        // Self-collision uses the same thickness, as in FillCommonDescriptor; the two must stay
        // equal or a recreated cloth would behave differently from a live one.
        m_LibraryCloth->setSelfCollisionThickness(value);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    value = ClampUnit(value, *this);
    if (value != m_BendingStiffness)
        m_NeedsWake = true;
    m_BendingStiffness = value;
    if (m_LibraryCloth != nullptr)
    {
        // Zero is expressed by clearing the flag, not by passing a coefficient of 0.
        // FillCommonDescriptor applies the same rule at creation.
        if (value > 0)
            m_LibraryCloth->setBendingStiffness(value);
        SetFlag(*m_LibraryCloth, NX_CLF_BENDING, value > 0);
    }
}

void Cloth::SetStretchingStiffness(float value)
{
    value = AbovePositive(value, *this);
    // The helper handles the lower bound, and this handles the upper: a value still above 1 is
    // logged and stored as 1. There is no flag to switch, unlike bending and damping.
    if (value > 1)
    {
        LogSetterError("value must be smaller than or equal to 1", *this);
        value = 1;
    }
    if (value != m_StretchingStiffness)
        m_NeedsWake = true;
    m_StretchingStiffness = value;
    if (m_LibraryCloth != nullptr)
        m_LibraryCloth->setStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
    value = ClampUnit(value, *this);
    if (value != m_Damping)
        m_NeedsWake = true;
    m_Damping = value;
    if (m_LibraryCloth != nullptr)
    {
        // Same scheme as bending: the coefficient is passed only when positive, and the flag turns
        // damping off at 0.
        if (value > 0)
            m_LibraryCloth->setDampingCoefficient(value);
        SetFlag(*m_LibraryCloth, NX_CLF_DAMPING, value > 0);
    }
}

void Cloth::SetUseGravity(bool value)
{
    if (value != m_UseGravity)
        m_NeedsWake = true;
    m_UseGravity = value;
    if (m_LibraryCloth != nullptr)
        SetFlag(*m_LibraryCloth, NX_CLF_GRAVITY, value);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value != m_SelfCollision)
        m_NeedsWake = true;
    m_SelfCollision = value;
    if (m_LibraryCloth != nullptr)
        SetFlag(*m_LibraryCloth, NX_CLF_SELFCOLLISION, value);
}

// ---- Random acceleration ------------------------------------------------------------------------------

void Cloth::ResetRandom()
{
    // Rebuilds the values of the static initializer, so every reset restarts the same sequence.
    // The multiplication wraps at 32 bits; the first step gives 1812433253 * 1 + 1 = 0x6C078966.
    // The state must not become all zero, or every later draw would be 0.
    g_Random[0] = 1;
    for (int i = 1; i < 4; ++i)
        g_Random[i] = 1812433253u * g_Random[i - 1] + 1u;
}

uint32_t Cloth::RandomDraw()
{
    // Mixes the oldest word into the newest and shifts the others down by one. After a reset, t is
    // 1 ^ 2048 = 0x801 and the first draw is 0xDBFFF5AA.
    const uint32_t t = g_Random[0] ^ (g_Random[0] << 11);
    g_Random[0] = g_Random[1];
    g_Random[1] = g_Random[2];
    g_Random[2] = g_Random[3];
    g_Random[3] = g_Random[3] ^ (g_Random[3] >> 19) ^ t ^ (t >> 8);
    return g_Random[3];
}

float Cloth::RandomUnit()
{
    // The bit pattern of the float just above 2^-23, copied bytewise to avoid an aliasing cast.
    // The low 23 bits of a draw are scaled by it: 0x400000 gives about 0.5, and the first draw
    // after a reset, with low bits 0x7FF5AA, about 0.9997.
    const uint32_t bits = 0x34000001u;
    float step;
    std::memcpy(&step, &bits, sizeof step);
    return (float)(RandomDraw() & 0x7FFFFFu) * step;
}

Vector3f Cloth::DrawRandomAcceleration() const
{
    Vector3f r;
    for (int i = 0; i < 3; ++i)
    {
        // Drawn even when the axis has no random part, so each call takes three numbers from the
        // shared sequence whatever the settings.
        const float h = RandomUnit();
        const float a = m_RandomAcceleration[i];
        // Equals a * (1 - 2h): with a = 4, h = 0 gives 4, h = 0.5 gives 0 and h = 0.75 gives 1 - 3
        // = -2.
        r[i] = a * (1 - h) - a * h;
    }
    return r;
}

void Cloth::InitializeClass()
{
    ResetRandom();
    // Each level load restarts the sequence. CleanupClass has to unregister the same function.
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoaded].Register(&Cloth::ResetRandom);
}

void Cloth::CleanupClass()
{
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoaded].Unregister(&Cloth::ResetRandom);
}

void Cloth::FixedUpdate()
{
    if (m_LibraryCloth != nullptr)
    {
        // Numbers are drawn only for a cloth that exists, so the shared sequence depends on how
        // many cloths are live and in which order they update.
        const Vector3f r = DrawRandomAcceleration();
        const Vector3f a = m_ExternalAcceleration + r;
        m_LibraryCloth->setExternalAcceleration(NxVec3{a.x, a.y, a.z});
        // A new acceleration alone does not wake a sleeping cloth; a changed setting does, unless
        // the cloth is paused.
        if (m_NeedsWake && !m_Paused)
            m_LibraryCloth->wakeUp(0.39999998f);
    }
    // Cleared even when nothing was woken. A change made during a pause is not lost, because the
    // library cloth already has the value and Resume wakes it.
    m_NeedsWake = false;
}

// ---- Life cycle -----------------------------------------------------------------------------------------

void Cloth::OnAfterLoad(AwakeFromLoadMode mode)
{
    // The setters also replace loaded values the library refuses (a zero thickness, say), so they
    // run before the cloth is first made from those values, not only on a live cloth.
    SetThickness(m_Thickness);
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetDamping(m_Damping);
    SetUseGravity(m_UseGravity);
    SetSelfCollision(m_SelfCollision);
    Super::OnAfterLoad(mode);
    // An inactive object gives up its library cloth, an active one with a cloth only wakes it, and
    // an active one without a cloth creates it from the settings corrected above.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        Cleanup();
    else if (m_LibraryCloth != nullptr)
        m_NeedsWake = true;
    else
        Create();
    // Rebuilt from the enabled state instead of accumulated: otherwise loading a disabled cloth
    // twice would count 2, and enabling it once would not resume it. This comes after Create so
    // that the pause reaches a new cloth.
    m_PauseCount = 0;
    if (!GetEnabled())
        AdjustPauseCount(1);
}

// ---- Mesh data --------------------------------------------------------------------------------------------

bool Cloth::SetupMeshData(bool worldSpace, bool keepTopology, int tearMultiplier)
{
    // Replaces the buffers whose addresses FillReceiveBuffers gives to the library, so it belongs
    // before the library cloth is created. On a false return before the counts are set, the old
    // buffers are untouched.
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh == nullptr)
        return false;
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    std::vector<int> welded;
    // Afterwards welded holds, for each mesh vertex, the index of its merged position. A quad
    // stored with 6 mesh vertices becomes 4 positions, and welded has 6 entries from 0 to 3.
    if (!ExtractCollisionData(*mesh, positions, indices, &welded))
        return false;
    const int meshVertexCount = mesh->GetVertexCount();
    // The library's indices are 16-bit.
    if (positions.size() > 0xFFFF || (size_t)meshVertexCount > 0xFFFF)
    {
        LogMessage("Cloth mesh has too many vertices: at most 65535 are supported.", 0, "", __LINE__, kLogModeError,
                   GetInstanceID(), 0);
        return false;
    }
    const NxU32 simulatedCount = (NxU32)positions.size();
    m_SimulatedVertexCount = simulatedCount;
    // Stays fixed while m_SimulatedVertexCount grows, so UpdateMeshData can tell vertices made by
    // tearing from the first ones.
    m_OriginalVertexCount = simulatedCount;
    m_SimulatedIndexCount = (NxU32)indices.size();
    m_VertexRemap.assign(welded.begin(), welded.end());

    // The first mesh vertex of every welded vertex.
    std::vector<int> firstOf(simulatedCount, -1);
    for (int i = 0; i < meshVertexCount; ++i)
        if (firstOf[(size_t)welded[(size_t)i]] < 0)
            firstOf[(size_t)welded[(size_t)i]] = i;

    const VertexData& vertexData = mesh->GetVertexData();
    const UInt32 channels = mesh->GetAvailableChannels();
    auto has = [&](int channel) { return (channels & (1u << channel)) != 0; };
    // With keepTopology the comparison is skipped, and the branch further down draws the simulated
    // buffers despite this flag.
    bool separate = keepTopology;
    if (!keepTopology)
    {
        // Every vertex is compared with the first vertex at its position: the drawn mesh is the
        // simulated one when no attribute differs.
        const StridedPointer uv = vertexData.GetChannel(kVertexChannelUV);
        const StridedPointer uv2 = vertexData.GetChannel(kVertexChannelUV2);
        const StridedPointer color = vertexData.GetChannel(kVertexChannelColor);
        for (int i = 0; i < meshVertexCount && !separate; ++i)
        {
            const int first = firstOf[(size_t)welded[(size_t)i]];
            if (first == i)
                continue;
            // Normals and tangents are not compared: vertices that differ only in those still
            // share one simulated vertex and are drawn with its normal.
            if ((has(kVertexChannelUV) && !SameAttribute<Vector2f>(uv, i, first)) ||
                (has(kVertexChannelUV2) && !SameAttribute<Vector2f>(uv2, i, first)) ||
                (has(kVertexChannelColor) &&
                 !SameAttribute<uint32_t>(color, i, first)))
                separate = true;
        }
    }

    const NxU32 m = (NxU32)std::max(tearMultiplier, 1);
    // Leaves room for vertices made by tearing: 100 vertices with a multiplier of 2 give 200
    // slots, of which the first 100 are in use. A multiplier below 1 counts as 1.
    const NxU32 capacity = std::max({simulatedCount, m_ReportedVertexCount, simulatedCount * m});
    m_SimulatedPositions.assign(positions.begin(), positions.end());
    m_SimulatedPositions.resize(capacity);
    m_SimulatedNormals.assign(capacity, Vector3f(0, 0, 0));
    m_SimulatedIndices.assign(std::max(m_SimulatedIndexCount, m_SimulatedIndexCount * m), 0);
    for (size_t i = 0; i < indices.size(); ++i)
        m_SimulatedIndices[i] = (uint16_t)indices[i];
    // An empty array means no tearing room was requested, and FillReceiveBuffers then gives the
    // library no parent buffer.
    if (m < 2)
        m_ParentIndices.clear();
    else
        m_ParentIndices.assign(capacity, 0);

    NxU32 attributeCapacity = capacity;
    // Here the drawn buffers are the simulated ones. The remap is emptied when no attribute
    // differs but kept under keepTopology, which is why UpdateMeshData checks the draw pointer as
    // well as the remap.
    if (!separate || keepTopology)
    {
        if (!keepTopology)
            m_VertexRemap.clear();
        m_SeparatePositions.clear();
        m_SeparateNormals.clear();
        m_SeparateIndices.clear();
        m_DrawPositions = &m_SimulatedPositions;
        m_DrawNormals = &m_SimulatedNormals;
        m_DrawIndices = &m_SimulatedIndices;
        m_DrawVertexCount = simulatedCount;
        m_DrawIndexCount = m_SimulatedIndexCount;
    }
    else
    {
        std::vector<UInt32> triangles;
        mesh->GetTriangles(triangles);
        m_SeparateIndices.assign(triangles.begin(), triangles.end());
        // Reserved, not sized, because UpdateMeshData appends torn triangles with push_back.
        m_SeparateIndices.reserve(m_SimulatedIndexCount * (m - 1) + triangles.size());
        m_DrawIndexCount = (NxU32)triangles.size();
        // Each drawn vertex needs a slot, plus one for each simulated vertex tearing may add: 6
        // mesh vertices, 4 simulated ones and a multiplier of 2 give 4 * 1 + 6 = 10.
        attributeCapacity = simulatedCount * (m - 1) + (NxU32)meshVertexCount;
        m_SeparatePositions.assign(attributeCapacity, Vector3f(0, 0, 0));
        m_SeparateNormals.assign(attributeCapacity, Vector3f(0, 0, 0));
        m_DrawVertexCount = (NxU32)meshVertexCount;
        m_DrawPositions = &m_SeparatePositions;
        m_DrawNormals = &m_SeparateNormals;
        m_DrawIndices = &m_SeparateIndices;
    }

    const bool hasNormals = has(kVertexChannelNormal);
    if (!hasNormals)
        LogMessage("Cloth simulation requires normals!", 0, "", __LINE__, kLogModeWarning, GetInstanceID(), 0);
    else
    {
        // Each welded vertex takes the normal of its mesh vertices (the last one wins).
        const StridedPointer normal = vertexData.GetChannel(kVertexChannelNormal);
        for (int i = 0; i < meshVertexCount; ++i)
            m_SimulatedNormals[(size_t)welded[(size_t)i]] = normal.At<Vector3f>((size_t)i);
    }

    // Per drawn vertex: the mesh vertex it is (separate) or the first mesh vertex at its position.
    auto source = [&](NxU32 drawn) { return separate ? (int)drawn : firstOf[drawn]; };
    // A channel the mesh lacks leaves its array empty, and UpdateMeshData skips empty arrays. The
    // others are sized to the full capacity, with zeroed slots for torn vertices to fill later.
    auto copyChannel = [&](int channel, auto& out) {
        using Element = typename std::decay_t<decltype(out)>::value_type;
        if (keepTopology || !has(channel))
        {
            if (!keepTopology || !has(channel))
            {
                out.clear();
                return;
            }
        }
        const StridedPointer in = vertexData.GetChannel(channel);
        out.assign(attributeCapacity, Element());
        for (NxU32 i = 0; i < m_DrawVertexCount; ++i)
            std::memcpy(&out[i], &in.At<Element>((size_t)source(i)), sizeof(Element));
    };
    if (keepTopology)
    {
        m_UVs.clear();
        m_UVs2.clear();
        m_Colors.clear();
        m_Tangents.clear();
    }
    else
    {
        copyChannel(kVertexChannelUV, m_UVs);
        copyChannel(kVertexChannelUV2, m_UVs2);
        copyChannel(kVertexChannelColor, m_Colors);
        copyChannel(kVertexChannelTangent, m_Tangents);
    }

    // Has to follow the channel copies, since it also turns the tangents. Positions take the full
    // matrix, while directions take the one without scale.
    if (worldSpace)
    {
        Transform& transform = *GetGameObject().QueryTransform();
        const Matrix4x4f toWorld = transform.GetLocalToWorldMatrix();
        for (NxU32 i = 0; i < simulatedCount; ++i)
            m_SimulatedPositions[i] = toWorld.MultiplyPoint3(m_SimulatedPositions[i]);
        const Matrix4x4f turn = transform.GetLocalToWorldMatrixNoScale();
        if (hasNormals)
            for (NxU32 i = 0; i < simulatedCount; ++i)
                m_SimulatedNormals[i] = turn.MultiplyVector3(m_SimulatedNormals[i]);
        for (Vector4f& t : m_Tangents)
        {
            Vector3f v = turn.MultiplyVector3(Vector3f(t.x, t.y, t.z));
            const float length = Magnitude(v);
            // Spare slots hold zero tangents; the length test keeps them zero instead of dividing
            // by 0. The w component passes through unchanged.
            v = length > 1e-5f ? v / length : Vector3f(0, 0, 0);
            t = Vector4f(v.x, v.y, v.z, t.w);
        }
        m_ReportedVertexCount = simulatedCount;
    }
    // Done last so that the drawn copies receive the positions and normals after any world
    // transform.
    if (separate && !keepTopology)
        for (NxU32 i = 0; i < m_DrawVertexCount; ++i)
        {
            m_SeparatePositions[i] = m_SimulatedPositions[m_VertexRemap[i]];
            m_SeparateNormals[i] = m_SimulatedNormals[m_VertexRemap[i]];
        }
    return true;
}

void Cloth::FillReceiveBuffers(NxMeshData& data)
{
    // The library keeps these raw addresses and writes through them, so the vectors must not be
    // resized while the cloth lives, and the counts must stay at the same place in memory. The
    // strides are three floats for a vector and 2 bytes for an index.
    data.verticesPosBegin = m_SimulatedPositions.data();
    data.verticesNormalBegin = m_SimulatedNormals.empty() ? nullptr : m_SimulatedNormals.data();
    data.verticesPosByteStride = 12;
    data.verticesNormalByteStride = 12;
    data.maxVertices = (NxU32)m_SimulatedPositions.size();
    data.numVerticesPtr = &m_ReportedVertexCount;
    data.indicesBegin = m_SimulatedIndices.data();
    data.indicesByteStride = 2;
    data.maxIndices = (NxU32)m_SimulatedIndices.size();
    data.numIndicesPtr = &m_ReportedIndexCount;
    data.flags = NX_MDF_16_BIT_INDICES;
    if (!m_ParentIndices.empty())
    {
        data.parentIndicesBegin = m_ParentIndices.data();
        data.parentIndicesByteStride = 2;
        data.maxParentIndices = (NxU32)m_ParentIndices.size();
        data.numParentIndicesPtr = &m_ReportedParentIndexCount;
    }
}

NxClothMesh* Cloth::CookMesh(bool tearable)
{
    NxClothMeshDesc desc;
    // Counts only the vertices in use, not the spare slots. A triangle is three 16-bit indices,
    // hence the stride of 6; 300 indices make 100 triangles.
    desc.numVertices = m_SimulatedVertexCount;
    desc.numTriangles = m_SimulatedIndexCount / 3;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = m_SimulatedPositions.data();
    desc.triangles = m_SimulatedIndices.data();
    desc.flags = tearable ? 0x102 : 2;
    MemoryStream stream(nullptr, 0);
    NxPhysicsSDK* sdk = PhysicsManager::GetSDK();
    if (sdk == nullptr || !NxCookClothMesh(desc, stream))
    {
        LogMessage("Failed cooking cloth", 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
        return nullptr;
    }
    // Cooking left the stream at its end, and createClothMesh has to read from the start. The
    // caller owns the returned mesh.
    stream.Rewind();
    return sdk->createClothMesh(stream);
}

bool Cloth::FillCommonDescriptor(NxClothDesc& desc, bool tearable)
{
    FillReceiveBuffers(desc.meshData);
    desc.collisionGroup = (NxCollisionGroup)GetGameObject().GetLayer();
    desc.clothMesh = CookMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // Clears the four flags governed by settings before setting them again, so defaults in the
    // descriptor cannot leak through; other flags the caller set are kept.
    desc.flags &= ~(NxU32)(NX_CLF_BENDING | NX_CLF_DAMPING | NX_CLF_GRAVITY | NX_CLF_SELFCOLLISION);
    if (m_BendingStiffness > 0)
        desc.flags |= NX_CLF_BENDING;
    if (m_Damping > 0)
        desc.flags |= NX_CLF_DAMPING;
    if (m_UseGravity)
        desc.flags |= NX_CLF_GRAVITY;
    if (m_SelfCollision)
        desc.flags |= NX_CLF_SELFCOLLISION;
    // False means that cooking failed and the descriptor must not go to CreateLibraryCloth.
    return desc.clothMesh != nullptr;
}

// ---- After a step -----------------------------------------------------------------------------------------

void Cloth::UpdateMeshData()
{
    const bool separate = !m_VertexRemap.empty() && m_DrawPositions == &m_SeparatePositions;
    const NxU32 oldSimulated = m_SimulatedVertexCount;
    // The drawn vertex standing for a simulated one.
    auto drawnOf = [&](NxU32 simulated) -> uint16_t {
        if (!separate)
            return (uint16_t)simulated;
        // Several drawn vertices may share a simulated one; the first is taken. With a remap of
        // {0, 1, 1, 2}, simulated vertex 1 gives drawn vertex 1.
        for (size_t i = 0; i < m_VertexRemap.size(); ++i)
            if (m_VertexRemap[i] == simulated)
                return (uint16_t)i;
        return (uint16_t)simulated;
    };
    if (m_ReportedVertexCount > m_SimulatedVertexCount)
    {
        const NxU32 k = m_ReportedVertexCount - m_SimulatedVertexCount;
        const size_t oldRemap = m_VertexRemap.size();
        // Each torn vertex gets the next drawn slot and its parent's attributes. With 4 simulated
        // and 6 drawn vertices, a report of 5 adds simulated vertex 4 as drawn vertex 6, so
        // remap[6] = 4; if its parent is 1, the attributes come from the first drawn vertex mapped
        // to 1.
        for (NxU32 j = 0; j < k; ++j)
        {
            const NxU32 simulated = m_SimulatedVertexCount + j;
            size_t drawn = simulated;
            if (!m_VertexRemap.empty())
            {
                m_VertexRemap.push_back((uint16_t)simulated);
                drawn = oldRemap + j;
            }
            const NxU32 parent = simulated < m_ParentIndices.size() ? m_ParentIndices[simulated] : simulated;
            const size_t from = separate ? drawnOf(parent) : parent;
            auto inherit = [&](auto& array) {
                if (!array.empty() && drawn < array.size() && from < array.size())
                    array[drawn] = array[from];
            };
            inherit(m_UVs);
            inherit(m_UVs2);
            inherit(m_Colors);
            inherit(m_Tangents);
        }
        // Raised only after the loop, which numbers the new vertices from the old count.
        m_SimulatedVertexCount = m_ReportedVertexCount;
        m_DrawVertexCount += k;
    }
    if (!m_VertexRemap.empty() && separate)
    {
        // Limits the copy to the slots the drawn buffers have, however long the remap has grown.
        const size_t n = std::min(m_VertexRemap.size(), m_SeparatePositions.size());
        for (size_t i = 0; i < n; ++i)
        {
            m_SeparatePositions[i] = m_SimulatedPositions[m_VertexRemap[i]];
            m_SeparateNormals[i] = m_SimulatedNormals[m_VertexRemap[i]];
        }
    }
    if (!separate)
    {
        // The library wrote the new triangles into the very buffer that is drawn, so only the
        // counts need to follow.
        if (m_ReportedIndexCount > m_SimulatedIndexCount)
            m_SimulatedIndexCount = m_DrawIndexCount = m_ReportedIndexCount;
        return;
    }
    // A separate drawn mesh follows the torn triangles: every simulated index that names a vertex
    // made by tearing is mapped to its drawn vertex, and new triangles are appended mapped the same
    // way.
    if (m_SimulatedVertexCount > m_OriginalVertexCount || m_ReportedIndexCount > m_SimulatedIndexCount)
    {
        // Relies on both index lists holding the same triangles in the same order, so that
        // position p names the same corner in each.
        const NxU32 shared = std::min<NxU32>(m_SimulatedIndexCount, (NxU32)m_SeparateIndices.size());
        for (NxU32 p = 0; p < shared; ++p)
        {
            const uint16_t s = m_SimulatedIndices[p];
            // Corners already mapped are skipped, which spares the linear search on later steps.
            // If corner p now names torn vertex 4 but its drawn vertex still maps to 1, it is
            // redirected to the drawn vertex of 4.
            if (s >= m_OriginalVertexCount && m_VertexRemap[m_SeparateIndices[p]] != s)
                m_SeparateIndices[p] = drawnOf(s);
        }
        // Starts at the old index count, so that count may be raised only after this loop, or the
        // new triangles would never be appended.
        for (NxU32 p = m_SimulatedIndexCount; p < m_ReportedIndexCount; ++p)
            m_SeparateIndices.push_back(drawnOf(m_SimulatedIndices[p]));
        if (m_ReportedIndexCount > m_SimulatedIndexCount)
        {
            m_DrawIndexCount += m_ReportedIndexCount - m_SimulatedIndexCount;
            m_SimulatedIndexCount = m_ReportedIndexCount;
        }
    }
    (void)oldSimulated;
}

QUARN_IMPLEMENT_SERIALIZE(Cloth)
QUARN_IMPLEMENT_ABSTRACT_MODULE_ENGINE_CLASS(Cloth, "Cloth", kBehaviourClassID);
}  // namespace Quarn
