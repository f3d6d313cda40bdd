// The base map and alphamaps, the splat materials' passes, and the per-camera renderer sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/tests/PlayerLoopDouble.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/material/Material.h"
#include "gfx/tests/GfxTestSupport.h"
#include "terrain/tests/TerrainDeviceTest.h"
#include "core/GameManager.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "textures/Texture2D.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "terrain/SceneTerrain.h"
#include "terrain/SplatMaterials.h"
#include "terrain/TerrainManager.h"
#include "terrain/TerrainPatchRenderer.h"
#include "terrain/tests/TerrainTestSupport.h"

namespace
{
// Owns a device: shaders only build with one, and the textures upload.
class SplatTest : public TerrainDeviceTest
{
protected:
    // A zero-height terrain with tiny maps keeps expected values easy to compute. A base map
    // resolution of 8 gives the 64 texels the tests count, and an alphamap resolution of 4 gives
    // 16 texels per weight texture.
    TerrainData* Flat()
    {
        TerrainData* data = Keep(MakeTerrainData(0, [](int, int) { return 0; }));
        data->GetSplatDatabase().m_BaseMapResolution = 8;
        data->GetSplatDatabase().m_AlphamapResolution = 4;
        return data;
    }
    Shader* CompileShader(const char* text)
    {
        // The shader is created as a bare object, so the load steps are driven by hand. The script
        // text has to be in place before OnAfterLoad, the step that takes it up.
        Shader* shader = Keep(static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        shader->SetScriptText(text);
        shader->OnAfterLoad(kDidLoadFromDisk);
        return shader;
    }
};

// Copies the base map out as one 32-bit value per pixel, so the size is width times height and not
// a byte count. As the expected values below show, green sits at bits 8 to 15, blue at bits 16 to
// 23 and alpha in the top byte. GetBaseMap must already return a texture here, because the pointer
// is used unchecked.
std::vector<uint32_t> BaseMapTexels(TerrainData& data)
{
    Texture2D* map = data.GetSplatDatabase().GetBaseMap();
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(map->GetRawImageData());
    return std::vector<uint32_t>(texels, texels + map->PixelDataWidth() * map->PixelDataHeight());
}

// The property names matter: the pass test looks up _Control and _Splat0 to _Splat3 on the
// materials built from this shader. One pass takes four layers, and Geometry-100 is queue 2000 -
// 100 = 1900. The text is also reused under another name as the add pass.
const char* kSplatShader = R"(Shader "Tests/Splat4" {
    Properties {
        _Control ("Control", 2D) = "red" {}
        _Splat0 ("Layer 0", 2D) = "white" {}
        _Splat1 ("Layer 1", 2D) = "white" {}
        _Splat2 ("Layer 2", 2D) = "white" {}
        _Splat3 ("Layer 3", 2D) = "white" {}
        _MainTex ("Base", 2D) = "white" {}
    }
    SubShader {
        Tags { "SplatCount" = "4" "Queue" = "Geometry-100" }
        Pass { Color (1,1,1,1) }
    }
})";
}  // namespace

// With no layers at all, every bit of a texel is set, alpha included. Once a layer is present the
// other tests expect a zero top byte instead.
TEST_F(SplatTest, NoSplatsGiveAWhiteBaseMap)
{
    TerrainData* data = Flat();
    data->GetSplatDatabase().GenerateBaseMap(true);
    const std::vector<uint32_t> texels = BaseMapTexels(*data);
    ASSERT_EQ(64u, texels.size());
    for (uint32_t t : texels)
        EXPECT_EQ(0xFFFFFFFFu, t);
    EXPECT_FALSE(data->GetSplatDatabase().IsBaseMapDirty());
}

TEST_F(SplatTest, ALayerWithoutAlphamapGetsARedOneAndFullWeight)
{
    TerrainData* data = Flat();
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>(Solid(4, 0, 200, 100));
    data->GetSplatDatabase().m_Splats.push_back(splat);
    // Creates the missing weight textures for the layers present. Each holds four layers, one per
    // channel, so a single layer needs one texture.
    data->GetSplatDatabase().CompleteAlphaTextures();
    ASSERT_EQ(1u, data->GetSplatDatabase().m_AlphaTextures.size());
    Texture2D* alpha = data->GetSplatDatabase().GetAlphaTexture(0);
    ASSERT_NE(nullptr, alpha);
    // The database created this texture itself, so it did not pass through Keep and is added to
    // the fixture's object list by hand.
    m_Objects.push_back(alpha);
    EXPECT_EQ(kTexFormatARGB32, alpha->GetTextureFormat());
    EXPECT_STREQ("SplatAlpha 0", alpha->GetName());
    // ARGB32 stores its bytes as alpha, red, green, blue. Index 1 is therefore red, the weight of
    // layer 0, at full strength.
    const uint8_t* argb = alpha->GetRawImageData();
    EXPECT_EQ(0, argb[0]);
    EXPECT_EQ(255, argb[1]);
    EXPECT_EQ(0, argb[2]);
    data->GetSplatDatabase().GenerateBaseMap(true);
    // 255 × channel >> 8, alpha untouched.
    for (uint32_t t : BaseMapTexels(*data))
        EXPECT_EQ((uint32_t)((200 * 255 >> 8) << 8 | (100 * 255 >> 8) << 16), t);
}

