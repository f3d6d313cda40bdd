#pragma once

#include <vector>

#include "core/PPtr.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Rect.h"

class Camera;
class RenderTexture;
struct TreeDatabase;
struct TreePrototypeData;

// The pictures of far trees: one render texture holding a snapshot of every tree prototype, each
// in its own cell, seen from the current camera's angles through a hidden orthographic camera. The
// cells are re-rendered when the camera turns by a tenth of a degree or more, or after the device
// lost the texture. Without render-texture support, or with no prototypes (a texture 0 wide
// cannot be made), the imposter is unavailable and has neither camera nor texture. Main thread.
class TreeImposter
{
public:
    static constexpr int kCellHeight = 256;
    static constexpr int kMaximumWidth = 2048;

    explicit TreeImposter(const TreeDatabase& database);
    ~TreeImposter();
    TreeImposter(const TreeImposter&) = delete;
    TreeImposter& operator=(const TreeImposter&) = delete;

    // Re-renders the cells for the camera when its angles moved far enough (or never rendered).
    void UpdateImposters(Camera& camera);
    // a = 1 - cos(pitch); b the squash factor from the pitch (at least 0.1).
    void GetAngleFactors(float& a, float& b) const { ComputeAngleFactors(m_AngleX, a, b); }

    bool IsAvailable() const { return m_Available; }
    RenderTexture* GetTexture() const;
    const std::vector<Rectf>& GetCellRects() const { return m_Rects; }
    const Matrix4x4f& GetCameraMatrix() const { return m_CameraMatrix; }
    // How many times the cells were rendered (for tests and statistics).
    int GetRenderCount() const { return m_RenderCount; }

    // The texture width for the prototypes and one cell per prototype (0..1 units).
    static int ComputeLayout(const std::vector<TreePrototypeData>& prototypes, std::vector<Rectf>& outRects);
    static void ComputeAngleFactors(float angleX, float& a, float& b);
    // Whether two angles (radians) differ by 0.1 degree or more, wrapped into -π .. π.
    static bool AngleMoved(float from, float to);

private:
    void RenderCells(Camera& camera);
    void RenderPrototype(Camera& imposterCamera, const Rectf& rect, const TreePrototypeData& prototype);

    const TreeDatabase& m_Database;
    std::vector<Rectf> m_Rects;
    PPtr<Camera> m_Camera;
    PPtr<RenderTexture> m_Texture;
    bool m_Available = false;
    float m_AngleX;
    float m_AngleY;
    Matrix4x4f m_CameraMatrix;
    int m_RenderCount = 0;
};
