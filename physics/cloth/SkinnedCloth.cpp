/*
 * Runs a cloth between a renderer's skinning pass and its use of the skinned buffer. LateUpdate
 * turns the root bone's motion into an acceleration and advances the blend weight;
 * SetSkinnedVertices then gathers the skinned vertices into the simulated arrays and hands them to
 * the library as constraints; after the step, WriteBackResults rotates the results and scatters
 * them into the same buffer. The vertex remap links the two sides and must match the renderer's
 * mesh. When it does not, the cloth is queued in g_Marked and RebuildMarked makes it anew.
 */
#include "physics/cloth/SkinnedCloth.h"

#include <algorithm>
#include <cstring>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/PhysicsManager.h"
#include "player/TimeManager.h"
#include "render/mesh/SkinnedMeshRenderer.h"

namespace Quarn
{
namespace
{
// The cloths a vertex exchange found out of date, rebuilt after the skinning pass.
std::vector<SkinnedCloth*> g_Marked;

// Copies bytes instead of casting the pointer, so the stride need not keep floats aligned. Index 3
// with a stride of 48 reads from byte 144.
Vector3f ReadVector(const void* base, size_t index, uint32_t stride)
{
    Vector3f v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + index * stride, sizeof v);
    return v;
}

void WriteVector(const void* base, size_t index, uint32_t stride, const Vector3f& v)
{
    // The renderer's skinned buffer is its own to write: the exchange hands it over read-only
    // only because the skinning pass keeps it until the upload.
    std::memcpy(const_cast<uint8_t*>(static_cast<const uint8_t*>(base)) + index * stride, &v, sizeof v);
}
}  // namespace

SkinnedCloth::SkinnedCloth(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_WorldVelocityScale(0.5f), m_WorldAccelerationScale(1), m_LastRootPosition(0, 0, 0),
      m_LastRootVelocity(0, 0, 0), m_LateUpdateNode(this)
{
    m_SkinnedToLocal.SetIdentity();
}

SkinnedCloth::~SkinnedCloth()
{
    // The game object's other components may be gone already: the renderer's reference was cleared
    // when this component was deactivated for its destruction (or earlier, deactivated).
    Cloth::Cleanup();
    // The list holds plain pointers, so a cloth destroyed while queued has to leave it, or
    // RebuildMarked would follow a dangling one.
    g_Marked.erase(std::remove(g_Marked.begin(), g_Marked.end(), this), g_Marked.end());
    m_LateUpdateNode.Unlink();
}

void SkinnedCloth::ResetDefaults()
{
    Super::ResetDefaults();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1;
}

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1);
}

void SkinnedCloth::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

SkinnedMeshRenderer* SkinnedCloth::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<SkinnedMeshRenderer*>(FindComponentOfClass(*gameObject, SkinnedMeshRenderer::kClassID));
}

// Without a renderer or root bone the origin is used, so a root that stays missing reads as
// standing still.
Vector3f SkinnedCloth::RootPosition() const
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    Transform* root = renderer != nullptr ? renderer->GetActualRootBone() : nullptr;
    return root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
}

void SkinnedCloth::Create()
{
    Cleanup();
    // A cloth rebuilt for another reason while queued is then skipped by RebuildMarked.
    m_MarkedForRebuild = false;
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr || renderer->GetMesh() == nullptr)
        return;
    // Restarts the motion history, so the distance to an old root position is not taken for speed
    // in the next LateUpdate.
    m_LastRootPosition = RootPosition();
    m_LastRootVelocity = Vector3f(0, 0, 0);
    // A disabled cloth does not drive its renderer: enabling hands it over.
    if (GetEnabled())
        renderer->SetSkinnedCloth(static_cast<Component*>(this));
    // SetSkinnedVertices compares this mesh with the renderer's to notice a change.
    m_Mesh = renderer->GetMesh();
    if (!SetupMeshData(false, true, 1))
        return;
    NxClothDesc desc;
    desc.wakeUpCounter = 0.39999998f;
    if (!FillCommonDescriptor(desc, false))
        return;
    desc.flags |= NX_CLF_DISABLE_COLLISION;
    if (!CreateLibraryCloth(PhysicsManager::FindClothScene(), desc))
        return;
    ApplyCoefficients();
    m_SkinnedStride = 0;
    m_SkinnedVertices = m_SkinnedNormals = m_SkinnedTangents = nullptr;
}

