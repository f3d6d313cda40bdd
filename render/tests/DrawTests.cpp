// Drawing through the cameras: mesh renderers, the render-loop dispatch, the camera's clear and
// render sequence, image filters, depth textures, dynamic batching and the skybox, on llvmpipe
// (frames in build/test-frames/draw_*.png). The fixture: DrawTest.h.
#include "render/batching/BatchRenderer.h"
#include "render/tests/DrawTest.h"

// The mesh filter hands its mesh to a renderer added later, a transparent quad blends over the
// opaque one behind it, and the depth test keeps the nearer opaque quad when they swap.
TEST_F(DrawTest, OpaqueThenTransparentOverTheSolidClear)
{
    BlueCamera();
    MeshRenderer* red = MakeQuad("red", Vector3f(0, 0, 5), 2.0f, Colour(ColorRGBAf(1, 0, 0, 1), 2000));
    MeshRenderer* green = MakeQuad("green", Vector3f(0, 0, 4), 1.0f, Colour(ColorRGBAf(0, 1, 0, 0.5f), 3000));
    EXPECT_EQ(m_Quad, red->GetCachedMesh());
    Frame();
    const TestFrame blended = Shot("draw_blended");
    const unsigned char* centre = blended.At(32, 32);
    EXPECT_TRUE(RGBNear(centre, 127, 127, 0, 1) || RGBNear(centre, 128, 128, 0, 1)) << PixelText(centre);
    EXPECT_TRUE(RGBNear(blended.At(0, 0), 0, 0, 255, 0)) << PixelText(blended.At(0, 0));
    // Between the quads' edges: the opaque red alone.
    EXPECT_TRUE(RGBNear(blended.At(32, 50), 255, 0, 0, 0)) << PixelText(blended.At(32, 50));

    // Swapped and the red one made small: red in the middle, the transparent green around it
    // over the clear.
    red->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 3));
    red->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(0.4f, 0.4f, 0.4f));
    green->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 5));
    Frame();
    const TestFrame swapped = Shot("draw_swapped");
    EXPECT_TRUE(RGBNear(swapped.At(32, 32), 255, 0, 0, 0)) << PixelText(swapped.At(32, 32));
    EXPECT_TRUE(RGBNear(swapped.At(39, 32), 0, 128, 127, 1)) << PixelText(swapped.At(39, 32));
    EXPECT_TRUE(RGBNear(swapped.At(0, 0), 0, 0, 255, 0)) << PixelText(swapped.At(0, 0));
}

// Two half-transparent quads of one queue blend farthest first, in the order of this frame's
// depths: the loop may start from the order it sorted the same passes into last frame, never keep
// it when the depths have crossed.
TEST_F(DrawTest, TransparentOrderFollowsEachFramesDepths)
{
    BlueCamera();
    MeshRenderer* red = MakeQuad("red", Vector3f(0, 0, 5), 1.0f, Colour(ColorRGBAf(1, 0, 0, 0.5f), 3000));
    MeshRenderer* green = MakeQuad("green", Vector3f(0, 0, 4), 1.0f, Colour(ColorRGBAf(0, 1, 0, 0.5f), 3000));
    struct Step
    {
        float redDepth, greenDepth;
        int r, g, b;  // the centre: blue, then the farther quad, then the nearer one
    };
    const Step steps[] = {
        {5, 4, 64, 128, 64},  // green nearer
        {4, 5, 128, 64, 64},  // crossed: red nearer
        {4, 5, 128, 64, 64},  // unchanged
        {5, 4, 64, 128, 64},  // crossed back
    };
    int index = 0;
    for (const Step& step : steps)
    {
        red->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, step.redDepth));
        green->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, step.greenDepth));
        Frame();
        const TestFrame frame = ReadTestFrame(64, 64);
        EXPECT_TRUE(RGBNear(frame.At(32, 32), step.r, step.g, step.b, 1)) << "step " << index << ": "
                                                                          << PixelText(frame.At(32, 32));
        ++index;
    }
}

