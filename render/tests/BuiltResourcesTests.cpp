#include <sys/stat.h>

#include <memory>

#include "core/serialize/SerializedFile.h"
#include "render/tests/MeshTestSupport.h"

// The game's bundle carries the built-in resources the data builder writes: its "Cube.fbx" (local
// ID 10202) reads back as the engine's cube.
TEST_F(MeshTest, TheBundlesCubeHas24VerticesAnd36Indices)
{
    const char* path = QUARN_BUNDLE_DATA_DIR "/quarn default resources";
    struct stat info;
    ASSERT_EQ(0, stat(path, &info)) << path << " is built with the bundle";
    std::unique_ptr<SerializedFile> file(new SerializedFile());
    ASSERT_TRUE(file->InitializeRead(path, ResourceImageGroup(), kSerializedFileCacheBlockSize, 2, 0));
    Object* object = nullptr;
    file->ReadObject(10202, 0, kCreateObjectDefault, false, object);
    ASSERT_NE(nullptr, object);
    ASSERT_EQ(Mesh::kClassID, object->GetClassID());
    Mesh* cube = static_cast<Mesh*>(object);
    m_Meshes.push_back(cube);
    EXPECT_STREQ("Cube.fbx", cube->GetName());
    EXPECT_EQ(24, cube->GetVertexCount());
    ASSERT_EQ(1, cube->GetSubMeshCount());
    EXPECT_EQ(36u, cube->GetSubMesh(0).indexCount);
    EXPECT_EQ(kPrimitiveTriangles, cube->GetSubMesh(0).topology);
}
