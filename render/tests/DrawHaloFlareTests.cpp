// A light's halo and a lens flare drawn after the camera, on llvmpipe. The fixture: DrawTest.h.
#include "render/tests/DrawTest.h"

// A light's halo on screen: a white point light of range 2 ten units ahead of a 90-degree camera,
// halo strength 0.5 (size 1, colour 128): only pixels 29-34 of the centre row and column brighten,
// the centre by the colour times the fall-off texture's centre texel; the rest is the clear colour.
TEST_F(DrawTest, LightHaloDrawsAroundTheLight)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InitBuiltinTextures();
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper);
    Shader* haloShader = LoadDataShader("Internal-Halo.shader");
    m_Assets.push_back(haloShader);
    mapper->AddShader(haloShader, haloShader->GetName());
    SetManagerAt(kScriptMapperManager, mapper);
    RenderSettings* settings =
        static_cast<RenderSettings*>(CreateObjectOfClass(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->ResetDefaults();
    m_Assets.push_back(settings);
    SetManagerAt(kRenderSettingsManager, settings);
    settings->OnAfterLoad(kDidLoadFromDisk);
    HaloManager* halos =
        static_cast<HaloManager*>(CreateObjectOfClass(HaloManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerAt(kHaloManager, halos);
    halos->OnAfterLoad(kDidLoadFromDisk);
    struct Unset
    {
        HaloManager* halos;
        ~Unset()
        {
            SetManagerAt(kHaloManager, nullptr);
            DeleteObject(halos);
            SetManagerAt(kRenderSettingsManager, nullptr);
            SetManagerAt(kScriptMapperManager, nullptr);
        }
    } unset{halos};

    GameObject* go = MakeObject("light", Vector3f(0, 0, 10), false);
    Light* light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
    light->SetType(kLightPoint);
    light->SetRange(2.0f);
    light->SetDrawHalo(true);
    go->Activate();
    light->OnAfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(1u, halos->GetHalos().size());
    EXPECT_FLOAT_EQ(1.0f, halos->GetHalos()[0].size);
    EXPECT_EQ(128, halos->GetHalos()[0].colour[0]);

    Camera* camera = MakeCamera("camera", 0, false);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera->SetFieldOfView(90.0f);
    Frame();
    const TestFrame frame = Shot("draw_halo");
    int brightened = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const unsigned char* p = frame.At(x, y);
            const bool inside = x >= 29 && x <= 34 && y >= 29 && y <= 34;
            if (!inside)
            {
                EXPECT_TRUE(RGBNear(p, 0, 0, 0, 0)) << x << ", " << y << ": " << PixelText(p);
            }
            brightened += p[0] > 0;
        }
    EXPECT_GT(brightened, 4);
    // The halo is 3.2 pixels wide each way; the pixel nearest the centre lies half a pixel off it
    // in x and y, where the fall-off 1 - r² is 1 - 2 x (0.5 / 3.2)² of the halo colour 128.
    const int expected = (int)std::lround(128.0 * (1.0 - 2.0 * (0.5 / 3.2) * (0.5 / 3.2)));
    for (int y : {31, 32})
        for (int x : {31, 32})
            EXPECT_TRUE(RGBNear(frame.At(x, y), expected, expected, expected, 3)) << PixelText(frame.At(x, y));

    // Every halo in one draw of 21 vertices each; nothing under a replacement shader or without
    // the halo shader.
    const int second = halos->AddHalo();
    const uint8_t grey[4] = {64, 64, 64, 255};
    halos->UpdateHalo(second, Vector3f(2, 0, 10), grey, 1.0f, 1);
    ScriptMapper* empty =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(empty);
    GetCameraManager().SetCurrentCamera(camera);
    struct DrawCase
    {
        const char* what;
        bool replaced, withShader;
        int draws;
    };
    for (const DrawCase& c : {DrawCase{"two halos", false, true, 1}, DrawCase{"replacement shader", true, true, 0},
                              DrawCase{"no halo shader", false, false, 0}})
    {
        CullResults results;
        results.replacementShader = c.replaced ? haloShader : nullptr;
        SetManagerAt(kScriptMapperManager, c.withShader ? mapper : empty);
        GetGfxDevice().ResetFrameStats();
        halos->RenderRenderable(results);
        EXPECT_EQ(c.draws, GetGfxDevice().GetFrameStats().drawCalls) << c.what;
        if (c.draws == 1)
        {
            EXPECT_EQ(2 * HaloManager::kVerticesPerHalo, GetGfxDevice().GetFrameStats().vertices) << c.what;
        }
    }
    SetManagerAt(kScriptMapperManager, mapper);
    GetCameraManager().SetCurrentCamera(nullptr);
    halos->DeleteHalo(second);

    // Switching the halo off removes its record.
    light->SetDrawHalo(false);
    light->UpdateHalo();
    EXPECT_TRUE(halos->GetHalos().empty());
}

// A lens flare drawn after the camera: one point flare ten units straight ahead with one white
// element at position 1 of size 20 and the white texture, through a 90-degree camera: pixels
// 26-37 of the centre row are white, 25 and 38 keep the clear colour.
TEST_F(DrawTest, LensFlareDrawsItsElementAtTheScreenCentre)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InitBuiltinTextures();
    ASSERT_NE(nullptr, GetWhiteTexture());
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper);
    Shader* flareShader = LoadDataShader("Internal-Flare.shader");
    m_Assets.push_back(flareShader);
    mapper->AddShader(flareShader, flareShader->GetName());
    SetManagerAt(kScriptMapperManager, mapper);
    struct Unset
    {
        ~Unset() { SetManagerAt(kScriptMapperManager, nullptr); }
    } unset;

    FlareAsset flare;
    flare.texture = PPtr<Texture>(static_cast<Texture*>(GetWhiteTexture()));
    FlareElement element;
    element.position = 1.0f;
    element.size = 20.0f;
    flare.elements.push_back(element);
    FlareManager& flares = GetFlareManager();
    const int handle = flares.AddFlare();
    flares.UpdateFlare(handle, &flare, Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 1, 6);

    Camera* camera = MakeCamera("camera", 0, true);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    camera->SetFieldOfView(90.0f);
    flares.RegisterCamera(*camera);
    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    probe->onMessage = [&](MessageProbe&, const std::string& message) {
        if (message == "OnPostRender")
            flares.RenderFlares();
    };
    Frame();
    const TestFrame frame = Shot("draw_flare");
    for (int x = 26; x <= 37; ++x)
        EXPECT_TRUE(RGBNear(frame.At(x, 32), 255, 255, 255, 0)) << x << ": " << PixelText(frame.At(x, 32));
    for (int x : {25, 38})
        EXPECT_TRUE(RGBNear(frame.At(x, 32), 0, 0, 255, 0)) << x << ": " << PixelText(frame.At(x, 32));

    // Without a texture nothing is drawn.
    flare.texture = PPtr<Texture>();
    Frame();
    const TestFrame none = Shot("draw_flare_no_texture");
    EXPECT_TRUE(RGBNear(none.At(32, 32), 0, 0, 255, 0)) << PixelText(none.At(32, 32));
    flares.UnregisterCamera(*camera);
    flares.DeleteFlare(handle);
}