// Queue 2500 is the last opaque queue; a camera asked to render from its own "OnPostRender" is
// refused with a warning once per attempt and the frame still completes.
TEST_F(DrawTest, QueueSplitAndRenderingFromInsideTheRender)
{
    Camera* camera = MakeCamera("camera", 0, true);
    MakeQuad("last opaque", Vector3f(0, 0, 5), 1.0f, Colour(ColorRGBAf(1, 0, 0, 1), 2500));
    MakeQuad("first transparent", Vector3f(0, 0, 6), 1.0f, Colour(ColorRGBAf(0, 1, 0, 1), 2501));
    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    int attempts = 0;
    probe->onMessage = [&](MessageProbe&, const std::string& message) {
        if (message != "OnPostRender")
            return;
        ++attempts;
        CullResults again;
        camera->Render(again, 2);
    };
    ConsoleCapture console;
    Frame();
    Frame();
    EXPECT_EQ(2, attempts);
    EXPECT_EQ(2, console.CountMessage("Attempting to render from a camera that is currently rendering. Create a copy "
                                      "of the camera (Camear.CopyFrom) if you wish to do this."));
    EXPECT_EQ(2, CountLog("camera OnPreRender"));
    const CameraRenderLoop& loop = camera->GetRenderLoop();
    ASSERT_EQ(1u, loop.opaqueObjects.size());
    ASSERT_EQ(1u, loop.transparentObjects.size());
    EXPECT_EQ(2500, loop.opaqueObjects[0].queue);
    EXPECT_EQ(2501, loop.transparentObjects[0].queue);
    EXPECT_FALSE(camera->IsRendering());
}

// A six-pass skybox draws one quad per pass, face 0 (ahead, +z) with pass 0.
TEST_F(DrawTest, SixPassSkyboxDrawsSixQuadsInFaceOrder)
{
    Camera* camera = MakeCamera("camera", 0, false);
    Shader* shader = LoadTestShader("SixFaces.shader");
    m_Assets.push_back(shader);
    Material* sky = Material::CreateMaterial(shader, 0);
    m_Assets.push_back(sky);
    Frame();  // target, viewport and matrices of the camera
    GfxDevice& device = GetGfxDevice();
    device.Clear(7, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GLCallRecorder calls;
    RenderSkybox(sky, *camera);
    EXPECT_EQ(6, calls.Count("glDrawElements") + calls.Count("glDrawArrays"));
    const TestFrame frame = Shot("draw_skybox");
    EXPECT_TRUE(RGBNear(frame.At(32, 32), 255, 0, 0, 0)) << PixelText(frame.At(32, 32));
}

// A stored sub-mesh index outside the mesh (a large unsigned value reads as negative) draws and
// bounds with the nearest existing sub-mesh.
TEST_F(DrawTest, SubMeshIndicesAreClampedIntoTheMesh)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mesh);
    const Vector3f v[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(v, 4);
    mesh->SetSubMeshCount(2);
    const UInt32 first[3] = {0, 1, 2}, second[3] = {2, 1, 3};
    mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
    mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
    EXPECT_EQ(&mesh->GetSubMesh(1), &GetSubMeshClamped(*mesh, 5));
    EXPECT_EQ(&mesh->GetSubMesh(0), &GetSubMeshClamped(*mesh, -7));
    EXPECT_EQ(&mesh->GetSubMesh(0), &GetSubMeshClamped(*mesh, (int)0xfffffff0u));

    MeshRenderer* renderer = MakeQuad("clamped", Vector3f(0, 0, 5), 1.0f, Colour(ColorRGBAf(1, 1, 1, 1), 2000));
    static_cast<MeshFilter*>(FindComponentOfClass(renderer->GetGameObject(), MeshFilter::kClassID))
        ->SetSharedMesh(PPtr<Mesh>(mesh));
    renderer->SetSubsetIndex(0, -1);
    renderer->UpdateLocalAABB();
    const AABB& box = renderer->GetTransformInfo().localAABB;
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetCenter().x, box.GetCenter().x);
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetExtent().y, box.GetExtent().y);
}

