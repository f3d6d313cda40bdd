// The deferred lighting path: its frames against the forward path's, its viewport and depth-normals,
// what its loop draws for each light and camera (the loop's own record), its stencil and light
// volumes, and when a target can take it, on llvmpipe. The fixture: DrawTest.h.
#include "render/tests/DrawTest.h"

// The deferred path on the lights scene draws the forward path's frame: ambient 0.2, a white
// directional light, lit quads A, B and C, a red always-pixel point light of range 1 in front of
// C and a yellow always-pixel spot light shining straight at B, whose cone ends inside B; an
// object whose shader has no deferred passes draws through the forward loop after the deferred
// ones. Both frames hold the point light's fall-off and the spot light's cone and fall-off.
TEST_F(DrawTest, DeferredLightingMatchesTheForwardFrame)
{
    // The lights sample the built-in attenuation texture, which lives on the context it was made
    // on: the test runs in a process of its own, whose built-in set is made on this context.
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    GetRenderSettingsPtr()->SetSpotCookie(PPtr<Texture2D>(DiscCookie()));
    const Vector3f facing(0, 0, -1), leaning(0, -0.5f, -0.8660254f);
    LitQuad("A", Vector3f(-1.8f, 0, 5), facing, white);
    LitQuad("B", Vector3f(0, 0, 5), leaning, white);
    LitQuad("C", Vector3f(1.8f, 0, 5), leaning, white);
    // A leftover: the unlit shader has no deferred passes.
    MakeQuad("green", Vector3f(0, 1.6f, 5), 0.3f, Colour(ColorRGBAf(0, 1, 0, 1), -1));
    Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
    sun->SetColor(ColorRGBAf(1, 1, 1, 1));
    sun->SetIntensity(1.0f);
    Light* red = MakeLight("red", kLightPoint, Vector3f(1.8f, -0.3f, 4.48f), Quaternionf::identity());
    red->SetColor(ColorRGBAf(1, 0, 0, 1));
    red->SetRange(1.0f);
    red->SetRenderMode(1);
    // One unit in front of B's centre along B's normal, turned -30 degrees about x so that it
    // shines along (0, 0.5, 0.866), against the normal.
    Light* spot = MakeLight("spot", kLightSpot, Vector3f(0, -0.5f, 5 - 0.8660254f), Quaternionf(-0.2588190f, 0, 0, 0.9659258f));
    spot->SetColor(ColorRGBAf(1, 1, 0, 1));
    spot->SetRange(6.0f);
    spot->SetSpotAngle(60.0f);
    spot->SetRenderMode(1);
    spot->OnAfterLoad(kDidLoadFromDisk);
    ASSERT_NEAR(0.5f, spot->GetForward().y, 1e-4f);

    Camera* camera = BlueCamera();
    Frame();
    const TestFrame forward = Shot("draw_deferred_forward");
    camera->SetRenderingPath(kRenderPathPrePass);
    ASSERT_EQ(kRenderPathPrePass, camera->CalculateRenderingPath());
    ConsoleCapture console;
    Frame();
    EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
    const TestFrame deferred = Shot("draw_deferred");
    ExpectFramesWithin(forward, deferred, 4);

    for (const TestFrame* frame : {&forward, &deferred})
    {
        SCOPED_TRACE(frame == &forward ? "forward" : "deferred");
        // A: ambient 0.2 and the sun at N.L 0.5, 0.7 x 255.
        EXPECT_TRUE(RGBNear(frame->At(12, 32), 178, 178, 178, 3)) << PixelText(frame->At(12, 32));
        // Pixel (52, 31) sees C at (1.849, -0.045, 5), 0.581 from the red light (range 1): the
        // squared distance over the squared range is 0.338, below 0.64, so the fall-off is
        // 1 / (1 + 25 x 0.338) = 0.106; N.L 0.994; red gains 0.105 x 255 = 26.8 over the ambient 51.
        const unsigned char* c = frame->At(52, 31);
        EXPECT_NEAR(26.8, c[0] - c[1], 2) << PixelText(c);
        EXPECT_NEAR(51, c[1], 1) << PixelText(c);
        // Pixel (32, 31) sees B at (0.045, -0.045, 5), 0.979 from the spot light (range 6) and 0.106
        // of the cone's half-width off its axis, inside the cookie's disc (1): the fall-off is
        // 1 / (1 + 25 x 0.979^2 / 36) = 0.600 at N.L 0.998, so red and green read
        // (0.2 + 0.599) x 255 = 203.8 and blue the ambient 51.
        EXPECT_TRUE(RGBNear(frame->At(32, 31), 204, 204, 51, 3)) << PixelText(frame->At(32, 31));
        // B's bottom and sides lie outside the cone (1.25 and 1.15 of its half-width off the axis,
        // the cookie's disc ends at 0.8): the ambient 51 alone.
        for (const auto& xy : {std::make_pair(32, 25), std::make_pair(39, 32), std::make_pair(24, 32)})
            EXPECT_TRUE(RGBNear(frame->At(xy.first, xy.second), 51, 51, 51, 2))
                << xy.first << ", " << xy.second << ": " << PixelText(frame->At(xy.first, xy.second));
        EXPECT_TRUE(RGBNear(frame->At(32, 50), 0, 255, 0, 0)) << PixelText(frame->At(32, 50));
    }
    // The sun is drawn as a quad, the point light as a sphere, the spot light as the pyramid.
    const DeferredLoopRecord& record = GetDeferredLoopRecord();
    int quads = 0, spheres = 0, pyramids = 0;
    for (int v : record.volumes)
        (v == 3 ? quads : v == 2 ? pyramids : spheres) += 1;
    EXPECT_EQ(1, quads);
    EXPECT_EQ(1, spheres);
    EXPECT_EQ(1, pyramids);
}