// Weights summing past 255 stay at white in each channel instead of carrying into the next one;
// a missing layer texture counts as white and is reported with its index.
TEST_F(SplatTest, OverfullWeightsSaturateAndAMissingLayerIsWhite)
{
    TerrainData* data = Flat();
    SplatDatabase& splats = data->GetSplatDatabase();
    for (int i = 0; i < 2; ++i)
    {
        SplatPrototype splat;
        splat.texture = PPtr<Texture2D>(i == 0 ? Solid(4, 255, 255, 255) : nullptr);
        splat.tileSize = Vector2f(0.0f, -1.0f);  // guarded: one copy over the terrain
        splats.m_Splats.push_back(splat);
    }
    // Red and green weigh layers 0 and 1, both at 255. Each white layer adds 255 * 255 >> 8 = 254
    // per channel, and the sum of 508 must clamp to 255. If the missing layer added nothing, the
    // texels would read 0x00FEFEFE.
    Texture2D* weights = Solid(4, 255, 255, 0);
    splats.m_AlphaTextures.push_back(PPtr<Texture2D>(weights));
    ConsoleCapture console;
    splats.GenerateBaseMap(true);
    // The report comes once per generation, not once for each of the 64 texels.
    EXPECT_EQ(1, console.CountContaining("Terrain splat 1 is null."));
    for (uint32_t t : BaseMapTexels(*data))
        EXPECT_EQ(0x00FFFFFFu, t);
}

TEST_F(SplatTest, AMisSizedFirstAlphamapWarnsAndSetsTheResolution)
{
    TerrainData* data = Flat();
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.m_AlphamapResolution = 512;
    SplatPrototype splat;
    // The layer needs no texture, since only its weights are read back.
    splats.m_Splats.push_back(splat);
    splats.m_AlphaTextures.push_back(PPtr<Texture2D>(Solid(256, 255, 0, 0)));
    ConsoleCapture console;
    std::vector<uint8_t> out;
    splats.ReadAlphamaps(out);
    EXPECT_EQ(1, console.CountContaining("texture size doesn't match alphamap resolution setting"));
    EXPECT_EQ(256, splats.m_AlphamapResolution);
    // The texture's real size wins over the setting of 512. The output holds one byte per texel
    // and layer, here 256 * 256 * 1 = 65536.
    ASSERT_EQ(256u * 256u, out.size());
    EXPECT_EQ(255, out[1000]);
}