// A final filter blitting through the inverting material turns the blue clear yellow; two filters
// on one game object run in component order (one added later on an earlier component runs
// first) and invert twice; an after-opaque filter runs before the transparent quad is drawn.
TEST_F(DrawTest, ImageFiltersRunInComponentOrderAfterTheCamera)
{
    Shader* invert = LoadDataShader("InvertFilter.shader");
    m_Assets.push_back(invert);
    g_FilterMaterial = Material::CreateMaterial(invert, 0);
    m_Assets.push_back(g_FilterMaterial);
    g_FilterRuns.clear();
    // The chain's plain copy finds "Hidden/BlitCopy" through the shader name map.
    Shader* copy = LoadDataShader("BlitCopy.shader");
    m_Assets.push_back(copy);
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper);
    mapper->AddShader(copy, "Hidden/BlitCopy");
    SetManagerAt(kScriptMapperManager, mapper);
    struct Unset
    {
        ~Unset() { SetManagerAt(kScriptMapperManager, nullptr); }
    } unset;
    ConsoleCapture console;

    Camera* camera = BlueCamera();
    GameObject& go = camera->GetGameObject();
    Component* first = Quarn::AddComponentByClassID(go, MessageProbe::kClassID, nullptr, nullptr, 0);
    Component* second = Quarn::AddComponentByClassID(go, MessageProbe::kClassID, nullptr, nullptr, 0);
    ASSERT_LT(go.GetComponentIndex(first), go.GetComponentIndex(second));

    AddCameraImageFilter(*camera, FilterOf(second));
    Frame();
    const TestFrame once = Shot("draw_filter_invert");
    EXPECT_TRUE(RGBNear(once.At(32, 32), 255, 255, 0, 1)) << PixelText(once.At(32, 32));
    EXPECT_TRUE(RGBNear(once.At(0, 63), 255, 255, 0, 1)) << PixelText(once.At(0, 63));
    ASSERT_EQ(1u, g_FilterRuns.size());

    g_FilterRuns.clear();
    AddCameraImageFilter(*camera, FilterOf(first));
    Frame();
    const TestFrame twice = Shot("draw_filter_twice");
    EXPECT_TRUE(RGBNear(twice.At(32, 32), 0, 0, 255, 1)) << PixelText(twice.At(32, 32));
    ASSERT_EQ(2u, g_FilterRuns.size());
    EXPECT_EQ(first, g_FilterRuns[0]);
    EXPECT_EQ(second, g_FilterRuns[1]);

    // After opaque geometry: the red quad is inverted to cyan, the transparent green one drawn
    // over it afterwards stays as drawn (half green over cyan).
    RemoveCameraImageFilter(*camera, FilterOf(first));
    RemoveCameraImageFilter(*camera, FilterOf(second));
    ImageFilter opaque = FilterOf(first);
    opaque.afterOpaque = true;
    AddCameraImageFilter(*camera, opaque);
    MakeQuad("red", Vector3f(0, 0, 5), 2.0f, Colour(ColorRGBAf(1, 0, 0, 1), 2000));
    MakeQuad("green", Vector3f(0, 0, 4), 1.0f, Colour(ColorRGBAf(0, 1, 0, 0.5f), 3000));
    g_FilterRuns.clear();
    Frame();
    const TestFrame opaqueFrame = Shot("draw_filter_after_opaque");
    EXPECT_EQ(1u, g_FilterRuns.size());
    EXPECT_TRUE(RGBNear(opaqueFrame.At(32, 50), 0, 255, 255, 1)) << PixelText(opaqueFrame.At(32, 50));
    EXPECT_TRUE(RGBNear(opaqueFrame.At(32, 32), 0, 255, 127, 2)) << PixelText(opaqueFrame.At(32, 32));
    EXPECT_TRUE(RGBNear(opaqueFrame.At(0, 0), 255, 255, 0, 1)) << PixelText(opaqueFrame.At(0, 0));
    RemoveCameraImageFilter(*camera, opaque);
    EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
}