// A deferred camera with a partial viewport draws only inside it, as the forward path does: a
// full-screen red camera below, a camera on the right half (and another on the top-left quarter)
// drawing a lit quad under the sun.
TEST_F(DrawTest, DeferredCameraKeepsToItsViewport)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    LitQuad("quad", Vector3f(0, 0, 5), Vector3f(0, 0, -1), white);
    Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
    sun->SetColor(ColorRGBAf(1, 1, 1, 1));
    Camera* under = MakeCamera("under", -1, false);
    under->SetClearFlags(kCameraClearSolidColor);
    under->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    under->SetCullingMask(0);
    struct Case
    {
        Rectf viewport;
        int insideX, insideY, outsideX, outsideY;
    };
    int shot = 0;
    for (const Case& c : {Case{Rectf(0.5f, 0, 0.5f, 1), 48, 32, 16, 32}, Case{Rectf(0, 0.5f, 0.5f, 0.5f), 16, 48, 48, 16}})
    {
        Camera* camera = BlueCamera();
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetRenderingPath(kRenderPathForward);
        Frame();
        const std::string name = "draw_deferred_viewport" + std::to_string(++shot);
        const TestFrame forward = Shot(name + "_forward");
        camera->SetRenderingPath(kRenderPathPrePass);
        Frame();
        const TestFrame deferred = Shot(name);
        ExpectFramesWithin(forward, deferred, 4);
        EXPECT_TRUE(RGBNear(deferred.At(c.outsideX, c.outsideY), 255, 0, 0, 0))
            << PixelText(deferred.At(c.outsideX, c.outsideY));
        // The quad's centre is lit by the sun (N.L 0.5) and the ambient 0.2: 178.
        EXPECT_TRUE(RGBNear(deferred.At(c.insideX, c.insideY), 178, 178, 178, 3))
            << PixelText(deferred.At(c.insideX, c.insideY));
        Destroy(camera->GetGameObjectPtr());
    }
}

