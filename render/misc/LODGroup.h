#pragma once

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/Vector3.h"
#include "render/misc/LODGroupManager.h"

class Renderer;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    dynamic_array<LODRenderer> renderers{kMemDynamicArray};

    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Groups renderers into up to eight levels of detail (class 205). An enabled group on an active game
// object owns one LOD group manager row and claims the renderers its levels list (a renderer
// listed by a second group stays with its first); a disabled group registers with row 0, so its
// renderers are drawn by no camera. Main thread.
class LODGroup : public Quarn::Component
{
public:
    QUARN_CLASS_PREAMBLE(LODGroup, Quarn::Component)

    LODGroup(MemoryLabel label, ObjectCreationMode mode);
    ~LODGroup() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void Reset() override;
    void Deactivate(int deactivateOperation) override;
    QUARN_DECLARE_SERIALIZE(LODGroup)

    static void InitializeClass();
    static void CleanupClass();

    void RegisterWithManager();
    void UnregisterFromManager();
    void SyncWithManager();
    float GetWorldSpaceScale();
    void GetLODGroupIndexAndMask(const Renderer* renderer, int& outIndex, int& outMask) const;
    void RemoveFromCachedRenderers(Renderer* renderer);
    void SetLODGroupIndex(int index);
    void OnTransformChanged(int changeFlags);

    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    int GetLODCount() const { return (int)m_LODs.size(); }
    const LOD& GetLOD(int i) const { return m_LODs[i]; }
    dynamic_array<LOD>& GetLODs() { return m_LODs; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& p) { m_LocalReferencePoint = p; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float h) { m_ScreenRelativeTransitionHeight = h; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabledInternal(bool enabled) { m_Enabled = enabled; }
    int GetCachedRendererCount() const { return (int)m_CachedRenderers.size(); }

private:
    void RegisterCachedRenderers();
    void ClearCachedRenderers();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    float m_ScreenRelativeTransitionHeight;
    dynamic_array<LOD> m_LODs;
    bool m_Enabled;
    int m_LODGroupIndex;
    dynamic_array<Renderer*> m_CachedRenderers;
};