void SkinnedCloth::Cleanup()
{
    Super::Cleanup();
    m_SkinnedStride = 0;
    m_SkinnedVertices = m_SkinnedNormals = m_SkinnedTangents = nullptr;
    // The reference is cleared only if it points at this cloth; another cloth may be driving the
    // renderer by now.
    if (SkinnedMeshRenderer* renderer = GetRenderer())
        if (renderer->GetSkinnedCloth() == static_cast<Component*>(this))
            renderer->SetSkinnedCloth(nullptr);
}

// Scales a copy, so the stored distances survive the fade: 0.05 at a weight of 0.5 is passed as
// 0.025. At weight 0 the distance is 0, which holds the vertices to the skinned shape. LateUpdate
// calls this after each change of the weight.
void SkinnedCloth::ApplyCoefficients()
{
    m_Coefficients.resize(m_SimulatedVertexCount, ClothConstrainCoefficients());
    if (m_LibraryCloth == nullptr || m_Coefficients.empty())
        return;
    static_assert(sizeof(ClothConstrainCoefficients) == sizeof(NxClothConstrainCoefficients), "16 bytes a vertex");
    m_Blended.resize(m_Coefficients.size());
    std::memcpy(m_Blended.data(), m_Coefficients.data(), m_Coefficients.size() * sizeof(NxClothConstrainCoefficients));
    if (m_BlendWeight != 1)
        for (NxClothConstrainCoefficients& c : m_Blended)
            c.maxDistance *= m_BlendWeight;
    m_LibraryCloth->setConstrainCoefficients(m_Blended.data(), 16);
}

void SkinnedCloth::SetCoefficients(const std::vector<ClothConstrainCoefficients>& coefficients)
{
    m_Coefficients = coefficients;
    ApplyCoefficients();
}

void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (!enabled)
    {
        if (renderer != nullptr && renderer->GetSkinnedCloth() == static_cast<Component*>(this))
            renderer->SetSkinnedCloth(nullptr);
        return;
    }
    // The fade starts from the skinned pose: weight 0 keeps the particles on it, and m_FirstFrame
    // makes the next exchange place them there outright.
    m_BlendWeight = 0;
    m_BlendTarget = 1;
    m_BlendTime = 0.1f;
    m_FirstFrame = true;
    if (renderer != nullptr && m_LibraryCloth != nullptr)
        renderer->SetSkinnedCloth(static_cast<Component*>(this));
    // The root may have moved while the cloth was disabled; without this the whole distance would
    // count as one frame's motion.
    m_LastRootPosition = RootPosition();
    m_LastRootVelocity = Vector3f(0, 0, 0);
}

void SkinnedCloth::LateUpdate()
{
    TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_LibraryCloth != nullptr)
    {
        const Vector3f r = DrawRandomAcceleration();
        const Vector3f p = RootPosition();
        const float k = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        // Old minus new, so v points against the motion. A root at rest that moves from x = 0 to 1
        // in 0.5 s has k = 2 and v = -2, and c below is (0 + 2) * 2 = 4. With the default scales
        // the drag is -2 * (0.5 * 2) = -2 and the inertial push is -4, so both hold the cloth
        // back. Without a time manager k is 0 and both vanish.
        const Vector3f v = (m_LastRootPosition - p) * k;
        const Vector3f c = (m_LastRootVelocity - v) * k;
        m_LastRootPosition = p;
        m_LastRootVelocity = v;
        const Vector3f a =
            m_ExternalAcceleration + r + v * (m_WorldVelocityScale * Magnitude(v)) - c * m_WorldAccelerationScale;
        m_LibraryCloth->setExternalAcceleration(NxVec3{a.x, a.y, a.z});
    }
    if (m_BlendWeight != m_BlendTarget)
    {
        // A zero blend time jumps to the target and avoids the division below.
        if (m_BlendTime == 0)
            m_BlendWeight = m_BlendTarget;
        else
        {
            // With a blend time of 0.1 s, a frame of 0.02 s moves the weight by 0.2, so a full
            // fade takes about five frames. The clamp lands exactly on the target, which ends the
            // blending.
            const float step = delta / m_BlendTime;
            m_BlendWeight = m_BlendWeight < m_BlendTarget ? std::min(m_BlendWeight + step, m_BlendTarget)
                                                          : std::max(m_BlendWeight - step, m_BlendTarget);
        }
        ApplyCoefficients();
        // A finished fade-out disables the component, which also releases the renderer.
        if (m_BlendWeight == 0 && m_BlendTarget == 0)
            SetEnabled(false);
    }
}

