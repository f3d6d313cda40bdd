/*
 * Renders a picture of each tree prototype, side by side in one texture, as seen from the current
 * view angle. The constructor fixes the cell layout and creates the texture and a disabled camera;
 * UpdateImposters then redraws the cells when the view has turned or the texture has lost its
 * contents. The stored angles, the camera matrix and the picture belong together and change in the
 * same step, since the billboards are oriented by that matrix. The database is held by reference
 * and has to outlive the object.
 */
#include "terrain/TreeImposter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Quaternion.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "textures/RenderTexture.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/CullResults.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshRenderer.h"
#include "terrain/TerrainData.h"

namespace
{
constexpr float kImposterTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kRadToDeg = 57.295776f;
const ColorRGBAf kBackground(0.2f, 0.2f, 0.2f, 0.0f);

// The cell share of a prototype: its aspect at most 1 (a flat mesh counts as 1).
float CellAspect(const TreePrototypeData& prototype)
{
    return prototype.billboardAspect < 1.0f ? prototype.billboardAspect : 1.0f;
}

// Draws even though the camera is disabled, into its target, without script messages.
constexpr int kRenderNowFlags = 1 | 2 | 32;
}  // namespace

// Sums the cell widths plus one pixel each and rounds to the nearest power of two, capped at
// kMaximumWidth. A sum of 300 lies between 256 and 512; 44 is less than 212, so it gives 256. A
// sum of 400 gives 512, and so does the tie at 384. Returns 0 for an empty list, which the caller
// must not use as a texture width.
int TreeImposter::ComputeLayout(const std::vector<TreePrototypeData>& prototypes, std::vector<Rectf>& outRects)
{
    outRects.assign(prototypes.size(), Rectf());
    float s = 0.0f;
    for (const TreePrototypeData& prototype : prototypes)
        s += (float)kCellHeight * CellAspect(prototype) + 1.0f;
    const int u = (int)(s + 0.5f);
    if (u <= 0)
        return 0;
    int v = 1;
    while (v < u && v < (1 << 30))
        v <<= 1;
    int width = (u - v / 2 < v - u) ? v / 2 : v;
    width = std::min(width, kMaximumWidth);
    // One texel in texture coordinates. Each cell is inset by it on both sides, so filtering at a
    // cell's edge doesn't pick up the neighbouring tree.
    const float e = 1.0f / (float)width;
    float total = 0.0f;
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const float share = (float)kCellHeight * CellAspect(prototypes[i]) / s;
        outRects[i] = Rectf(e + total, 0.0f, share - 2.0f * e, 1.0f);
        total += share;
    }
    return width;
}

// Turns the pitch into two factors that grow as the view tilts up or down. Angles above 90 degrees
// wrap, so 350 becomes -10. A level view gives a = 0 and b = 0.1. From 40 to 90 degrees b follows
// a smooth step: at 65, t is 0.5 and b is 0.75 - 0.25 = 0.5. The lower limit of 0.1 also holds at
// the start of that ramp.
void TreeImposter::ComputeAngleFactors(float angleX, float& a, float& b)
{
    float p = angleX * (180.0f / kPi);
    if (p > 90.0f)
        p -= 360.0f;
    a = 1.0f - std::cos(p * (kPi / 180.0f));
    const float absolute = std::fabs(p);
    b = 0.0f;
    if (absolute >= 40.0f)
    {
        const float t = std::min((absolute - 40.0f) / 50.0f, 1.0f);
        b = 3.0f * t * t - 2.0f * t * t * t;
    }
    b = std::max(b, 0.1f);
}

// Compares along the shorter way round the circle, with a threshold of a tenth of a degree. From
// 6.2830 to 0.0005 the raw difference is -6.2825, which wraps to about 0.0007 and counts as
// unmoved. The infinite starting angles count as moved, which forces the first render.
bool TreeImposter::AngleMoved(float from, float to)
{
    if (!std::isfinite(from))
        return true;
    float d = to - from;
    d -= std::floor(d / kImposterTwoPi) * kImposterTwoPi;
    if (d > kPi)
        d -= kImposterTwoPi;
    // Written as a negated less-than so that a NaN difference also counts as moved.
    return !(std::fabs(d) < 0.0017453292f);
}