// A deferred camera asked for depth and normals (mode 2) publishes its loop's combined texture:
// the deferred quad's and, drawn into it after their forward pass, the leftover quad's normal and
// depth; pixels nothing drew hold the empty value.
TEST_F(DrawTest, DeferredDepthNormalsHoldTheLeftovers)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    Shader* depthNormals = LoadDataShader("CameraDepthNormalTexture.shader");
    m_Assets.push_back(depthNormals);
    GetScriptMapperPtr()->AddShader(depthNormals, depthNormals->GetName());
    // Opaque, unlit and without deferred passes: a leftover the depth-normals shader draws.
    Material* green = OpaqueGreen(-1);
    Mesh* front = FrontQuadMesh();
    for (auto [name, x, material] : {std::tuple<const char*, float, Material*>{"lit", -1.5f, white},
                                     std::tuple<const char*, float, Material*>{"leftover", 1.5f, green}})
    {
        MeshRenderer* quad = MakeQuad(name, Vector3f(x, 0, 5), 0.7f, material);
        static_cast<MeshFilter*>(FindComponentOfClass(quad->GetGameObject(), MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(front));
    }
    Camera* camera = MakeCamera("camera", 0, true);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetRenderingPath(kRenderPathPrePass);
    camera->SetDepthTextureMode(2);
    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    TestFrame normals;
    probe->onMessage = [&](MessageProbe&, const std::string& message) {
        RenderTexture* texture = GetDeferredLoopRecord().depthNormalsTexture;
        if (message != "OnPostRender" || texture == nullptr)
            return;
        RenderTexture* active = RenderTexture::GetActive();
        RenderTexture::SetActive(texture);
        normals = Shot("draw_deferred_depth_normals");
        RenderTexture::SetActive(active);
    };
    ConsoleCapture console;
    Frame();
    EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
    ASSERT_FALSE(normals.rgba.empty());
    EXPECT_EQ(1, GetDeferredLoopRecord().depthNormalsAfterPass);
    // Both quads face the camera 5 units away: normal (0, 0) in red and green, depth 5 / far in
    // blue and alpha.
    for (int x : {12, 52})
    {
        const unsigned char* p = normals.At(x, 32);
        EXPECT_TRUE(std::abs(p[0] - 128) <= 1 && std::abs(p[1] - 128) <= 1 && p[2] < 8) << x << ": " << PixelText(p);
    }
    EXPECT_TRUE(RGBNear(normals.At(32, 60), 128, 128, 255, 1)) << PixelText(normals.At(32, 60));
}

