#include <string>

#include "foundation/Hash.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/material/Material.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/GfxTestSupport.h"
#include "player/GameObjectUtility.h"
#include "render/tests/CameraTestSupport.h"

TEST_F(CameraTest, LightmapIndicesOutsideTheByteAreRefused)
{
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10), false);
    struct Case
    {
        int index, stored;
        bool hasIndex, withTexture, logs;
    };
    const Case cases[] = {{-1, -1, false, false, false},
                          {256, -1, false, false, true},
                          {254, 254, true, false, false},
                          {3, 3, true, true, false}};
    for (const Case& c : cases)
    {
        ConsoleCapture log;
        r->SetLightmapIndex(c.index);
        EXPECT_EQ(c.stored, r->GetLightmapIndexInt()) << c.index;
        EXPECT_EQ(c.hasIndex, r->HasLightmapIndex()) << c.index;
        EXPECT_EQ(c.withTexture, r->IsLightmappedWithTexture()) << c.index;
        EXPECT_EQ(c.logs ? 1u : 0u, log.CountContaining("Lightmap index must be less than 256")) << c.index;
    }
}

TEST_F(CameraTest, SubsetIndicesFollowTheMaterialCount)
{
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10), false);
    r->SetMaterialCount(2);
    r->SetSubsetIndex(1, 0);
    ASSERT_EQ(2u, r->GetSubsetIndices().size());
    r->SetMaterialCount(3);
    ASSERT_EQ(3u, r->GetSubsetIndices().size());
    EXPECT_EQ(0, r->GetSubsetIndex(0));
    EXPECT_EQ(0, r->GetSubsetIndex(1));
    EXPECT_EQ(2, r->GetSubsetIndex(2));
    r->SetSortingOrder(2);
    EXPECT_EQ(0x00020000, r->GetSortingWord());
}

// Disabling a visible renderer tells it at once; re-enabling joins the scene at the next pending
// pass only.
TEST_F(CameraTest, DisablingAVisibleRendererSendsBecameInvisibleAtOnce)
{
    MakeCamera("eye", 0, false);
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10));
    Frame();
    ASSERT_TRUE(r->IsVisibleInScene());
    r->SetEnabled(false);
    EXPECT_EQ(1, CountLog("r OnBecameInvisible"));
    EXPECT_FALSE(r->IsInScene());
    r->SetEnabled(true);
    EXPECT_FALSE(r->IsInScene());
    EXPECT_EQ(1, Renderer::GetPendingRendererCount());
    RenderManager::UpdateAllRenderers();
    EXPECT_TRUE(r->IsInScene());
}

// The block's hash covers its float values only: the same values under other names hash alike,
// another value does not, and a renderer without a block hashes to 0.
// A script that hears "OnBecameInvisible" may destroy the renderer's game object there, whether
// the renderer is disabled or has left the view: nothing of the renderer is read afterwards, and
// the next frame goes on without it.
TEST_F(CameraTest, ARendererWhoseBecameInvisibleDestroysItsObjectIsNotReadAgain)
{
    for (const bool disable : {true, false})
    {
        SCOPED_TRACE(disable ? "disabled" : "out of view");
        TearDown();
        SetUp();
        Camera* eye = MakeCamera("eye", 0, false);
        BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10));
        GameObject* go = r->GetGameObjectPtr();
        const int32_t goID = go->GetInstanceID();
        auto* probe = static_cast<MessageProbe*>(FindComponentOfClass(*go, MessageProbe::kClassID));
        ASSERT_NE(nullptr, probe);
        probe->onMessage = [goID](MessageProbe&, const std::string& heard) {
            if (heard == "OnBecameInvisible")
                DestroyObjectImmediate(FindObjectInIDMap(goID));
        };
        Frame();
        ASSERT_TRUE(r->IsVisibleInScene());
        if (disable)
            r->SetEnabled(false);
        else
        {
            eye->SetCullingMask(0);
            Frame();
            Frame();
        }
        EXPECT_EQ(1, CountLog("r OnBecameInvisible"));
        EXPECT_EQ(nullptr, FindObjectInIDMap(goID));
        Frame();
    }
}