// Six layers at four per pass need two passes. Layers 4 and 5 land in the second one's _Splat0 and
// _Splat1, and its other two slots must be empty.
TEST_F(SplatTest, SixLayersDrawInTwoPassesWithTheLastChannelsCleared)
{
    TerrainData* data = Flat();
    for (int i = 0; i < 6; ++i)
    {
        SplatPrototype splat;
        splat.texture = PPtr<Texture2D>(Solid(2, (uint8_t)(40 * i), 0, 0));
        splat.tileSize = Vector2f(16.0f, 8.0f);
        splat.tileOffset = Vector2f(i == 1 ? 4.0f : 0.0f, 0.0f);
        data->GetSplatDatabase().m_Splats.push_back(splat);
    }
    data->GetSplatDatabase().CompleteAlphaTextures();
    for (const PPtr<Texture2D>& alpha : data->GetSplatDatabase().m_AlphaTextures)
        m_Objects.push_back(alpha.Dereference());
    // The add pass is found by its built-in name in the name map.
    ScriptMapper* mapper =
        Keep(static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    std::string addPass = kSplatShader;
    // The 12 is the length of "Tests/Splat4". The name inside the shader text is swapped so that
    // it agrees with the name it is registered under.
    addPass.replace(addPass.find("Tests/Splat4"), 12, "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    mapper->AddShader(CompileShader(addPass.c_str()), "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    // The mapper slot is global, so the previous manager is put back by a destructor. That also
    // covers a failed ASSERT, which returns from the test early. Because restore is declared
    // before materials, the materials are destroyed while the test's mapper is still installed.
    GameManager* savedMapper = GetManagerPtrAt(kScriptMapperManager);
    SetManagerAt(kScriptMapperManager, mapper);
    struct Restore
    {
        GameManager* saved;
        ~Restore() { SetManagerAt(kScriptMapperManager, saved); }
    } restore{savedMapper};
    Material* materialTemplate = Keep(Material::CreateMaterial(CompileShader(kSplatShader), 0));
    SplatMaterials materials{PPtr<TerrainData>(data)};
    int passes = 0;
    ConsoleCapture console;
    Material** list = materials.GetSplatMaterials(materialTemplate, passes);
    ASSERT_EQ(2, passes);
    FastPropertyName splat0("_Splat0"), splat1("_Splat1"), splat2("_Splat2"), splat3("_Splat3"), control("_Control");
    EXPECT_EQ(data->GetSplatDatabase().m_Splats[4].texture.Dereference(), list[1]->GetTexture(splat0));
    EXPECT_EQ(data->GetSplatDatabase().m_Splats[5].texture.Dereference(), list[1]->GetTexture(splat1));
    EXPECT_EQ(nullptr, list[1]->GetTexture(splat2));
    EXPECT_EQ(nullptr, list[1]->GetTexture(splat3));
    EXPECT_EQ(data->GetSplatDatabase().GetAlphaTexture(1), list[1]->GetTexture(control));
    // The add pass is queued one step after the first, 1901 against 1900, so it draws over what
    // the first pass laid down.
    EXPECT_EQ(list[0]->GetRenderQueue() + 1, list[1]->GetRenderQueue());
    EXPECT_EQ(1900, list[0]->GetRenderQueue());
    // The same template again reuses the materials.
    int again = 0;
    EXPECT_EQ(list[0], materials.GetSplatMaterials(materialTemplate, again)[0]);
    // The pass count is written on the reuse path too, not only when materials are built.
    EXPECT_EQ(2, again);
}

namespace
{
class SceneTerrainTest : public SplatTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the camera is created on top of what it prepares.
        // Teardown goes the other way and clears the current camera before the base class cleans
        // up.
        SplatTest::SetUp();
        m_Camera = MakeCamera();
        GetCameraManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        GetCameraManager().SetCurrentCamera(nullptr);
        SplatTest::TearDown();
    }
    Camera* MakeCamera()
    {
        return Keep(static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    }
    GameObject* MakePlace(const Vector3f& position)
    {
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        // The Transform is added explicitly because the next line uses QueryTransform without a
        // check.
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        go->QueryTransform()->SetPosition(position);
        m_Objects.push_back(go);
        return go;
    }
    Camera* m_Camera = nullptr;
    TestPlayerClock m_Clock;
};
}  // namespace

TEST_F(SceneTerrainTest, SetsLiveOneHundredFramesUnusedAndDieWhenTheTerrainMoves)
{
    TerrainData* data = Flat();
    GameObject* place = MakePlace(Vector3f(0, 0, 0));
    SceneTerrain terrain(PPtr<TerrainData>(data), place);
    TerrainManager manager;
    manager.AddTerrain(&terrain);
    // Adding the same terrain twice must leave one entry in the list.
    manager.AddTerrain(&terrain);
    EXPECT_EQ(1u, manager.GetTerrainList().size());
    EXPECT_EQ(&terrain, manager.GetActiveTerrain());
    ConsoleCapture quiet;
    m_Clock.frame = 100;
    manager.CullAllTerrains(~0u);
    // Nothing is rendered in these tests, so the camera's intermediate renderers are emptied by
    // hand after each cull.
    m_Camera->GetIntermediateRenderers().Clear(0);
    ASSERT_EQ(1u, terrain.GetCameraRenderers().size());
    TerrainPatchRenderer* first = terrain.GetCameraRenderers()[0].patchRenderer;
    EXPECT_EQ(first, terrain.FindCameraRenderers());
    // A second camera gets a set of its own.
    Camera* other = MakeCamera();
    GetCameraManager().SetCurrentCamera(other);
    m_Clock.frame = 150;
    manager.CullAllTerrains(~0u);
    other->GetIntermediateRenderers().Clear(0);
    EXPECT_EQ(2u, terrain.GetCameraRenderers().size());
    GetCameraManager().SetCurrentCamera(m_Camera);
    // Frame 200: 100 frames unused still kept; 201: gone (and rebuilt for this cull).
    m_Clock.frame = 200;
    terrain.ExpireCameraRenderers();
    EXPECT_EQ(2u, terrain.GetCameraRenderers().size());
    m_Clock.frame = 201;
    terrain.ExpireCameraRenderers();
    ASSERT_EQ(1u, terrain.GetCameraRenderers().size());
    EXPECT_EQ(other->GetInstanceID(), terrain.GetCameraRenderers()[0].cameraID);
    // Moving the terrain drops every set.
    place->QueryTransform()->SetPosition(Vector3f(1, 0, 0));
    GetCameraManager().SetCurrentCamera(other);
    // The same cull drops the old set and builds one for the current camera at the new position,
    // so the count is 1 and not 0.
    manager.CullAllTerrains(~0u);
    other->GetIntermediateRenderers().Clear(0);
    ASSERT_EQ(1u, terrain.GetCameraRenderers().size());
    EXPECT_EQ(Vector3f(1, 0, 0), terrain.lastPosition);
    manager.RemoveTerrain(&terrain);
    EXPECT_EQ(nullptr, manager.GetActiveTerrain());
    EXPECT_TRUE(manager.GetTerrainList().empty());
}

// Sets are keyed by the camera's instance ID: a camera destroyed loses its set at the next cull,
// and a camera outside the terrain's layer never gets one.
TEST_F(SceneTerrainTest, ACameraThatIsGoneOrBlindToTheLayerHasNoSet)
{
    TerrainData* data = Flat();
    GameObject* place = MakePlace(Vector3f(0, 0, 0));
    place->SetLayer(3);
    SceneTerrain terrain(PPtr<TerrainData>(data), place);
    TerrainManager manager;
    manager.AddTerrain(&terrain);
    ConsoleCapture quiet;
    // The mask has every bit but bit 3, the terrain's layer, so this camera cannot see the
    // terrain.
    m_Camera->SetCullingMask(~(1u << 3));
    manager.CullAllTerrains(~0u);
    EXPECT_TRUE(terrain.GetCameraRenderers().empty());
    EXPECT_EQ(nullptr, terrain.FindCameraRenderers());
    // Not in the mask given to the cull: the terrain is not touched at all.
    m_Camera->SetCullingMask(~0u);
    // A mask of 1 admits layer 0 only. The camera now sees layer 3, so it is the cull's own mask
    // that shuts the terrain out.
    manager.CullAllTerrains(1u);
    EXPECT_TRUE(terrain.GetCameraRenderers().empty());
    Camera* doomed = MakeCamera();
    GetCameraManager().SetCurrentCamera(doomed);
    manager.CullAllTerrains(~0u);
    doomed->GetIntermediateRenderers().Clear(0);
    ASSERT_EQ(1u, terrain.GetCameraRenderers().size());
    // The camera leaves the fixture's list before it is deleted, or the list would keep a dangling
    // pointer.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), doomed));
    DeleteObject(doomed);
    GetCameraManager().SetCurrentCamera(m_Camera);
    // The frame number has not moved since the set was made, so age cannot explain its removal.
    // One cull both drops the destroyed camera's set and adds one for m_Camera.
    manager.CullAllTerrains(~0u);
    m_Camera->GetIntermediateRenderers().Clear(0);
    ASSERT_EQ(1u, terrain.GetCameraRenderers().size());
    EXPECT_EQ(m_Camera->GetInstanceID(), terrain.GetCameraRenderers()[0].cameraID);
    manager.RemoveTerrain(&terrain);
}

// The loading thread leaves the base map to the main-thread step after it (reading the layer
// textures there, before their own activation, left loaded textures blank on the device).
TEST_F(SplatTest, TheThreadedStepLeavesTheBaseMapToTheMainThread)
{
    TerrainData* data = Flat();
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>(Solid(4, 0, 0, 255));
    data->GetSplatDatabase().m_Splats.push_back(splat);
    data->GetSplatDatabase().m_AlphaTextures.push_back(PPtr<Texture2D>(Solid(4, 255, 0, 0)));
    data->OnAfterLoadThreaded();
    // No base map may exist after the threaded step. OnAfterLoad must follow it, and only then is
    // the map generated and uploaded.
    EXPECT_EQ(nullptr, data->GetSplatDatabase().GetBaseMap());
    data->OnAfterLoad(kDidLoadThreaded);
    Texture2D* map = data->GetSplatDatabase().GetBaseMap();
    ASSERT_NE(nullptr, map);
    EXPECT_NE(0, map->GetInstanceID());
    EXPECT_EQ(13, map->GetHideFlags());
    EXPECT_TRUE(map->IsUploaded());
    for (uint32_t t : BaseMapTexels(*data))
        EXPECT_EQ((uint32_t)(255 * 255 >> 8) << 16, t);
}