// What the deferred loop draws for one light or camera setting (the loop's own record): without
// any deferred-capable shader every object is a leftover and the light buffer is a 16 x 16 one of
// (1, 1, 1, 1); a point light taller than a quarter of the screen draws the finer sphere, a smaller
// one the icosahedron after marking its volume; a spot whose volume encloses the camera culls front
// faces with the depth test greater; a camera that does not clear keeps depth and stencil.
TEST_F(DrawTest, DeferredLoopDrawsEachLightAsItsCaseAsks)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    struct Case
    {
        const char* name;
        bool lit;          // the quad's shader has deferred passes
        int lightType;     // -1: none
        Vector3f position; // of the light
        float range;
        int clearFlags;
        int volume;        // of the last light draw (0 icosahedron, 1 icosphere, 2 pyramid), -1 none
        int markings;
        int inside;        // the last draw culls front faces with the depth test greater
    };
    const Case cases[] = {
        {"no deferred shader", false, -1, Vector3f(0, 0, 0), 1, kCameraClearSolidColor, -1, 0, 0},
        {"tall point", true, kLightPoint, Vector3f(0, 0, 4), 2.5f, kCameraClearSolidColor, 1, 1, 0},
        {"small point", true, kLightPoint, Vector3f(0.5f, 0, 4.8f), 0.3f, kCameraClearSolidColor, 0, 1, 0},
        {"spot around the camera", true, kLightSpot, Vector3f(0, 0, 0), 20, kCameraClearSolidColor, 2, 0, 1},
        {"no clear", true, kLightPoint, Vector3f(0, 0, 4), 2.5f, kCameraClearNothing, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshRenderer* quad = LitQuad("quad", Vector3f(0, 0, 5), Vector3f(0, 0, -1),
                                     c.lit ? white : Colour(ColorRGBAf(0, 1, 0, 1), 2000));
        Light* light = nullptr;
        if (c.lightType >= 0)
        {
            light = MakeLight("light", c.lightType, c.position, Quaternionf::identity());
            light->SetRange(c.range);
            light->SetSpotAngle(60);
            light->SetRenderMode(1);
        }
        Camera* camera = MakeCamera("camera", 0, true);
        camera->SetClearFlags(c.clearFlags);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        camera->SetRenderingPath(kRenderPathPrePass);
        MessageProbe* probe =
            static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
        TestFrame lightBuffer;
        int bufferWidth = 0, bufferHeight = 0;
        probe->onMessage = [&](MessageProbe&, const std::string& message) {
            RenderTexture* texture = GetDeferredLoopRecord().lightBuffer;
            if (message != "OnPostRender" || texture == nullptr)
                return;
            bufferWidth = texture->GetWidth();
            bufferHeight = texture->GetHeight();
            RenderTexture* active = RenderTexture::GetActive();
            RenderTexture::SetActive(texture);
            lightBuffer = ReadTestFrame(std::min(bufferWidth, 64), std::min(bufferHeight, 64));
            RenderTexture::SetActive(active);
        };
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        const DeferredLoopRecord& record = GetDeferredLoopRecord();
        ASSERT_FALSE(lightBuffer.rgba.empty());
        EXPECT_EQ(!c.lit, record.lightBufferFallback);
        if (!c.lit)
        {
            EXPECT_EQ(16, bufferWidth);
            EXPECT_EQ(16, bufferHeight);
            EXPECT_TRUE(record.volumes.empty());
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_TRUE(RGBNear(lightBuffer.At(x, y), 255, 255, 255, 0) && lightBuffer.At(x, y)[3] == 255)
                        << x << ", " << y << ": " << PixelText(lightBuffer.At(x, y));
        }
        else
        {
            EXPECT_EQ(64, bufferWidth);
            // Where the light reaches the quad the buffer holds exp2(-light), below 1.
            int darkest = 255;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    darkest = std::min(darkest, (int)lightBuffer.At(x, y)[0]);
            EXPECT_LT(darkest, 250);
            ASSERT_FALSE(record.volumes.empty());
            EXPECT_EQ(c.volume, record.volumes.back());
            ASSERT_FALSE(record.insideCamera.empty());
            EXPECT_EQ(c.inside, record.insideCamera.back());
        }
        EXPECT_EQ(c.markings, record.markings);
        EXPECT_EQ(c.clearFlags == kCameraClearNothing ? 1u : 7u, record.baseClearBits);
        Destroy(camera->GetGameObjectPtr());
        if (light != nullptr)
            Destroy(light->GetGameObjectPtr());
        Destroy(quad->GetGameObjectPtr());
    }
}

// The base pass's stencil reference of each object: drawn and neither lightmapped nor probe-lit
// (192); beyond the shadow distance as well (224); on a layer a light leaves out, that layer's bit
// (layer 3 is the only one left out: bit 3, 200).
TEST_F(DrawTest, DeferredBasePassMarksShadowDistanceAndLeftOutLayers)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    SetQualityShadows(1, 10);
    LitQuad("near", Vector3f(-1, 0, 5), Vector3f(0, 0, -1), white);
    MeshRenderer* far = LitQuad("far", Vector3f(0, 0, 30), Vector3f(0, 0, -1), white);
    far->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(3, 3, 3));
    MeshRenderer* leftOut = LitQuad("left out", Vector3f(1, 0, 5), Vector3f(0, 0, -1), white);
    leftOut->GetGameObject().SetLayer(3);
    Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf::identity());
    sun->SetCullingMask(~(1u << 3));
    Camera* camera = BlueCamera();
    camera->SetRenderingPath(kRenderPathPrePass);
    Frame();
    std::vector<int> refs(GetDeferredLoopRecord().baseReferences.begin(), GetDeferredLoopRecord().baseReferences.end());
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(std::vector<int>({192, 200, 224}), refs);
}

