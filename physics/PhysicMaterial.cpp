/*
 * Mirrors the fields of a surface into one material of the main physics scene. OnAfterLoad makes
 * that library material the first time and refreshes it later, so it is also how changed fields
 * reach the library. One material can be the manager's default, and its values are then copied
 * into the scene's material 0 as well.
 */
#include "physics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>

#include "core/EngineClasses.h"
#include "core/serialize/ConversionRegistry.h"
#include "physics/PhysicsManager.h"

PhysicMaterial::PhysicMaterial(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), frictionDirection2(0, 0, 0) {}

PhysicMaterial::~PhysicMaterial()
{
    MainThreadCleanup();
}

bool PhysicMaterial::MainThreadCleanup()
{
    // The scene pointer is null once physics has shut down, and then the material is only dropped.
    if (m_LibraryMaterial != nullptr && PhysicsManager::GetScene() != nullptr)
        PhysicsManager::GetScene()->releaseMaterial(*m_LibraryMaterial);
    m_LibraryMaterial = nullptr;
    m_MaterialIndex = -1;
    return true;
}

void PhysicMaterial::ForgetLibraryMaterial()
{
    m_LibraryMaterial = nullptr;
    m_MaterialIndex = -1;
}

void PhysicMaterial::ResetDefaults()
{
    Super::ResetDefaults();
    dynamicFriction = 0.4f;
    staticFriction = 0.4f;
    bounciness = 0;
    frictionCombine = 0;
    bounceCombine = 0;
    frictionDirection2 = Vector3f(0, 0, 0);
    dynamicFriction2 = 0;
    staticFriction2 = 0;
}

NxMaterialDesc PhysicMaterial::MakeDesc() const
{
    NxMaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    // The library receives bounciness only within [0, 1]: 1.5 becomes 1 and -0.2 becomes 0, while
    // the field keeps its own value.
    desc.restitution = std::min(1.0f, std::max(0.0f, bounciness));
    desc.dynamicFrictionV = dynamicFriction2;
    desc.staticFrictionV = staticFriction2;
    desc.dirOfAnisotropy = NxVec3{1, 0, 0};
    desc.flags = 0;
    desc.frictionCombineMode = frictionCombine;
    desc.restitutionCombineMode = bounceCombine;
    return desc;
}

void PhysicMaterial::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    NxScene* scene = PhysicsManager::GetScene();
    if (scene == nullptr)
        return;
    const NxMaterialDesc desc = MakeDesc();
    if (m_LibraryMaterial == nullptr)
    {
        m_LibraryMaterial = scene->createMaterial(desc);
        if (m_LibraryMaterial == nullptr)
            return;
        // The index is read once, when the material is made; a refresh through loadFromDesc keeps
        // the same material and so the same index for the colliders that use it.
        m_MaterialIndex = m_LibraryMaterial->getMaterialIndex();
    }
    else
        m_LibraryMaterial->loadFromDesc(desc);
    // MakeDesc leaves the anisotropy flag off, so each load decides it again from the length of
    // the direction. A direction of (0, 3, 4) has length 5 and is stored as (0, 0.6, 0.8).
    const float d = std::sqrt(frictionDirection2.x * frictionDirection2.x + frictionDirection2.y * frictionDirection2.y +
                              frictionDirection2.z * frictionDirection2.z);
    // Below 0.1 the direction counts as none; this also keeps the division in the other branch
    // away from zero.
    if (d < 0.1f)
    {
        m_LibraryMaterial->setDirOfAnisotropy(NxVec3{0, 0, 0});
        m_LibraryMaterial->setFlags(m_LibraryMaterial->getFlags() & ~1u);
    }
    else
    {
        m_LibraryMaterial->setDirOfAnisotropy(NxVec3{frictionDirection2.x / d, frictionDirection2.y / d, frictionDirection2.z / d});
        m_LibraryMaterial->setFlags(m_LibraryMaterial->getFlags() | 1u);
    }
    // Material 0 holds a copy, so a change to the default material has to be copied over again.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetDefaultMaterialCache() == this)
        CopyToDefaultMaterial();
}

void PhysicMaterial::CopyToDefaultMaterial()
{
    NxScene* scene = PhysicsManager::GetScene();
    if (scene == nullptr || m_LibraryMaterial == nullptr)
        return;
    NxMaterialDesc desc;
    m_LibraryMaterial->saveToDesc(desc);
    if (NxMaterial* defaults = scene->getMaterialFromIndex(0))
        defaults->loadFromDesc(desc);
}

void PhysicMaterial::InitializeClass()
{
    // Data saved under the older spelling still fills bounciness.
    RegisterFieldNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

QUARN_IMPLEMENT_SERIALIZE(PhysicMaterial)
QUARN_IMPLEMENT_ENGINE_CLASS(PhysicMaterial, &PhysicMaterial::InitializeClass, nullptr, nullptr);