// The loops hand equal consecutive draws to the batcher: three small quads of one material draw
// with one call through the dynamic batch, and the picture is the one drawn quad by quad (a
// second material splits the run).
TEST_F(DrawTest, EqualNeighboursDrawAsOneDynamicBatch)
{
    BlueCamera();
    Material* red = Colour(ColorRGBAf(1, 0, 0, 1), 2000);
    MakeQuad("left", Vector3f(-2, 0, 6), 0.6f, red);
    MakeQuad("middle", Vector3f(0, 0, 6), 0.6f, red);
    MakeQuad("right", Vector3f(2, 0, 6), 0.6f, red);
    Frame();  // buffers made
    {
        GLCallRecorder calls;
        Frame();
        EXPECT_EQ(1, calls.Count("glDrawElements") + calls.Count("glDrawArrays"));
    }
    const TestFrame batched = Shot("draw_batched");
    for (int x : {12, 32, 52})
        EXPECT_TRUE(RGBNear(batched.At(x, 32), 255, 0, 0, 0)) << x << ": " << PixelText(batched.At(x, 32));
    EXPECT_TRUE(RGBNear(batched.At(22, 32), 0, 0, 255, 0)) << PixelText(batched.At(22, 32));

    MakeQuad("green", Vector3f(0, 2, 6), 0.6f, Colour(ColorRGBAf(0, 1, 0, 1), 2000));
    Frame();
    GLCallRecorder calls;
    Frame();
    EXPECT_EQ(2, calls.Count("glDrawElements") + calls.Count("glDrawArrays"));
    const TestFrame two = Shot("draw_batched_two_materials");
    EXPECT_TRUE(RGBNear(two.At(32, 52), 0, 255, 0, 0)) << PixelText(two.At(32, 52));
    EXPECT_TRUE(RGBNear(two.At(52, 32), 255, 0, 0, 0)) << PixelText(two.At(52, 32));
}

// Passes that differ only in their material, transform type or scale draw their parts from one
// chunk written before the first part: one upload of vertices and one of indices, no world matrix
// a part, as many draws as without the chunk, and the same picture to the last bit. The quads
// overlap far to near, so a part drawn out of order would show.
TEST_F(DrawTest, PassesDifferingInMaterialOrScaleDrawFromOneChunk)
{
    BlueCamera();
    Material* red = Colour(ColorRGBAf(1, 0, 0, 1), 3000);
    Material* green = Colour(ColorRGBAf(0, 1, 0, 1), 3000);
    Material* grey = Colour(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 3000);
    MakeQuad("far red", Vector3f(-1, -1, 9), 0.9f, red);
    MakeQuad("green", Vector3f(0, -0.5f, 8), 0.7f, green);
    MakeQuad("near red", Vector3f(0.5f, 0, 7), 0.6f, red);
    MeshRenderer* wide = MakeQuad("wide grey", Vector3f(0, 0.5f, 6), 0.5f, grey);
    wide->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(1.2f, 0.3f, 1));
    MakeQuad("nearest green", Vector3f(0.8f, 0.8f, 5), 0.4f, green);

    struct Counts
    {
        int draws, uploads, matrices;
    };
    auto drawn = [&](const char* name, Counts& counts) {
        Frame();  // buffers made
        GLCallRecorder calls;
        Frame();
        counts = Counts{calls.Count("glDrawElements") + calls.Count("glDrawArrays"), calls.Count("glBufferSubData"),
                        calls.Count("glUniformMatrix4fv")};
        return Shot(name);
    };
    Counts chunk{}, alone{};
    const TestFrame fromChunk = drawn("draw_chunk_run", chunk);
    ChunkRunMemberFunction member;
    ChunkRunWriteFunction write;
    BatchRenderer::GetChunkRunFunctions(kRendererMesh, member, write);
    BatchRenderer::SetChunkRunFunctions(kRendererMesh, nullptr, nullptr);
    const TestFrame withoutChunk = drawn("draw_chunk_run_without", alone);
    BatchRenderer::SetChunkRunFunctions(kRendererMesh, member, write);

    EXPECT_EQ(5, alone.draws);
    EXPECT_EQ(alone.draws, chunk.draws);
    EXPECT_EQ(2, chunk.uploads) << "the chunk's vertices and indices";
    EXPECT_EQ(0, alone.uploads);
    EXPECT_LT(chunk.matrices, alone.matrices);
    ExpectFramesWithin(withoutChunk, fromChunk, 0);
    // The wide grey quad, the nearest green over it, the near red over the green.
    EXPECT_TRUE(RGBNear(fromChunk.At(25, 35), 128, 128, 128, 1)) << PixelText(fromChunk.At(25, 35));
    EXPECT_TRUE(RGBNear(fromChunk.At(38, 37), 0, 255, 0, 0)) << PixelText(fromChunk.At(38, 37));
    EXPECT_TRUE(RGBNear(fromChunk.At(33, 31), 255, 0, 0, 0)) << PixelText(fromChunk.At(33, 31));
}

