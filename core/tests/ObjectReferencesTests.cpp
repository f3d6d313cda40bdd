/*
 * Checks two lookups that must cope with IDs they do not hold: an instance ID to its live object,
 * and a texture ID to its GL texture name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ClassRegistry.h"
#include "core/ObjectReferences.h"
#include "core/TextureIDMap.h"
#include "core/tests/TestClasses.h"

TEST(ObjectReferences, LiveObjectsResolveAndOthersFallThroughToLoading)
{
    Object* object = CreateObjectOfClass(TestObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(InstanceIDToObjectOrLoad(object->GetInstanceID()), object);
    // Once erased from the map the ID behaves as absent; without a persistent manager nothing loads.
    const int32_t id = object->GetInstanceID();
    DeleteObject(object);
    EXPECT_EQ(InstanceIDToObjectOrLoad(id), nullptr);
    EXPECT_EQ(InstanceIDToObjectOrLoad(0), nullptr);
    EXPECT_EQ(InstanceIDToObjectOrLoad(40), nullptr);
}

TEST(TextureIDMap, OneEntryPerTextureHoldingTheLatestName)
{
    InitTextureIDMapKeysOnce();
    InitTextureIDMapKeysOnce();
    const size_t before = GetTextureIDMap().size();
    SetGLTextureName(7, 100);
    // The second name replaces 100 with 200 under the same ID, so the map grows by one entry, not
    // two.
    SetGLTextureName(7, 200);
    EXPECT_EQ(GetTextureIDMap().size(), before + 1);
    EXPECT_EQ(FindGLTextureName(7), 200);
    EXPECT_EQ(FindGLTextureName(8), 0);
    EraseGLTextureName(7);
    // ID 9 was never set; erasing it changes nothing, so the size returns to its starting value.
    EraseGLTextureName(9);
    EXPECT_EQ(FindGLTextureName(7), 0);
    EXPECT_EQ(GetTextureIDMap().size(), before);
    EXPECT_EQ(GetTextureIDMap().bucket_count(), 32u);
}
