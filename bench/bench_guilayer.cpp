// The GUI layer drawing 200 pixel-correct labels per frame (element set, local-z sort, culling
// mask, cached layout look-up, matrices, pass and draw per element) against the least the same
// picture needs: the 200 cached layouts drawn straight through one prepared pass with a view
// matrix each.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchEngineSupport.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "core/Transform.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "textures/Texture2D.h"
#include "gui/GUILayer.h"
#include "gui/GUIText.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "text/fonts/Font.h"
#include "text/fonts/SystemFonts.h"
#include "text/layout/TextLayout.h"

namespace
{
// Both benchmarks draw this many labels per iteration and report them as items, so their items per
// second compare directly.
constexpr int kLabels = 200;

// Borrowed pointers to engine objects, filled once by GetScene and then shared by both benchmarks.
// The vector keeps creation order, which the second benchmark relies on to place layout i.
struct Scene
{
    Font* font = nullptr;
    Material* material = nullptr;
    GUILayer* layer = nullptr;
    std::vector<GUIText*> labels;
};

// The Transform is added first because the position is set through it. Activate is left to the
// caller, so that further components and their fields can be in place before it runs.
GameObject* MakeObject(const Vector3f& position)
{
    GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
    go->QueryTransform()->SetPosition(position);
    return go;
}

Scene& GetScene()
{
    static Scene scene;
    // A non-null font marks the scene as built, so later calls skip the set-up and add no second
    // set of labels.
    if (scene.font != nullptr)
        return scene;
    SetSystemFontFolders({});
    StartHeadlessEngineOnce();
    GetCameraManager().SetWindowRect(Rectf(0, 0, 480, 320));
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    scene.font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault));
    scene.font->ResetDefaults();
    scene.font->m_ConvertCase = Font::kDynamicConvertCase;
    scene.font->m_FontData.assign(data.begin(), data.end());
    scene.font->m_FontNames = {EngineString("Arial")};
    scene.font->m_FontSize = 16;
    scene.font->m_Ascent = 15;
    scene.font->m_LineSpacing = 19;
    scene.font->m_Texture = CreateTexture2D();
    // The fields above are written directly rather than through setters, so this call has to come
    // after the font bytes, names and metrics are set.
    scene.font->OnAfterLoad(kDefaultAwakeFromLoad);
    scene.material = Material::CreateMaterial(nullptr, 0);
    scene.font->m_DefaultMaterial = scene.material;

    GameObject* cameraObject = MakeObject(Vector3f(0, 0, 0));
    Quarn::AddComponentByClassID(*cameraObject, Camera::kClassID, nullptr, nullptr, 0);
    scene.layer =
        static_cast<GUILayer*>(Quarn::AddComponentByClassID(*cameraObject, GUILayer::kClassID, nullptr, nullptr, 0));
    cameraObject->Activate();
    for (int i = 0; i < kLabels; ++i)
    {
        // Ten columns by twenty rows in fractions of the window. Label 57 gets x 0.7, y 0.25 and z
        // 1. Because z cycles through 0 to 6, creation order is not depth order and the sort has
        // real work.
        GameObject* go = MakeObject(Vector3f((i % 10) / 10.0f, (i / 10) / 20.0f, (float)(i % 7)));
        auto* text = static_cast<GUIText*>(Quarn::AddComponentByClassID(*go, GUIText::kClassID, nullptr, nullptr, 0));
        text->SetText(("Score " + std::to_string(i)).c_str());
        text->m_Font = scene.font;
        go->Activate();
        scene.labels.push_back(text);
    }
    // One untimed draw, so the timed loops do not pay for first-use work such as building the
    // layouts.
    scene.layer->DrawElements();
    return scene;
}

void BM_GUILayerDrawsLabels(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.layer->DrawElements();
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_GUILayerDrawsLabels)->Unit(benchmark::kMicrosecond);

void BM_LayoutsDrawnStraight(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<TextLayout*> layouts;
    for (GUIText* text : scene.labels)
    {
        // These two only serve the GetLayout call. Their values are not read afterwards, since the
        // pass comes from the scene's material.
        Font* font = nullptr;
        Material* material = nullptr;
        layouts.push_back(text->GetLayout(font, material));
    }
    GfxDevice& device = GetGfxDevice();
    for (auto _ : state)
    {
        // The pass is set once per iteration and its channels serve all 200 draws. A null result
        // skips the draws.
        const ChannelAssigns* channels = scene.material->SetPass(0);
        if (channels == nullptr)
            continue;
        for (int i = 0; i < kLabels; ++i)
        {
            Matrix4x4f view;
            // The same grid in pixels of the 480 by 320 window: 480 / 10 = 48 and 320 / 20 = 16.
            // Label 57 lands at (336, 80), matching its fractions 0.7 and 0.25. Depth is left at 0
            // because nothing is sorted here.
            view.SetTranslate(Vector3f((float)(i % 10) * 48, (float)(i / 10) * 16, 0));
            device.SetViewMatrix(view);
            DrawTextLayout(*layouts[(size_t)i], *channels);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_LayoutsDrawnStraight)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
