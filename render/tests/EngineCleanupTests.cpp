// What the engine makes for itself is destroyed by the classes' clean-up.
#include "render/tests/DrawTest.h"

// What the engine makes for itself (the built-in textures, the default and empty materials, the
// loops' hidden materials) is destroyed by the classes' clean-up, while the allocators it came from
// still exist: nothing of it is left in the object map after CleanupAllClasses.
TEST(EngineCleanup, TheClassesCleanUpDestroysTheEnginesOwnObjects)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InitBuiltinTextures();
    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Shader* halo = LoadDataShader("Internal-Halo.shader");
    mapper->AddShader(halo, halo->GetName());
    SetManagerAt(kScriptMapperManager, mapper);
    static PPtr<Material> s_Kept;
    Material* hidden = GetHiddenShaderMaterial(halo->GetName(), s_Kept);
    ASSERT_NE(nullptr, hidden);

    const std::pair<const char*, Object*> owned[] = {
        {"white texture", GetWhiteTexture()},        {"attenuation texture", GetAttenuationTexture()},
        {"default cubemap", GetDefaultCubemap()},    {"default material", Material::GetDefaultMaterial()},
        {"empty material", Material::GetEmptyMaterial()}, {"hidden material", hidden},
    };
    std::vector<std::pair<const char*, int>> ids;
    for (const auto& entry : owned)
    {
        ASSERT_NE(nullptr, entry.second) << entry.first;
        ids.emplace_back(entry.first, entry.second->GetInstanceID());
    }

    CleanupAllClasses();
    for (const auto& entry : ids)
        EXPECT_EQ(nullptr, FindObjectInIDMap(entry.second)) << entry.first;
    EXPECT_EQ(nullptr, s_Kept.Dereference());
    EXPECT_EQ(nullptr, GetWhiteTexture());

    SetManagerAt(kScriptMapperManager, nullptr);
    DeleteObject(mapper);
    DeleteObject(halo);
}
