// Lights through the forward and vertex-lit loops, and cookies alike on the forward and deferred
// paths, on llvmpipe (frames in build/test-frames/draw_*.png). The fixture: DrawTest.h.
#include "render/tests/DrawTest.h"

// Lights through the forward loop's lit test shader: ambient 0.2 grey and a white directional
// light (intensity 1) along (0, -0.866, 0.5). Quad A faces the camera
// (N.L 0.5), B and C lean so that N.L is 0; a red point light of render mode 1 in front of C
// adds C's additive pass and reaches neither A nor B. On the vertex-lit path the fixed-function
// pass lights A brighter than B.
TEST_F(DrawTest, LightsThroughTheForwardAndVertexLitLoops)
{
    // The point light's fall-off is the built-in attenuation texture, which lives on the context it
    // was made on: a process of its own, whose built-in set is made on this context.
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InitBuiltinTextures();
    ASSERT_NE(nullptr, GetAttenuationTexture());
    Material* white = LitWhite();
    RenderSettings* settings =
        static_cast<RenderSettings*>(CreateObjectOfClass(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->ResetDefaults();
    settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    m_Assets.push_back(settings);
    SetManagerAt(kRenderSettingsManager, settings);
    settings->OnAfterLoad(kDidLoadFromDisk);
    struct Unset
    {
        ~Unset() { SetManagerAt(kRenderSettingsManager, nullptr); }
    } unset;

    const Vector3f facing(0, 0, -1), leaning(0, -0.5f, -0.8660254f);
    auto litQuad = [&](const char* name, const Vector3f& position, const Vector3f& normal) {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(mesh);
        const Vector3f v[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0)};
        const Vector3f n[4] = {normal, normal, normal, normal};
        mesh->SetVertices(v, 4);
        mesh->SetNormals(n, 4);
        const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        MeshRenderer* renderer = MakeQuad(name, position, 0.7f, white);
        static_cast<MeshFilter*>(FindComponentOfClass(renderer->GetGameObject(), MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(mesh));
        return renderer;
    };
    litQuad("A", Vector3f(-1.8f, 0, 5), facing);
    litQuad("B", Vector3f(0, 0, 5), leaning);
    litQuad("C", Vector3f(1.8f, 0, 5), leaning);

    auto makeLight = [&](const char* name, int type, const Vector3f& position, const Quaternionf& rotation) {
        GameObject* go = MakeObject(name, position, false);
        go->QueryTransform()->SetRotation(rotation);
        Light* light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
        light->SetType(type);
        go->Activate();
        light->OnAfterLoad(kDidLoadFromDisk);
        return light;
    };
    // Turned 60 degrees about x: forward (0, -0.866, 0.5).
    Light* sun = makeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
    sun->SetColor(ColorRGBAf(1, 1, 1, 1));
    sun->SetIntensity(1.0f);
    ASSERT_NEAR(0.5f, sun->GetForward().z, 1e-4f);
    ASSERT_NEAR(-0.866f, sun->GetForward().y, 1e-3f);

    Camera* camera = BlueCamera();
    Frame();
    const TestFrame forward = Shot("draw_lit_forward");
    const unsigned char* a = forward.At(12, 32);
    const unsigned char* b = forward.At(32, 32);
    EXPECT_TRUE(RGBNear(a, 178, 178, 178, 2)) << PixelText(a);
    EXPECT_TRUE(RGBNear(b, 51, 51, 51, 2)) << PixelText(b);

    Light* red = MakeLight("red", kLightPoint, Vector3f(1.8f, -0.3f, 4.48f), Quaternionf::identity());
    red->SetColor(ColorRGBAf(1, 0, 0, 1));
    red->SetRange(1.0f);
    red->SetRenderMode(1);
    Frame();
    const TestFrame added = Shot("draw_lit_forward_add");
    // Pixel (52, 31) sees C at (1.849, -0.045, 5), 0.581 from the light (range 1): the squared
    // distance over the squared range is 0.338, below 0.64, so the fall-off is
    // 1 / (1 + 25 x 0.338) = 0.106; N.L 0.994; red gains 0.105 x 255 = 26.8 over the ambient 51.
    const unsigned char* c = added.At(52, 31);
    EXPECT_NEAR(26.8, c[0] - c[1], 2) << PixelText(c);
    EXPECT_NEAR(51, c[1], 1) << PixelText(c);
    // Near C's top right corner, 1.07 from the light, beyond its range: the ambient alone.
    EXPECT_TRUE(RGBNear(added.At(57, 37), 51, 51, 51, 2)) << PixelText(added.At(57, 37));
    EXPECT_TRUE(RGBNear(added.At(12, 32), 178, 178, 178, 2)) << PixelText(added.At(12, 32));
    EXPECT_TRUE(RGBNear(added.At(32, 32), 51, 51, 51, 2)) << PixelText(added.At(32, 32));

    camera->SetRenderingPath(kRenderPathVertex);
    Frame();
    const TestFrame vertexLit = Shot("draw_lit_vertex");
    EXPECT_GT(vertexLit.At(12, 32)[1], vertexLit.At(32, 32)[1] + 40)
        << PixelText(vertexLit.At(12, 32)) << " against " << PixelText(vertexLit.At(32, 32));
}

// Cookies shape a light alike on both paths: a dim white directional light through a cookie of
// stripes one texel wide (repeating every 10 units, the light's default cookie size), and the red
// point light through a cube map cookie whose +z face is dark on its -x half. Each case is drawn
// forward and deferred under the sun; every pixel agrees within 4 levels and the named points
// read the cookie's light or its shadow.
TEST_F(DrawTest, CookiesShapeTheLightAlikeOnBothPaths)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    const Vector3f facing(0, 0, -1), leaning(0, -0.5f, -0.8660254f);
    LitQuad("A", Vector3f(-1.8f, 0, 5), facing, white);
    LitQuad("B", Vector3f(0, 0, 5), leaning, white);
    LitQuad("C", Vector3f(1.8f, 0, 5), leaning, white);
    Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
    sun->SetColor(ColorRGBAf(1, 1, 1, 1));
    sun->SetIntensity(1.0f);

    // Stripes: texel columns 0, 2, 4, ... lit, the others dark; repeating.
    Texture2D* stripes =
        static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(stripes);
    stripes->ResetDefaults();
    ASSERT_TRUE(stripes->InitTexture(16, 16, kTexFormatAlpha8, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            stripes->GetRawImageData()[y * 16 + x] = x % 2 == 0 ? 255 : 0;
    stripes->Apply(false, false);
    // The cube: every face lit but +z (the fifth), dark where its s is below one half (towards -x).
    Cubemap* cube = CreateCubemap();
    m_Assets.push_back(cube);
    ASSERT_TRUE(cube->InitCubemap(16, 16, kTexFormatAlpha8, 0));
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                cube->GetRawImageData()[face * 256 + y * 16 + x] = face == 4 && x < 8 ? 0 : 255;
    cube->Apply(false, false);

    struct Point
    {
        int x, y, r, g, b;
    };
    struct Case
    {
        const char* name;
        std::function<Light*()> make;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"directional_cookie",
         [&] {
             // Shining along +z: N.L 1 on A, 0.866 on B and C; intensity 0.25.
             Light* light = MakeLight("striped", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf::identity());
             light->SetColor(ColorRGBAf(1, 1, 1, 1));
             light->SetIntensity(0.25f);
             light->SetRenderMode(1);
             light->SetCookie(PPtr<Texture>(stripes));
             light->OnAfterLoad(kDidLoadFromDisk);
             return light;
         },
         // The cookie is read at x / 10 + 0.5 (texel column 16 (x / 10 + 0.5) - 0.5): pixel 35
         // sees B at x 0.316, column 8.01 (lit 0.995), so B gains 0.995 x 0.25 x 0.866 x 255 =
         // 54.9 over the ambient 51; pixel 28 sees x -0.316, column 6.99 (lit 0.005), and keeps
         // 51. Pixel 14 sees A at x -1.579, column 4.97 (lit 0.026): the sun's 178.5 and 1.7.
         {{35, 31, 106, 106, 106}, {28, 31, 51, 51, 51}, {14, 31, 180, 180, 180}}},
        {"point_cookie",
         [&] {
             Light* light = MakeLight("red", kLightPoint, Vector3f(1.8f, -0.3f, 4.48f), Quaternionf::identity());
             light->SetColor(ColorRGBAf(1, 0, 0, 1));
             light->SetRange(1.0f);
             light->SetRenderMode(1);
             light->SetCookie(PPtr<Texture>(cube));
             light->OnAfterLoad(kDidLoadFromDisk);
             return light;
         },
         // Pixel (52, 31) sees C at x 1.849, on the lit half of the +z face: the fall-off alone,
         // 26.8 more red (as without the cookie). Pixel (49, 31) sees x 1.579, 0.221 towards -x
         // at 0.52 along z: s 0.29, on the dark half, the ambient 51.
         {{52, 31, 78, 51, 51}, {49, 31, 51, 51, 51}}},
    };
    Camera* camera = BlueCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = c.make();
        ASSERT_TRUE(light->HasCookie());
        camera->SetRenderingPath(kRenderPathForward);
        Frame();
        const TestFrame forward = Shot(std::string("draw_cookie_forward_") + c.name);
        camera->SetRenderingPath(kRenderPathPrePass);
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        const TestFrame deferred = Shot(std::string("draw_cookie_deferred_") + c.name);
        ExpectFramesWithin(forward, deferred, 4);
        for (const TestFrame* frame : {&forward, &deferred})
            for (const Point& p : c.points)
                EXPECT_TRUE(RGBNear(frame->At(p.x, p.y), p.r, p.g, p.b, 3))
                    << (frame == &forward ? "forward " : "deferred ") << p.x << ", " << p.y << ": "
                    << PixelText(frame->At(p.x, p.y));
        light->SetEnabled(false);
    }
}