// A camera asking for both depth textures draws them before itself with the "RenderType"
// subshaders of the built-in depth shaders: inside its render the depth-normals texture holds the
// opaque quad (a normal towards the camera, a small depth) over its clear; both go back to the
// pool after the render.
TEST_F(DrawTest, DepthTexturesAreDrawnBeforeTheCamera)
{
    Material* white = LitWhite();
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper);
    for (const char* file : {"CameraDepthTexture.shader", "CameraDepthNormalTexture.shader"})
    {
        Shader* shader = LoadDataShader(file);
        m_Assets.push_back(shader);
        mapper->AddShader(shader, shader->GetName());
    }
    SetManagerAt(kScriptMapperManager, mapper);
    struct Unset
    {
        ~Unset() { SetManagerAt(kScriptMapperManager, nullptr); }
    } unset;

    Camera* camera = MakeCamera("camera", 0, true);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    camera->SetDepthTextureMode(3);
    Mesh* front = FrontQuadMesh();
    MeshRenderer* quad = MakeQuad("quad", Vector3f(0, 0, 5), 1.0f, white);
    static_cast<MeshFilter*>(FindComponentOfClass(quad->GetGameObject(), MeshFilter::kClassID))
        ->SetSharedMesh(PPtr<Mesh>(front));

    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    TestFrame normals;
    bool hadDepth = false;
    probe->onMessage = [&](MessageProbe&, const std::string& message) {
        if (message != "OnPostRender")
            return;
        CameraRenderLoop& loop = camera->GetRenderLoop();
        hadDepth = loop.depthTexture != nullptr;
        if (loop.depthNormalsTexture == nullptr)
            return;
        RenderTexture* active = RenderTexture::GetActive();
        RenderTexture::SetActive(loop.depthNormalsTexture);
        normals = Shot("draw_depth_normals");
        RenderTexture::SetActive(active);
    };
    ConsoleCapture console;
    Frame();
    EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
    EXPECT_TRUE(hadDepth);
    ASSERT_FALSE(normals.rgba.empty());
    const unsigned char* centre = normals.At(32, 32);
    EXPECT_TRUE(std::abs(centre[0] - 128) <= 1 && std::abs(centre[1] - 128) <= 1 && centre[2] < 8) << PixelText(centre);
    EXPECT_TRUE(RGBNear(normals.At(1, 1), 128, 128, 255, 1)) << PixelText(normals.At(1, 1));
    EXPECT_EQ(nullptr, camera->GetRenderLoop().depthTexture);
    EXPECT_EQ(nullptr, camera->GetRenderLoop().depthNormalsTexture);
    // The camera's own picture is unchanged by them.
    const TestFrame screen = Shot("draw_depth_camera");
    EXPECT_TRUE(RGBNear(screen.At(1, 1), 0, 0, 255, 0)) << PixelText(screen.At(1, 1));
}