TEST_F(CameraTest, PropertyBlockHashCoversTheValues)
{
    BoxRenderer* a = MakeRenderer("a", Vector3f(0, 0, 10), false);
    BoxRenderer* b = MakeRenderer("b", Vector3f(0, 0, 10), false);
    EXPECT_EQ(0u, a->UpdatePropertyBlockHash());
    ASSERT_EQ(a->GetPropertyBlock(), a->GetPropertyBlock());
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    a->GetPropertyBlock()->AddVector(FastPropertyName("_Tint"), colour);
    a->GetPropertyBlock()->AddFloat(FastPropertyName("_Glow"), 2.0f);
    b->GetPropertyBlock()->AddVector(FastPropertyName("_Other"), colour);
    b->GetPropertyBlock()->AddFloat(FastPropertyName("_More"), 2.0f);
    const float values[5] = {0.25f, 0.5f, 0.75f, 1.0f, 2.0f};
    EXPECT_EQ(MurmurHash2(values, sizeof values, 0x9747b28c), a->UpdatePropertyBlockHash());
    EXPECT_EQ(a->GetPropertyBlockHash(), b->UpdatePropertyBlockHash());
    b->GetPropertyBlock()->SetFloat(FastPropertyName("_More"), 3.0f);
    EXPECT_NE(a->GetPropertyBlockHash(), b->UpdatePropertyBlockHash());
}

// The renderer's own material copies: made once per slot and kept in the slot; a slot past the
// list grows it, the slots between stay empty.
TEST_F(CameraTest, InstantiatedMaterialsAreTheRenderersOwnCopies)
{
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10), false);
    Material* shared = Material::CreateMaterial(nullptr, 0);
    shared->SetName("Stone");
    r->SetMaterialCount(1);
    r->SetMaterial(PPtr<Material>(shared), 0);

    Material* own = r->GetInstantiatedMaterial(0, true);
    ASSERT_NE(nullptr, own);
    EXPECT_NE(shared, own);
    EXPECT_STREQ("Stone (Instance)", own->GetName());
    EXPECT_EQ(own, r->GetMaterial(0).Dereference());
    EXPECT_EQ(own, r->GetInstantiatedMaterial(0, true)) << "the copy is made once";

    Material* third = r->GetInstantiatedMaterial(3, true);
    ASSERT_NE(nullptr, third);
    ASSERT_EQ(4, r->GetMaterialCount());
    EXPECT_EQ(third, r->GetMaterial(3).Dereference());
    EXPECT_EQ(nullptr, r->GetMaterial(1).Dereference());
    EXPECT_EQ(nullptr, r->GetMaterial(2).Dereference());
    DeleteObject(third);
    DeleteObject(own);
    DeleteObject(shared);
}

// Only the block's floats, colours and matrices whose names the sub-shader uses reach the
// material.
// Shaders compile on a device of the test's own (other suites of this executable replace the
// environment's).
class RendererDeviceTest : public GLES20DeviceTest
{
};

TEST_F(RendererDeviceTest, CustomPropertiesReachTheMaterialForTheNamesTheShaderUses)
{
    ConsoleCapture quiet;
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    shader->SetScriptText("Shader \"T/Props\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _Shininess "
                          "(\"S\", Float) = 0.5 } SubShader { Pass { Material { Diffuse [_Color] Shininess "
                          "[_Shininess] } } } }");
    ASSERT_NE(nullptr, shader->GetShaderLabShader());
    Material* material = Material::CreateMaterial(shader, 0);
    std::unique_ptr<BoxRenderer, ObjectDeleter> renderer(static_cast<BoxRenderer*>(
        CreateObjectOfClass(BoxRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    BoxRenderer* r = renderer.get();
    r->ApplyCustomPropertiesToMaterial(*material, *shader->GetShaderLabShader(), 0);  // no block yet
    EXPECT_EQ(0.5f, material->GetFloat(FastPropertyName("_Shininess")));

    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    r->GetPropertyBlock()->AddVector(FastPropertyName("_Color"), colour);
    r->GetPropertyBlock()->AddFloat(FastPropertyName("_Shininess"), 0.25f);
    r->GetPropertyBlock()->AddFloat(FastPropertyName("_NotUsedHere"), 7.0f);
    r->ApplyCustomPropertiesToMaterial(*material, *shader->GetShaderLabShader(), 0);
    EXPECT_EQ(0.25f, material->GetFloat(FastPropertyName("_Shininess")));
    const ColorRGBAf c = material->GetColor(FastPropertyName("_Color"));
    EXPECT_EQ(0.0f, c.r);
    EXPECT_EQ(1.0f, c.g);
    EXPECT_FALSE(material->HasProperty(FastPropertyName("_NotUsedHere")));
    DeleteObject(material);
    DeleteObject(shader);
}
