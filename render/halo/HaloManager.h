#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/Vector3.h"
#include "render/camera/CameraManager.h"

// One light's glow: a camera-facing square of half-width `size` around `position`.
struct Halo
{
    Vector3f position = Vector3f(0, 0, 0);
    uint8_t colour[4] = {0, 0, 0, 255};  // r, g, b, a
    float size = 1.0f;
    int handle = 0;
    int layers = 1;
};

// Every vertex the halos write: camera-space position, colour, uv (24 bytes).
struct HaloVertex
{
    float x, y, z;
    uint8_t colour[4];
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "halo vertices are 24 bytes");

// The level's light halos (class 127, level manager slot 19): the lights keep one record each up
// to date; as a renderable at queue 3000 it draws every halo the rendering camera sees in one
// draw with "Hidden/Internal-Halo" (additive, its "_HaloFalloff" texture times the vertex colour).
class HaloManager : public LevelGameManager, public Renderable
{
public:
    static constexpr int kClassID = kHaloManagerClassID;
    // 3,120 x 21 vertices stay below 65,536.
    static constexpr int kMaxHalos = 3120;
    static constexpr int kVerticesPerHalo = 21;
    static constexpr int kRenderQueue = 3000;

    HaloManager(MemoryLabel label, ObjectCreationMode mode);
    ~HaloManager() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_SERIALIZE(HaloManager)

    // 1 for an empty list, else the last record's handle + 1.
    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, const uint8_t colour[4], float size, int layers);
    void DeleteHalo(int handle);
    const dynamic_array<Halo>& GetHalos() const { return m_Halos; }

    void RenderRenderable(const CullResults& cullResults) override;

private:
    dynamic_array<Halo> m_Halos;
    bool m_Registered = false;
};

// Writes the halos' vertices in camera space for a camera with that world-to-camera matrix and
// culling mask; returns the number of halos written (21 vertices each, at most `maxHalos`).
int WriteHaloVertices(const Halo* halos, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                      HaloVertex* out, int maxHalos);

// The level's manager (slot 19), or null.
HaloManager* GetHaloManager();