// m_Available becomes true only at the very end. After an earlier return the texture and camera
// references are null, so UpdateImposters does nothing and the billboard properties aren't set.
TreeImposter::TreeImposter(const TreeDatabase& database)
    : m_Database(database), m_AngleX(std::numeric_limits<float>::infinity()),
      m_AngleY(std::numeric_limits<float>::infinity())
{
    m_CameraMatrix.SetIdentity();
    if (!RenderTexture::IsEnabled())
        return;
    const int width = ComputeLayout(database.GetPrototypeData(), m_Rects);
    // No prototypes: a texture 0 wide cannot be made; the trees draw as without render textures.
    if (width <= 0)
        return;
    auto* texture = static_cast<RenderTexture*>(
        CreateObjectOfClass(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return;
    texture->ResetDefaults();
    texture->SetHideFlags(4);
    texture->ChangeWidth(width);
    texture->ChangeHeight(kCellHeight);
    texture->ChangeColorFormat(0);
    texture->ChangeDepthFormat(1);
    texture->SetName("Tree Imposter Texture");
    texture->ChangeMipChain(true);
    texture->SetLodBias(-1.0f);
    texture->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_Texture = PPtr<RenderTexture>(texture);

    Quarn::GameObject* holder = CreateGameObjectWithComponentsAndFlags("Imposter Camera", true, 13, {"Transform", "Camera"});
    auto* camera = holder != nullptr ? static_cast<Camera*>(Quarn::FindComponentOfClass(*holder, Camera::kClassID)) : nullptr;
    if (camera == nullptr)
    {
        // Texture and camera are useful only as a pair, so a failed camera takes the finished
        // texture with it.
        if (holder != nullptr)
            DestroyObjectImmediate(holder);
        DestroyObjectImmediate(texture);
        m_Texture = PPtr<RenderTexture>();
        return;
    }
    camera->SetTargetTexture(texture);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(kBackground);
    camera->SetOrthographic(true);
    // With an empty mask the camera finds no scene objects; it only clears and sets up the view,
    // and the tree meshes are drawn by hand in RenderPrototype.
    camera->SetCullingMask(0);
    camera->SetEnabled(false);
    m_Camera = PPtr<Camera>(camera);
    m_Available = true;
}

// Destroying the holder removes the camera along with its game object. It goes before the texture,
// which is the camera's render target.
TreeImposter::~TreeImposter()
{
    if (Camera* camera = m_Camera.Dereference())
        if (Quarn::GameObject* holder = camera->GetGameObjectPtr())
            DestroyObjectImmediate(holder);
    if (RenderTexture* texture = m_Texture.Dereference())
        DestroyObjectImmediate(texture);
}

RenderTexture* TreeImposter::GetTexture() const
{
    return m_Texture.Dereference();
}

// Only pitch and yaw are compared and copied; roll is set to zero, so rolling the camera causes no
// redraw.
void TreeImposter::UpdateImposters(Camera& camera)
{
    Camera* imposterCamera = m_Camera.Dereference();
    RenderTexture* texture = m_Texture.Dereference();
    if (imposterCamera == nullptr || texture == nullptr)
        return;
    Transform* transform = camera.GetGameObject().QueryTransform();
    if (transform == nullptr)
        return;
    const Vector3f euler = QuaternionToEuler(transform->GetRotation());
    if (texture->IsCreated() && !AngleMoved(m_AngleX, euler.x) && !AngleMoved(m_AngleY, euler.y))
        return;
    m_AngleX = euler.x;
    m_AngleY = euler.y;
    Transform* imposterTransform = imposterCamera->GetGameObject().QueryTransform();
    imposterTransform->SetLocalEulerAngles(Vector3f(euler.x * kRadToDeg, euler.y * kRadToDeg, 0.0f));
    // Read after the rotation is set. RenderPrototype later moves the camera but doesn't turn it,
    // so the axes stored here hold for all cells.
    m_CameraMatrix = imposterCamera->GetCameraToWorldMatrix();
    RenderCells(*imposterCamera);
}

void TreeImposter::RenderCells(Camera& imposterCamera)
{
    ++m_RenderCount;
    CameraManager* cameras = GetCameraManagerPtr();
    // Remembered here and put back after the last cell, so the caller's rendering goes on with the
    // same current camera.
    Camera* current = cameras != nullptr ? cameras->GetCurrentCameraPtr() : nullptr;
    imposterCamera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    imposterCamera.SetClearFlags(2);
    {
        // Runs once over the full viewport, before the cells narrow it and change the clear flags.
        CullResults results;
        imposterCamera.CullWithReplacement(nullptr, 0, false, results);
        imposterCamera.Render(results, kRenderNowFlags);
    }
    const std::vector<TreePrototypeData>& prototypes = m_Database.GetPrototypeData();
    for (size_t i = 0; i < prototypes.size() && i < m_Rects.size(); ++i)
        RenderPrototype(imposterCamera, m_Rects[i], prototypes[i]);
    if (cameras != nullptr)
        cameras->SetCurrentCamera(current);
}

void TreeImposter::RenderPrototype(Camera& imposterCamera, const Rectf& rect, const TreePrototypeData& prototype)
{
    Mesh* mesh = prototype.mesh.Dereference();
    if (prototype.billboardMaterials.empty() || mesh == nullptr)
        return;
    Transform* transform = imposterCamera.GetGameObject().QueryTransform();
    const Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f centre(0.0f, prototype.top - prototype.height * 0.5f, 0.0f);
    // Steps back along the view direction by twice the sum of height and width, so the camera
    // stands outside the tree at any angle. For height 10 and width 4.75 that is 29.5 units; the
    // projection is orthographic, so the distance doesn't change the size.
    transform->SetPosition(centre + forward * (-2.0f * (prototype.height + prototype.billboardWidth)));
    imposterCamera.SetClearFlags(4);
    imposterCamera.SetNormalizedViewportRect(rect);
    imposterCamera.SetAspect(CellAspect(prototype));
    // Half the larger dimension, matching the quad size in BillboardVertices. Height 10 and width
    // 4.75 give a half height of 5, and the aspect of 0.475 makes the view 4.75 wide, just the
    // tree's width.
    imposterCamera.SetOrthographicSize(std::max(prototype.height, prototype.billboardWidth) * 0.5f);
    {
        CullResults results;
        imposterCamera.CullWithReplacement(nullptr, 0, false, results);
        // Has to come before the direct mesh draws below, which rely on this camera's target,
        // viewport and matrices.
        imposterCamera.Render(results, kRenderNowFlags);
    }
    static const FastPropertyName colorName("_Color");
    static const FastPropertyName halfOverCutoffName("_HalfOverCutoff");
    static const FastPropertyName bendName("_TerrainEngineBendTree");
    Matrix4x4f identity;
    identity.SetIdentity();
    // The index j selects the material, its colour, its cutoff factor and the submesh alike, so
    // their order must agree.
    for (size_t j = 0; j < prototype.billboardMaterials.size(); ++j)
    {
        Material* material = prototype.billboardMaterials[j].Dereference();
        if (material == nullptr)
            continue;
        material->SetColor(colorName, prototype.colors[j]);
        material->SetFloat(halfOverCutoffName, prototype.cutoffFactors[j]);
        material->SetMatrix(bendName, identity.GetPtr());
        const int passes = material->GetPassCount();
        for (int k = 0; k < passes; ++k)
            if (const ChannelAssigns* channels = material->SetPass(k))
                DrawMeshAtPositionRotation(*channels, *mesh, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), (int)j);
    }
}