// Baked lights and shadow receivers (the loop's record): a light baked as well as real-time
// (lightmapping 1) draws once, reference 192 (only objects neither lightmapped nor probe-lit), in
// single-lightmap mode, and twice (192, then 128 for objects within the shadow distance) with dual
// lightmaps; a shadow-casting sun asks for its map over a deferred object (every one drawn counts
// as a receiver) but not when the only object is a leftover that receives no shadows (empty
// receiver bounds).
TEST_F(DrawTest, DeferredBakedLightsAndShadowReceivers)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    SetQualityShadows(1, 50);
    LightmapSettings* lightmaps = static_cast<LightmapSettings*>(
        CreateObjectOfClass(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(lightmaps);
    SetManagerAt(kLightmapSettingsManager, lightmaps);
    struct Unset
    {
        ~Unset() { SetManagerAt(kLightmapSettingsManager, nullptr); }
    } unset;
    struct Case
    {
        const char* name;
        bool baked;  // a baked point light; else a shadow-casting sun
        int lightmapsMode;
        bool receives;
        std::vector<int> references, readMasks;
        int shadowMaps;
    };
    const Case cases[] = {
        {"baked, single lightmaps", true, 0, true, {192}, {192}, 0},
        {"baked, dual lightmaps", true, 1, true, {192, 128}, {192, 224}, 0},
        {"shadowed sun over a deferred object", false, 0, true, {128}, {128}, 1},
        {"shadowed sun, no receiver", false, 0, false, {128}, {128}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lightmaps->SetLightmapsMode(c.lightmapsMode);
        // Without receivers the quad is a leftover (no deferred passes) that receives no shadows.
        MeshRenderer* quad = LitQuad("quad", Vector3f(0, 0, 5), Vector3f(0, 0, -1),
                                     c.receives ? white : Colour(ColorRGBAf(0, 1, 0, 1), 2000));
        quad->SetReceiveShadows(c.receives);
        Light* light;
        if (c.baked)
        {
            light = MakeLight("baked", kLightPoint, Vector3f(0.5f, 0, 4.8f), Quaternionf::identity());
            light->SetRange(0.3f);
            light->SetRenderMode(1);
            light->SetLightmappingMode(kLightmappingAuto);
            light->SetActuallyLightmapped(true);
        }
        else
        {
            light = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
            light->GetWritableShadows().m_Type = 1;
        }
        Camera* camera = BlueCamera();
        camera->SetRenderingPath(kRenderPathPrePass);
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        const DeferredLoopRecord& record = GetDeferredLoopRecord();
        EXPECT_EQ(c.references, std::vector<int>(record.references.begin(), record.references.end()));
        EXPECT_EQ(c.readMasks, std::vector<int>(record.readMasks.begin(), record.readMasks.end()));
        EXPECT_EQ(0, record.markings);
        EXPECT_EQ(c.shadowMaps, record.shadowMapRenders);
        Destroy(camera->GetGameObjectPtr());
        Destroy(light->GetGameObjectPtr());
        Destroy(quad->GetGameObjectPtr());
    }
}

// Two neighbours of one static batch whose LOD fades differ by 0.001 continue the batch in the
// base pass (tolerance 0.0625) but not in the final pass (1e-6); equal fades batch in both.
TEST_F(DrawTest, DeferredStaticBatchKeepsEachPassLODFadeTolerance)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    MeshRenderer* quads[2] = {LitQuad("left", Vector3f(-1, 0, 5), Vector3f(0, 0, -1), white),
                              LitQuad("right", Vector3f(1, 0, 5), Vector3f(0, 0, -1), white)};
    Camera* camera = MakeCamera("camera", 0, true);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetRenderingPath(kRenderPathPrePass);
    Frame();
    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    struct Case
    {
        float secondFade;
        int base, final;
    };
    for (const Case& c : {Case{0.501f, 1, 0}, Case{0.5f, 1, 1}})
    {
        int base = -1, final = -1;
        // The loop run by hand on the camera's render state, inside its render, on a list of the
        // two quads as one static batch.
        probe->onMessage = [&](MessageProbe&, const std::string& message) {
            if (message != "OnPreRender")
                return;
            VisibleNode nodes[2];
            RenderObjectList objects(kMemTempAlloc);
            for (int i = 0; i < 2; ++i)
            {
                static_cast<TransformInfo&>(nodes[i]) = quads[i]->GetTransformInfo();
                nodes[i].renderer = quads[i];
                nodes[i].lodFade = i == 0 ? 0.5f : c.secondFade;
                RenderObject& object = objects.emplace_back();
                object.material = white;
                object.shader = white->GetShader();
                object.queue = 2000;
                object.lightmapIndex = 255;
                object.staticBatchIndex = 7;
                object.sortDistance = -25.0f - (float)i;
                object.cameraDepth = 5.0f;
                object.visibleNode = &nodes[i];
            }
            CameraRenderLoop& loop = camera->GetRenderLoop();
            loop.PrepareFrame(false, false);
            RenderObjectList leftovers(kMemTempAlloc);
            RenderTexture *normals = nullptr, *depthNormals = nullptr, *shadowMap = nullptr;
            bool flag = true;
            RenderDeferredLoop(loop, objects, leftovers, normals, depthNormals, shadowMap, nullptr, false, flag);
            EXPECT_TRUE(leftovers.empty());
            EXPECT_FALSE(flag);
            base = GetDeferredLoopRecord().baseBatched;
            final = GetDeferredLoopRecord().finalBatched;
            loop.ReleaseTemporaryTextures();
        };
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        EXPECT_EQ(c.base, base) << c.secondFade;
        EXPECT_EQ(c.final, final) << c.secondFade;
    }
}

// The leftovers' depth joins the normals buffer (and the target's depth) before lighting: all of
// them when the camera asks for depth (mode 1), which also adds the opaque-tagged objects of the
// transparent queues after their pass; without the depth bit only under a shadow-casting sun, and
// then only shadow receivers. The loop publishes its target's depth as "_CameraDepthTexture".
TEST_F(DrawTest, DeferredLeftoversJoinTheNormalsBufferDepth)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    Shader* depthNormals = LoadDataShader("CameraDepthNormalTexture.shader");
    m_Assets.push_back(depthNormals);
    GetScriptMapperPtr()->AddShader(depthNormals, depthNormals->GetName());
    Mesh* front = FrontQuadMesh();
    Material* green = OpaqueGreen(-1);
    Material* lateGreen = OpaqueGreen(3000);
    struct Case
    {
        const char* name;
        int depthMode;
        bool shadowedSun, receives;
        int drawn;
    };
    const Case cases[] = {
        {"depth asked", 1, false, true, 2},
        {"nothing asks", 0, false, true, 0},
        {"shadowed sun, receiver", 0, true, true, 1},
        {"shadowed sun, no receiver", 0, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MeshRenderer*> quads;
        for (auto [name, x, y, material] :
             {std::tuple<const char*, float, float, Material*>{"lit", -1.5f, 0, white},
              std::tuple<const char*, float, float, Material*>{"leftover", 1.5f, 0, green},
              std::tuple<const char*, float, float, Material*>{"late", 0, 1.8f, lateGreen}})
        {
            MeshRenderer* quad = MakeQuad(name, Vector3f(x, y, 5), 0.7f, material);
            static_cast<MeshFilter*>(FindComponentOfClass(quad->GetGameObject(), MeshFilter::kClassID))
                ->SetSharedMesh(PPtr<Mesh>(front));
            quad->SetReceiveShadows(c.receives);
            quads.push_back(quad);
        }
        Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
        sun->GetWritableShadows().m_Type = c.shadowedSun ? 1 : 0;
        Camera* camera = MakeCamera("camera", 0, true);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetRenderingPath(kRenderPathPrePass);
        camera->SetDepthTextureMode(c.depthMode);
        MessageProbe* probe =
            static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
        TestFrame normals;
        probe->onMessage = [&](MessageProbe&, const std::string& message) {
            RenderTexture* texture = GetDeferredLoopRecord().normalsBuffer;
            if (message != "OnPostRender" || texture == nullptr)
                return;
            RenderTexture* active = RenderTexture::GetActive();
            RenderTexture::SetActive(texture);
            normals = Shot(std::string("draw_deferred_normals_") + std::to_string(c.depthMode) +
                           (c.shadowedSun ? "_sun" : "") + (c.receives ? "" : "_off"));
            RenderTexture::SetActive(active);
        };
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        const DeferredLoopRecord& record = GetDeferredLoopRecord();
        EXPECT_EQ(c.drawn, record.depthIntoNormals);
        EXPECT_TRUE(record.publishedDepth);
        ASSERT_FALSE(normals.rgba.empty());
        // The deferred quad's pixel holds its normal (0, 0) and depth 5 / far; the leftover's the
        // same when its depth was drawn, else the buffer's clear (0, 0, 0, 0).
        const unsigned char* lit = normals.At(17, 32);
        EXPECT_TRUE(std::abs(lit[0] - 128) <= 1 && std::abs(lit[1] - 128) <= 1 && lit[2] < 8) << PixelText(lit);
        const unsigned char* leftover = normals.At(47, 32);
        const bool holdsDepth =
            std::abs(leftover[0] - 128) <= 1 && std::abs(leftover[1] - 128) <= 1 && leftover[2] < 8;
        const bool cleared = RGBNear(leftover, 0, 0, 0, 0) && leftover[3] == 0;
        EXPECT_TRUE(c.drawn > 0 ? holdsDepth : cleared) << PixelText(leftover);
        Destroy(camera->GetGameObjectPtr());
        Destroy(sun->GetGameObjectPtr());
        for (MeshRenderer* quad : quads)
            Destroy(quad->GetGameObjectPtr());
    }
}

// The stencil table of the layers lights leave out and the base pass's references.
TEST(DeferredStencil, LayerBitsAndReferences)
{
    LightLayerStencilTable table;
    BuildLightLayerStencilTable(table, (1u << 2) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 30));
    EXPECT_EQ(3, table.bit[2]);
    EXPECT_EQ(2, table.bit[5]);
    EXPECT_EQ(1, table.bit[8]);
    EXPECT_EQ(0, table.bit[9]);
    EXPECT_EQ(-1, table.bit[30]);
    EXPECT_EQ(-1, table.bit[0]);
    EXPECT_EQ(4, table.count);
    struct Case
    {
        bool within, lit;
        int bit, ref;
    };
    for (Case c : {Case{true, true, -1, 128}, Case{true, false, -1, 192}, Case{false, false, -1, 224},
                   Case{false, true, 3, 168}, Case{true, true, 0, 129}})
        EXPECT_EQ(c.ref, DeferredBaseStencilRef(c.within, c.lit, c.bit)) << c.within << c.lit << c.bit;
}

