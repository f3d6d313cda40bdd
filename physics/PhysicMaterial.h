#pragma once

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/Vector3.h"
#include "platform/physics/PhysicsLibrary.h"

// A surface of colliders (class 134): frictions, bounciness, their combine modes and an optional
// anisotropic friction. It owns one material of the main scene, made when it is loaded; colliders
// refer to it by that material's index (-1 until made). Without a physics library it makes none.
// Main thread only.
class PhysicMaterial : public NamedObject
{
public:
    QUARN_CLASS_PREAMBLE(PhysicMaterial, NamedObject)

    PhysicMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    bool MainThreadCleanup() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(PhysicMaterial)

    static void InitializeClass();

    int GetMaterialIndex() const { return m_MaterialIndex; }
    NxMaterial* GetLibraryMaterial() const { return m_LibraryMaterial; }
    // The description made from the fields (restitution clamped to [0, 1]).
    NxMaterialDesc MakeDesc() const;
    // Copies the library material's description into the scene's material 0.
    void CopyToDefaultMaterial();
    // Drops the library material without releasing it (the scene it lived in is being rebuilt).
    void ForgetLibraryMaterial();

    float dynamicFriction = 0.4f;
    float staticFriction = 0.4f;
    float bounciness = 0;
    int frictionCombine = 0;
    int bounceCombine = 0;
    Vector3f frictionDirection2;
    float dynamicFriction2 = 0;
    float staticFriction2 = 0;

private:
    int m_MaterialIndex = -1;
    NxMaterial* m_LibraryMaterial = nullptr;
};

template <class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(dynamicFriction, "dynamicFriction", kMetaFlagSimpleEditor);
    transfer.Transfer(staticFriction, "staticFriction", kMetaFlagSimpleEditor);
    transfer.Transfer(bounciness, "bounciness", kMetaFlagSimpleEditor);
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
    transfer.Transfer(frictionDirection2, "frictionDirection2");
    transfer.Transfer(dynamicFriction2, "dynamicFriction2");
    transfer.Transfer(staticFriction2, "staticFriction2");
}
