#pragma once

#include "core/Behaviour.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/Vector3.h"
#include "navigation/carving/NavMeshCarving.h"

class Transform;

// Marks a game object agents keep away from (class 208): a moving cylinder of the crowd, or, with
// m_Carve, a carver whose box the carving registry cuts out of the tiles it overlaps. Enabling it
// and changing m_Carve put it in one of the two roles; when a new mesh is installed every
// obstacle outside the crowd joins it, carvers included.
class NavMeshObstacle : public Quarn::Behaviour, public NavMeshCarver
{
public:
    static constexpr int kClassID = 208;
    typedef Quarn::Behaviour Super;

    enum
    {
        kMoved = 1,
        kForceCarve = 2,
    };

    NavMeshObstacle(MemoryLabel label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void Reset() override;
    uint32_t GetSupportedMessageMask() override { return 32; }
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(NavMeshObstacle)

    static void InitializeClass();

    void SetRadius(float value);
    void SetHeight(float value);
    // Stores the flag and switches the role (UpdateCarveMode).
    void SetCarve(bool carve);
    void SetMoveThreshold(float value) { m_MoveThreshold = value < 0.0f ? 0.0f : value; }

    // While playing and with an installed mesh: a crowd obstacle at the object's position.
    void AddToCrowd();
    void RemoveFromCrowd();
    // With the manager's carving registry: a carver when m_Carve (leaving the crowd), else a crowd
    // obstacle (no longer a carver); both mark the obstacle for carving.
    void UpdateCarveMode();
    void OnTransformChanged(int changes);
    void OnVelocityChanged(const Vector3f& velocity);

    bool NeedsCarve() const override;
    void GetCarveShape(CarveShape& shape) override;
    int GetCarverSlot() const override { return m_CarverSlot; }
    void SetCarverSlot(int slot) override { m_CarverSlot = slot; }

    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    int GetCrowdSlot() const { return m_CrowdSlot; }
    int GetChangeFlags() const { return m_ChangeFlags; }
    void AddChangeFlags(int flags) { m_ChangeFlags |= flags; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetMoveThreshold() const { return m_MoveThreshold; }
    bool GetCarve() const { return m_Carve; }
    // The crowd's cylinder: radius and height scaled by the object's lossy scale.
    void GetCrowdShape(float& radius, float& height);

private:
    Transform* GetTransformPtr() const;
    void WriteCrowdPosition();
    void WriteCrowdShape();

    float m_Radius;
    float m_Height;
    float m_MoveThreshold;
    bool m_Carve;

    int m_ManagerIndex;
    int m_CrowdSlot;
    Vector3f m_Velocity;
    Vector3f m_LastCarvePosition;
    int m_ChangeFlags;
    int m_CarverSlot;
};

template <class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
        transfer.Transfer(m_Carve, "m_Carve");
    }
}