// The light volumes enclose their light's reach: the spheres have inradius 1, the pyramid its apex
// at the origin and its base corners at (+-1, +-1, 1).
TEST(DeferredVolumes, MeshesEncloseTheLight)
{
    for (int kind : {0, 1})
    {
        Mesh* mesh = GetLightVolumeMesh(kind);
        ASSERT_NE(nullptr, mesh);
        const AABB bounds = mesh->GetBounds();
        EXPECT_GE(bounds.GetExtent().x, 1.0f) << kind;
        EXPECT_LT(bounds.GetExtent().x, 1.3f) << kind;
    }
    EXPECT_GT(GetLightVolumeMesh(1)->GetVertexCount(), GetLightVolumeMesh(0)->GetVertexCount());
    const AABB pyramid = GetLightVolumeMesh(2)->GetBounds();
    EXPECT_NEAR(0.5f, pyramid.GetCenter().z, 1e-5f);
    EXPECT_NEAR(1.0f, pyramid.GetExtent().x, 1e-5f);
}

// A target without a depth surface with stencil cannot hold the base pass's depth and stencil: a
// camera drawing into it renders forward.
TEST_F(DrawTest, DeferredNeedsATargetWithDepth)
{
    ASSERT_TRUE(gGraphicsCaps.hasDeferredLighting);
    EXPECT_TRUE(CanRenderDeferred(nullptr));
    for (int depth : {0, 1, 2})
    {
        RenderTexture* target =
            static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        target->ChangeWidth(16);
        target->ChangeHeight(16);
        target->ChangeDepthFormat(depth);
        ASSERT_TRUE(target->Create());
        EXPECT_EQ(depth == 2, CanRenderDeferred(target)) << depth;
        DeleteObject(target);
    }
    const bool saved = gGraphicsCaps.hasDeferredLighting;
    gGraphicsCaps.hasDeferredLighting = false;
    EXPECT_FALSE(CanRenderDeferred(nullptr));
    gGraphicsCaps.hasDeferredLighting = saved;
}
