/*
 * Keeps a physics library cloth in step with the values stored in this component. Create builds
 * the cloth from the mesh, the fields and the attached colliders; the setters bring a value into
 * range, store it, and then pass it to a live cloth or rebuild the cloth through Create. The
 * fields are therefore kept while no cloth exists and feed the next creation. A changed value also
 * raises m_NeedsWake. Tear detection and pressure are tied together by m_Torn, which stays set
 * until the next Create gets past its mesh check.
 */
#include "physics/cloth/InteractiveCloth.h"

#include <algorithm>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "foundation/Log.h"
#include "physics/PhysicsManager.h"
#include "physics/cloth/detail/ClothSetterHelpers.h"

namespace Quarn
{
using cloth_detail::AbovePositive;
using cloth_detail::AtLeastZero;
using cloth_detail::SetFlag;
using cloth_detail::ClampUnit;

InteractiveCloth::InteractiveCloth(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Friction(0.5f), m_Density(1), m_Pressure(0), m_CollisionResponse(0), m_TearFactor(0),
      m_AttachmentTearFactor(0.5f), m_AttachmentResponse(0.2f)
{
}

InteractiveCloth::~InteractiveCloth()
{
    Cleanup();
}

// Repeats the constructor's values, so the two lists must be changed together. The fields are
// assigned directly, which leaves a live cloth as it is.
void InteractiveCloth::ResetDefaults()
{
    Super::ResetDefaults();
    m_Friction = 0.5f;
    m_Density = 1;
    m_Pressure = 0;
    m_CollisionResponse = 0;
    m_TearFactor = 0;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
}

void InteractiveCloth::Create()
{
    // The old cloth goes first, so an early return below leaves no cloth instead of an outdated
    // one.
    Cleanup();
    // Recorded even when the mesh is null, so OnAfterLoad compares against the mesh last tried.
    m_CreatedMesh = m_Mesh;
    if (m_Mesh.Dereference() == nullptr)
        return;
    m_Torn = false;
    const bool tearable = m_TearFactor > 0;
    if (!SetupMeshData(true, false, tearable ? 2 : 1))
        return;
    NxScene* scene = PhysicsManager::GetScene();
    if (scene == nullptr)
        return;
    NxClothDesc desc;
    desc.wakeUpCounter = 0.39999998f;
    if (!FillCommonDescriptor(desc, true))
        return;
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // The stored factor counts from 0 and the library's from 1: a stored 0.5 is passed as 1.5. A
    // stored 0 means not tearable and leaves the descriptor's own value.
    if (tearable)
        desc.tearFactor = m_TearFactor + 1;
    // As SetCollisionResponse passes it: the library takes at most 1 (a loaded 5 made no cloth).
    desc.collisionResponseCoefficient = std::min(m_CollisionResponse, 1.0f);
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    if (m_Pressure > 0)
        desc.flags |= NX_CLF_PRESSURE;
    if (m_CollisionResponse > 0)
        desc.flags |= NX_CLF_COLLISION_TWOWAY;
    if (tearable)
        desc.flags |= NX_CLF_TEARABLE;
    if (!CreateLibraryCloth(scene, desc))
        return;
    // Attaching needs the live cloth, so it comes last. Entries whose collider is gone or yields
    // no shape are skipped and the others still attach.
    for (const ClothAttachment& attachment : m_AttachedColliders)
    {
        Collider* collider = attachment.m_Collider.Dereference();
        NxShape* shape = collider != nullptr ? collider->CreateIfNeeded() : nullptr;
        if (shape == nullptr)
            continue;
        NxU32 flags = attachment.m_TwoWayInteraction ? NX_CLOTH_ATTACHMENT_TWOWAY : 0;
        if (attachment.m_Tearable)
            flags |= NX_CLOTH_ATTACHMENT_TEARABLE;
        m_LibraryCloth->attachToShape(shape, flags);
        m_NeedsWake = true;
    }
}

// Tearing splits vertices, so a report larger than the simulated count, say 103 against 100, means
// the cloth tore. Pressure is switched off then, and SetPressure does not switch it on again while
// m_Torn is set.
void InteractiveCloth::CheckTorn()
{
    if (m_ReportedVertexCount > m_SimulatedVertexCount)
    {
        m_Torn = true;
        if (m_LibraryCloth != nullptr)
            SetFlag(*m_LibraryCloth, NX_CLF_PRESSURE, false);
    }
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    if (m_LibraryCloth != nullptr)
        CheckTorn();
}

void InteractiveCloth::UpdateMeshData()
{
    // Checked ahead of the base update, so the counts are compared as they stood before it.
    CheckTorn();
    Super::UpdateMeshData();
}

// Adds two flags and leaves the others alone. Resume removes the same two, so pressure or two-way
// collision changed during the pause is kept.
void InteractiveCloth::Pause()
{
    Super::Pause();
    if (m_LibraryCloth != nullptr)
        m_LibraryCloth->setFlags(m_LibraryCloth->getFlags() | NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION);
}

void InteractiveCloth::Resume()
{
    Super::Resume();
    if (m_LibraryCloth != nullptr)
        m_LibraryCloth->setFlags(m_LibraryCloth->getFlags() & ~(NxU32)(NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION));
}

void InteractiveCloth::OnAfterLoad(AwakeFromLoadMode mode)
{
    if (m_LibraryCloth != nullptr && m_Mesh != m_CreatedMesh)
        Create();
    // Out-of-range loaded values are replaced before the cloth is first made from them.
    SetFriction(m_Friction);
    SetPressure(m_Pressure);
    SetCollisionResponse(m_CollisionResponse);
    SetAttachmentTearFactor(m_AttachmentTearFactor);
    SetAttachmentResponse(m_AttachmentResponse);
    // These last two setters may call Create, so they follow the five that merely pass values on;
    // a rebuild then reads those five already in range. Handing a field to its own setter raises
    // m_NeedsWake only if the range check altered it.
    SetTearFactor(m_TearFactor);
    SetDensity(m_Density);
    Super::OnAfterLoad(mode);
}

// ---- Setters ----------------------------------------------------------------------------------------

void InteractiveCloth::SetFriction(float value)
{
    value = ClampUnit(value, *this);
    if (value != m_Friction)
        m_NeedsWake = true;
    m_Friction = value;
    if (m_LibraryCloth != nullptr)
        m_LibraryCloth->setFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
    value = AbovePositive(value, *this);
    if (value != m_Density)
        m_NeedsWake = true;
    m_Density = value;
    // Density reaches the library through the descriptor, hence the rebuild. The comparison is
    // with the live cloth rather than the old field, because after a load the field already holds
    // the new value.
    if (m_LibraryCloth != nullptr && m_LibraryCloth->getDensity() != value)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    value = AtLeastZero(value, *this);
    if (value != m_Pressure)
        m_NeedsWake = true;
    m_Pressure = value;
    if (m_LibraryCloth == nullptr)
        return;
    // The pressure is set before its flag goes on. A torn cloth keeps the value in the field for
    // its next creation.
    if (value > 0 && !m_Torn)
    {
        m_LibraryCloth->setPressure(value);
        SetFlag(*m_LibraryCloth, NX_CLF_PRESSURE, true);
    }
    else
        SetFlag(*m_LibraryCloth, NX_CLF_PRESSURE, false);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    value = AtLeastZero(value, *this);
    if (value != m_CollisionResponse)
        m_NeedsWake = true;
    m_CollisionResponse = value;
    if (m_LibraryCloth == nullptr)
        return;
    // The field keeps the full value and the library gets at most 1: a 5 is stored as 5 and passed
    // as 1. At 0, clearing the flag below is enough.
    if (value > 0)
        m_LibraryCloth->setCollisionResponseCoefficient(std::min(value, 1.0f));
    SetFlag(*m_LibraryCloth, NX_CLF_COLLISION_TWOWAY, value > 0);
}

void InteractiveCloth::SetTearFactor(float value)
{
    value = AtLeastZero(value, *this);
    if (value != m_TearFactor)
        m_NeedsWake = true;
    m_TearFactor = value;
    if (m_LibraryCloth == nullptr)
        return;
    const bool tearable = (m_LibraryCloth->getFlags() & NX_CLF_TEARABLE) != 0;
    // Crossing zero rebuilds, because Create sets up the mesh data differently for a tearable
    // cloth. Going from 0 to 0.5 rebuilds; going from 0.5 to 0.8 passes 1.8 to the live cloth.
    if ((value > 0) != tearable)
        Create();
    else if (value > 0)
        m_LibraryCloth->setTearFactor(value + 1);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = AtLeastZero(value, *this);
    if (value != m_AttachmentTearFactor)
        m_NeedsWake = true;
    m_AttachmentTearFactor = value;
    if (m_LibraryCloth != nullptr && value > 0)
        m_LibraryCloth->setAttachmentTearFactor(value + 1);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = ClampUnit(value, *this);
    if (value != m_AttachmentResponse)
        m_NeedsWake = true;
    m_AttachmentResponse = value;
    if (m_LibraryCloth != nullptr)
        m_LibraryCloth->setAttachmentResponseCoefficient(value);
}

// SkinnedCloth registers no callbacks of its own and relies on this call for the setup it shares.
void InteractiveCloth::InitializeClass()
{
    Cloth::InitializeClass();
}

void InteractiveCloth::CleanupClass()
{
    Cloth::CleanupClass();
}

QUARN_IMPLEMENT_SERIALIZE(InteractiveCloth)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(InteractiveCloth, "InteractiveCloth", Cloth::kClassID, &InteractiveCloth::InitializeClass,
                                    nullptr, &InteractiveCloth::CleanupClass);
}  // namespace Quarn
