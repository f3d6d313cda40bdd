/*
 * Draws the skybox material with a temporary world and projection matrix, then puts the device's
 * matrices back. The world matrix centres a huge cube on the camera, and the projection keeps that
 * cube in front of the far plane however large it is. The shader's pass count then picks the
 * drawing method: dynamic vertex chunks for six passes, immediate mode otherwise.
 */
#include "render/loops/Skybox.h"

#include <cstring>

#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/VBO.h"
#include "gfx/material/Material.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/Shader.h"
#include "render/camera/Camera.h"

namespace
{
// Four vertices per face: x, y, z, u, v.
const float kSkyboxVertices[24][5] = {
    {-1, 1, 1, 0, 1},   {1, 1, 1, 1, 1},   {1, -1, 1, 1, 0},   {-1, -1, 1, 0, 0},
    {1, 1, -1, 0, 1},   {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0},
    {1, 1, 1, 0, 1},    {1, 1, -1, 1, 1},  {1, -1, -1, 1, 0},  {1, -1, 1, 0, 0},
    {-1, 1, -1, 0, 1},  {-1, 1, 1, 1, 1},  {-1, -1, 1, 1, 0},  {-1, -1, -1, 0, 0},
    {-1, 1, -1, 0, 1},  {1, 1, -1, 1, 1},  {1, 1, 1, 1, 0},    {-1, 1, 1, 0, 0},
    {-1, -1, 1, 0, 1},  {1, -1, 1, 1, 1},  {1, -1, -1, 1, 0},  {-1, -1, -1, 0, 0},
};
}  // namespace

// The view matrix is saved and restored but not set here, so the device must already hold this
// camera's view when this is called.
void RenderSkybox(Material* material, Camera& camera)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    Glimmer::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    // The cube is larger than the camera's own range: with near 0.3 and far 1000 the near plane is
    // 0.003 and the half edge 10000.
    const float nearPlane = 0.01f * camera.GetNear();
    const float size = 10.0f * camera.GetFar();
    Matrix4x4f projection;
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        projection.SetPerspective(camera.GetFieldOfView(), camera.GetAspect(), nearPlane, camera.GetFar());
    // Replaces the depth terms so that depth / w is 0.999999 - 1.999999 * nearPlane / distance. It
    // is -1 at the near plane and stays below 1 at any distance, so the far plane cannot clip the
    // cube.
    projection.m_Data[10] = -0.999999f;
    projection.m_Data[11] = -1.0f;
    projection.m_Data[14] = -1.999999f * nearPlane;
    Matrix4x4f world;
    world.SetScale(Vector3f(size, size, size));
    const Vector3f position = camera.GetPosition();
    world.m_Data[12] = position.x;
    world.m_Data[13] = position.y;
    world.m_Data[14] = position.z;
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);

    const int subShader = runtime->GetActiveSubShaderIndex();
    const int passes = runtime->GetActiveSubShader().GetPassCount();
    if (passes == 6)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            if (!vbo.GetChunk(mask, 4, 0, kDrawQuads, &vertices, nullptr))
                continue;
            // Copies four rows of position and texture coordinate, the two channels in the mask;
            // face 2 starts at row 8.
            std::memcpy(vertices, kSkyboxVertices[face * 4], sizeof(float) * 5 * 4);
            vbo.ReleaseChunk(4, 0);
            if (const ChannelAssigns* channels = material->SetPassWithShader(face, shader, subShader))
                vbo.DrawChunk(*channels);
        }
    }
    else
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            material->SetPassWithShader(pass, shader, subShader);
            device.ImmediateBegin(kPrimitiveQuads);
            for (const float* v : kSkyboxVertices)
            {
                // The position doubles as the texture direction, so the table's u and v are not
                // used here.
                device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
            device.ImmediateEnd();
        }
    }
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}