void SkinnedCloth::SetSkinnedVertices(const void* vertices, const void* normals, const void* tangents, int stride)
{
    // A stride under 12 bytes cannot hold one position.
    if (m_LibraryCloth == nullptr || vertices == nullptr || stride < 12)
        return;
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || mesh != m_Mesh.Dereference() || m_VertexRemap.size() != (size_t)mesh->GetVertexCount())
    {
        // Creating a cloth here could run on a skinning job: the main thread does it after the pass.
        if (!m_MarkedForRebuild)
        {
            m_MarkedForRebuild = true;
            g_Marked.push_back(this);
        }
        m_SkinnedVertices = m_SkinnedNormals = m_SkinnedTangents = nullptr;
        return;
    }
    Transform* root = renderer->GetActualRootBone();
    const Quaternionf rotation = root != nullptr ? root->GetRotation() : Quaternionf(0, 0, 0, 1);
    // The conjugate of a unit rotation is its inverse. It is kept for WriteBackResults, so the
    // results are turned by the rotation this exchange saw.
    QuaternionToMatrix3x3(Conjugate(rotation), m_SkinnedToLocal);
    const uint32_t s = (uint32_t)stride;
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint16_t to = m_VertexRemap[i];
        // Mesh vertices with the same remap entry share one particle, and the last one read sets
        // its position.
        m_SimulatedPositions[to] = ReadVector(vertices, i, s);
        if (normals != nullptr)
            m_SimulatedNormals[to] = ReadVector(normals, i, s);
    }
    // Constraints alone would leave the particles where they were and pull them over, so the first
    // exchange after enabling moves them directly.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        m_LibraryCloth->setPositions(m_SimulatedPositions.data(), 12);
    }
    m_LibraryCloth->setConstrainPositions(m_SimulatedPositions.data(), 12);
    if (normals != nullptr)
        m_LibraryCloth->setConstrainNormals(m_SimulatedNormals.data(), 12);
    // Stored last, so the early returns above never leave fresh addresses for the write-back.
    m_SkinnedVertices = vertices;
    m_SkinnedNormals = normals;
    m_SkinnedTangents = tangents;
    m_SkinnedStride = s;
}

void SkinnedCloth::WriteBackResults()
{
    // Null means no exchange succeeded since the last write-back, so there is no buffer to fill.
    if (m_SkinnedVertices == nullptr)
        return;
    const size_t n = std::min<size_t>(m_SimulatedVertexCount, m_SimulatedPositions.size());
    // Rotates in the simulated arrays before scattering, so a particle shared by several mesh
    // vertices is turned once and not once per copy.
    for (size_t i = 0; i < n; ++i)
    {
        m_SimulatedPositions[i] = m_SkinnedToLocal.MultiplyVector3(m_SimulatedPositions[i]);
        m_SimulatedNormals[i] = m_SkinnedToLocal.MultiplyVector3(m_SimulatedNormals[i]);
    }
    for (size_t i = 0; i < m_VertexRemap.size(); ++i)
    {
        const uint16_t from = m_VertexRemap[i];
        WriteVector(m_SkinnedVertices, i, m_SkinnedStride, m_SimulatedPositions[from]);
        if (m_SkinnedNormals != nullptr)
            WriteVector(m_SkinnedNormals, i, m_SkinnedStride, m_SimulatedNormals[from]);
        // Tangents are not simulated: the skinned ones are turned in place. Three floats are
        // rewritten, and what follows them in the vertex stays as skinning left it.
        if (m_SkinnedTangents != nullptr)
            WriteVector(m_SkinnedTangents, i, m_SkinnedStride,
                        m_SkinnedToLocal.MultiplyVector3(ReadVector(m_SkinnedTangents, i, m_SkinnedStride)));
    }
    // The addresses hold for this frame only: a frame whose skinning pass hands over no vertices
    // (the renderer not visible, say) must not write into a buffer the renderer may have replaced.
    m_SkinnedVertices = m_SkinnedNormals = m_SkinnedTangents = nullptr;
}

void SkinnedCloth::RebuildMarked()
{
    std::vector<SkinnedCloth*> marked;
    // Empties the shared list before any rebuild, so a cloth marked from here on is queued for the
    // next call and does not disturb this loop.
    marked.swap(g_Marked);
    for (SkinnedCloth* cloth : marked)
        if (cloth->m_MarkedForRebuild)
            cloth->Create();
}

QUARN_IMPLEMENT_SERIALIZE(SkinnedCloth)
// The shared random generator's reseeding is hooked in by InteractiveCloth's class callbacks.
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(SkinnedCloth, "SkinnedCloth", Cloth::kClassID, nullptr, nullptr, nullptr);
}  // namespace Quarn
