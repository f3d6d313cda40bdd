#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "core/Transform.h"
#include "foundation/math/Quaternion.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "render/lights/Light.h"
#include "render/renderers/Renderer.h"

// A renderer whose local bounds are a given box, for cameras' culls.
class LitBoxRenderer : public Renderer
{
public:
    static constexpr int kClassID = 231;

    LitBoxRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    int GetClassID() const override { return kClassID; }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = box; }

    AABB box{Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)};
};

// Every lights test runs on the OpenGL ES 2.0 device of a headless 64 × 64 context, with the
// engine's classes registered and initialised and the message table built (lights follow their
// transforms), a global property sheet, and the light registry. Objects a test makes through the
// fixture are destroyed at its end.
class LightsTest : public ::testing::Test
{
protected:
    void TearDown() override;

    // A light on an active game object with a Transform at `position`.
    Light* MakeLight(int type, const Vector3f& position = Vector3f(0, 0, 0),
                     const Quaternionf& rotation = Quaternionf::identity());
    template <class T>
    T* Make()
    {
        T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->ResetDefaults();
        m_Objects.push_back(object);
        return object;
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// The lights tests' device: the OpenGL ES 2.0 device, which can report another device kind (the
// shadow code takes cascades only off the mobile kinds) and records the viewports set on it.
class LightsTestDevice : public GfxDeviceGLES20
{
public:
    struct Viewport
    {
        int x, y, width, height;
    };
    void FakeRendererKind(int kind) { m_Renderer = kind; }
    void SetViewport(int x, int y, int width, int height) override
    {
        viewports.push_back(Viewport{x, y, width, height});
        GfxDeviceGLES20::SetViewport(x, y, width, height);
    }
    std::vector<Viewport> viewports;
};

// The device of the test process (made by the test environment).
LightsTestDevice& TestDevice();

// The linear colour space for the lifetime of the object (player settings made when missing).
class ScopedLinearColorSpace
{
public:
    ScopedLinearColorSpace();
    ~ScopedLinearColorSpace();

private:
    Object* m_Made = nullptr;
    int m_Old = 0;
};

#include "render/lights/LightCulling.h"

// A culled-light entry for a light as culling fills it for a light in the view.
inline CulledLight CulledEntryFor(Light& light)
{
    CulledLight e{};
    e.light = &light;
    e.shadowsVisible = true;
    e.onScreen = true;
    e.lightmappingMode = light.IsActuallyLightmapped() ? light.GetLightmappingMode() : 0;
    e.cullingMask = light.GetCullingMask();
    e.hasCookie = light.HasCookie();
    e.renderMode = light.GetRenderMode();
    e.type = light.GetType();
    e.offScreen = false;
    e.fade = 1.0f;
    return e;
}
