#include <gtest/gtest.h>

#include <vector>

#include "core/ClassRegistry.h"
#include "core/ObjectReferences.h"
#include "core/PersistentObjects.h"
#include "core/TextureIDMap.h"
#include "core/tests/TestClasses.h"

namespace
{
// Records the loads asked of it and answers with one fixed object.
class RecordingProvider : public PersistentObjectProvider
{
public:
    Object* LoadObject(int32_t instanceID) override
    {
        loads.push_back(instanceID);
        return answer;
    }
    Object* LoadObjectThreaded(int32_t) override { return nullptr; }
    bool IsObjectAvailable(int32_t) override { return answer != nullptr; }
    void ForgetObject(int32_t, bool) override {}

    std::vector<int32_t> loads;
    Object* answer = nullptr;
};

class ObjectReferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPersistentObjectProvider(&m_Provider); }
    void TearDown() override { SetPersistentObjectProvider(nullptr); }
    RecordingProvider m_Provider;
};
}

TEST_F(ObjectReferencesTest, LiveObjectsResolveWithoutLoading)
{
    Object* object = CreateObjectOfClass(TestObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(InstanceIDToObjectOrLoad(object->GetInstanceID()), object);
    EXPECT_TRUE(m_Provider.loads.empty());
    // Once erased from the map the ID behaves as absent: it falls back to loading.
    const int32_t id = object->GetInstanceID();
    DeleteObject(object);
    EXPECT_EQ(InstanceIDToObjectOrLoad(id), nullptr);
    EXPECT_TRUE(m_Provider.loads.empty());  // run-time IDs are negative: nothing to load
}

TEST_F(ObjectReferencesTest, ZeroAndNegativeIDsLoadNothingAndPositiveIDsLoad)
{
    EXPECT_EQ(InstanceIDToObjectOrLoad(0), nullptr);
    EXPECT_EQ(LoadObjectByInstanceID(-12), nullptr);
    EXPECT_TRUE(m_Provider.loads.empty());

    Object* loaded = CreateObjectOfClass(TestObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    m_Provider.answer = loaded;
    EXPECT_EQ(InstanceIDToObjectOrLoad(40), loaded);
    EXPECT_EQ(m_Provider.loads, std::vector<int32_t>{40});
    SetPersistentObjectProvider(nullptr);
    EXPECT_EQ(InstanceIDToObjectOrLoad(40), nullptr);
    DeleteObject(loaded);
}

TEST(TextureIDMap, OneEntryPerTextureHoldingTheLatestName)
{
    InitTextureIDMapKeysOnce();
    InitTextureIDMapKeysOnce();
    const size_t before = GetTextureIDMap().size();
    SetGLTextureName(7, 100);
    SetGLTextureName(7, 200);
    EXPECT_EQ(GetTextureIDMap().size(), before + 1);
    EXPECT_EQ(FindGLTextureName(7), 200);
    EXPECT_EQ(FindGLTextureName(8), 0);
    EraseGLTextureName(7);
    EraseGLTextureName(9);
    EXPECT_EQ(FindGLTextureName(7), 0);
    EXPECT_EQ(GetTextureIDMap().size(), before);
    EXPECT_EQ(GetTextureIDMap().bucket_count(), 32u);
}
