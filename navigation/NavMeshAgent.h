#pragma once

#include "core/Behaviour.h"
#include "core/ClassIDs.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/Vector3.h"
#include "navigation/crowd/CrowdTypes.h"

class Transform;

// Puts its game object into the crowd (class 195). While enabled and a navigation mesh is
// installed it owns one crowd member whose parameters come from these fields and the object's
// scale; each frame the navigation manager lets the crowd move the member and then this copies
// the member's position and heading into the Transform. A destination becomes a move order.
class NavMeshAgent : public Quarn::Behaviour
{
public:
    static constexpr int kClassID = 195;
    typedef Quarn::Behaviour Super;

    enum
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kArrived = 4,
        kStopRequest = 8,
        kRotationHold = 16,
        kDestinationPending = 32,
    };

    NavMeshAgent(MemoryLabel label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(NavMeshAgent)

    static void InitializeClass();

    bool SetDestination(const Vector3f& point);
    float GetRemainingDistance();
    void SetBaseOffset(float value);
    void SetUpdatePosition(bool on);
    void SetUpdateRotation(bool on);
    // The scripts' stop request (optionally holding the rotation) and its release.
    void Stop(bool holdRotation);
    void Resume();
    void UpdateParams();
    void AddToCrowd();
    void RemoveFromCrowd();
    void OnMeshChanged();
    void BeforeTransformSync();
    void SyncTransform(float dt);
    void OnTransformChanged(int changes);

    int GetMemberSlot() const { return m_MemberSlot; }
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    uint8_t GetFlags() const { return m_Flags; }
    dtPolyReference GetTargetPoly() const { return m_TargetPoly; }
    float GetHeading() const { return m_Heading; }
    void SetHeading(float heading) { m_Heading = heading; }
    dtMemberParams MakeMemberParams();

    float m_Radius;
    float m_Speed;
    float m_Acceleration;
    int avoidancePriority;
    float m_AngularSpeed;
    float m_StoppingDistance;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    float m_Height;
    float m_BaseOffset;
    uint32_t m_WalkableMask;
    int m_ObstacleAvoidanceType;

private:
    Transform* GetTransformPtr() const;
    Vector3f FootPoint();

    int m_MemberSlot;
    int m_ManagerIndex;
    dtPolyReference m_TargetPoly;
    Vector3f m_RequestedDestination;
    Vector3f m_SteeringTarget;
    float m_Heading;
    uint8_t m_Flags;
};

template <class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Acceleration, "m_Acceleration");
        transfer.Transfer(avoidancePriority, "avoidancePriority");
        transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
        transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
        transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
        transfer.Transfer(m_AutoBraking, "m_AutoBraking");
        transfer.Transfer(m_AutoRepath, "m_AutoRepath");
        transfer.Align();
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_BaseOffset, "m_BaseOffset");
        transfer.Transfer(m_WalkableMask, "m_WalkableMask");
        transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
    }
}
