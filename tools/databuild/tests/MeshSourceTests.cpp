/*
 * Writes small YAML sources, builds them with DataBuilder, loads the output back through the
 * persistent manager and checks the Mesh objects that come out. The fixture holds both ends of
 * that path: one helper puts a source on disk, the other finds an object by output name and path
 * ID. In the tests that load, the builder lives in an inner scope and is destroyed first, so a
 * lookup does not depend on it. The refused sources are compared by their whole error text, which
 * starts with the source's path and line. The built-in resources take the same route, but without
 * a source.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/serialize/tests/SerializeTestSupport.h"
#include "foundation/Crc32.h"
#include "render/mesh/Mesh.h"
#include "tools/databuild/DataBuilder.h"

namespace
{
// m_Manager and DataPath() come from SerializeTest.
class MeshSourceTest : public SerializeTest
{
protected:
    // Returns the path so that a call can stand directly as BuildFile's first argument.
    std::string Source(const char* name, const char* text)
    {
        std::string path = DataPath(name).c_str();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the builder opens the file.
        std::ofstream(path) << text;
        return path;
    }
    // The cast turns an object of another class into null, so callers assert the pointer before
    // using it.
    Mesh* Load(const char* file, int32_t pathID)
    {
        return dynamic_cast<Mesh*>(m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID(file, pathID)));
    }
};
}  // namespace

TEST_F(MeshSourceTest, AMeshSourceIsBuiltThroughTheEditingOperations)
{
    {
        DataBuilder builder;
        // The second argument is the output's name, which Load() uses later; the third is the path
        // written to.
        ASSERT_TRUE(builder.BuildFile(Source("mesh.yaml",
                                             "objects:\n"
                                             "  - class: Mesh\n"
                                             "    fields: {m_Name: Tile}\n"
                                             "    vertices: [[0, 0, 0], [2, 0, 0], [0, 4, 0]]\n"
                                             "    uv: [[0, 0], [1, 0], [0, 1]]\n"
                                             "    colors: [[1.5, -0.2, 0.5, 1], \"#ff8000\", \"#10203040\"]\n"
                                             "    submeshes:\n"
                                             "      - {indices: [0, 1, 2]}\n"
                                             "      - {topology: 3, indices: [0, 1]}\n"),
                                      "mesh", DataPath("mesh").c_str()))
            << builder.GetError();
    }
    // The source describes one object, which gets path ID 1.
    Mesh* mesh = Load("mesh", 1);
    ASSERT_NE(nullptr, mesh);
    EXPECT_STREQ("Tile", mesh->GetName());
    EXPECT_EQ(3, mesh->GetVertexCount());
    // Three bits for the three kinds of vertex data in the source: positions, uv and colours.
    // Normals are not given, so they must not show up here.
    EXPECT_EQ(1u | 4u | 8u, mesh->GetAvailableChannels());
    ASSERT_EQ(2, mesh->GetSubMeshCount());
    // firstByte is an offset in bytes, not indices: the first submesh has 3 indices of 2 bytes, so
    // the second starts at 6.
    EXPECT_EQ(6u, mesh->GetSubMesh(1).firstByte);
    // The positions span (0, 0, 0) to (2, 4, 0), whose middle is (1, 2, 0).
    EXPECT_EQ(Vector3f(1, 2, 0), mesh->GetBounds().GetCenter());
    PackedColorRGBA colours[3];
    mesh->GetColors32(colours);
    // The source's red of 1.5 is clamped to 1 before it becomes a byte.
    EXPECT_EQ(255, colours[0].r);
    // 0.5 x 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(128, colours[0].b);
    // Six hex digits leave alpha at 255; the eight digits of the next colour give it explicitly.
    EXPECT_EQ(PackedColorRGBA(255, 128, 0, 255), colours[1]);
    EXPECT_EQ(PackedColorRGBA(0x10, 0x20, 0x30, 0x40), colours[2]);
}

TEST_F(MeshSourceTest, ARefusedOperationStopsTheBuildWithTheMeshsMessage)
{
    struct Case
    {
        const char* source;
        // Follows the source path directly: a colon, the line number, then the message.
        const char* error;
    };
    const Case cases[] = {
        {"objects:\n  - class: Mesh\n    vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]]\n    submeshes:\n"
         "      - {indices: [0, 1, 9]}\n",
         ":5: Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {"objects:\n  - class: Mesh\n    vertices: [[0, 0, 0]]\n    normals: [[0, 0, 1], [0, 0, 1]]\n",
         ":4: Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
        {"objects:\n  - class: SmallObject\n    vertices: [[0, 0, 0]]\n", ":3: only meshes have \"vertices\""},
        {"objects:\n  - class: Mesh\n    vertices: [[0, 0, 0]]\n    colors: [\"#12345\"]\n",
         ":4: colors: expected lists of 4 numbers or colours \"#RRGGBB\" or \"#RRGGBBAA\", found \"#12345\""},
        {"objects:\n  - class: Mesh\n    vertices: [[0, 0, 0]]\n    colors: [[1, 1, 1]]\n",
         ":4: colors: expected lists of 4 numbers or colours \"#RRGGBB\" or \"#RRGGBBAA\""},
        {"objects:\n  - class: Mesh\n    vertices: [[0, 0, 0]]\n    uv: [\"#123456\"]\n", ":4: uv: expected lists of 2 numbers"},
        {"objects:\n  - class: Mesh\n    vertices: [[0, 0, 0]]\n    boneWeights: [[1, 0, 0, 0, -1, 0, 0, 0]]\n",
         ":4: a bone index must be a whole number from 0"},
        {"objects:\n  - class: Mesh\n    vertices: [[0, 0, 0]]\n    blendShapes:\n"
         "      - {name: Up, frames: [{weight: 100, vertices: [[3, 0, 1, 0]]}]}\n",
         ":5: a blend-shape vertex index must name a vertex of the mesh"},
    };
    for (const Case& c : cases)
    {
        // A new builder for each case, so no error or built object carries over from the one
        // before.
        DataBuilder builder;
        const std::string path = Source("bad.yaml", c.source);
        EXPECT_FALSE(builder.BuildFile(path, "bad", DataPath("bad").c_str()));
        EXPECT_EQ(path + c.error, builder.GetError());
    }
}

// Skin, bind poses (row after row), bone name hashes and blend-shape channels from a source; the
// mesh is laid out for skinning (positions in the first stream alone).
TEST_F(MeshSourceTest, SkinAndBlendShapesComeFromTheSource)
{
    {
        DataBuilder builder;
        // A boneWeights row is four weights followed by four bone indices. A blend-shape vertex is
        // the index of a mesh vertex followed by its x, y, z offset.
        ASSERT_TRUE(builder.BuildFile(Source("skin.yaml",
                                             "objects:\n"
                                             "  - class: Mesh\n"
                                             "    vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]]\n"
                                             "    uv: [[0, 0], [1, 0], [0, 1]]\n"
                                             "    submeshes: [{indices: [0, 1, 2]}]\n"
                                             "    boneWeights: [[1, 0, 0, 0, 0, 0, 0, 0], [0.5, 0.5, 0, 0, 0, 1, 0, 0],\n"
                                             "                  [1, 0, 0, 0, 1, 0, 0, 0]]\n"
                                             "    bindposes: [[1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1],\n"
                                             "                [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]]\n"
                                             "    boneNames: [Root, Root/Arm]\n"
                                             "    blendShapes:\n"
                                             "      - name: Up\n"
                                             "        frames: [{weight: 50, vertices: [[1, 0, 1, 0]]}, {weight: 100, vertices: [[1, 0, 2, 0]]}]\n"),
                                      "skin", DataPath("skin").c_str()))
            << builder.GetError();
    }
    Mesh* mesh = Load("skin", 1);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(3u, mesh->GetSkin().size());
    EXPECT_EQ(1, mesh->GetSkin()[1].boneIndex[1]);
    EXPECT_EQ(0.5f, mesh->GetSkin()[1].weight[1]);
    ASSERT_EQ(2u, mesh->GetBindposes().size());
    // The source writes -1 in row 1, column 3. The matrix is stored column after column, so it
    // lands at 3 x 4 + 1 = 13.
    EXPECT_EQ(-1.0f, mesh->GetBindposes()[0].m_Data[13]);
    ASSERT_EQ(2u, mesh->GetBoneNameHashes().size());
    // The hash covers the whole path "Root/Arm", 8 characters, not just the last name.
    EXPECT_EQ(ComputeCrc32("Root/Arm", 8), mesh->GetBoneNameHashes()[1]);
    const BlendShapeData& shapes = mesh->GetBlendShapes();
    ASSERT_EQ(1u, shapes.channels.size());
    EXPECT_EQ(0, mesh->GetBlendShapeIndex("Up"));
    EXPECT_EQ(ComputeCrc32("Up", 2), shapes.channels[0].nameHash);
    EXPECT_EQ(2, shapes.channels[0].frameCount);
    // One entry per frame: 50 and then 100.
    ASSERT_EQ(2u, shapes.fullWeights.size());
    EXPECT_EQ(100.0f, shapes.fullWeights[1]);
    // Each frame moves one vertex, so entry 1 belongs to the second frame, whose offset is (0, 2,
    // 0).
    EXPECT_EQ(Vector3f(0, 2, 0), shapes.vertices[1].vertex);
    EXPECT_EQ(1u, mesh->GetVertexData().streams[0].channelMask);
}

TEST_F(MeshSourceTest, TheBuiltInResourcesHoldThePrimitiveMeshesUnderTheirLocalIDs)
{
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.BuildDefaultResources(DataPath("defaults").c_str())) << builder.GetError();
    }
    // These path IDs are fixed numbers rather than positions in the file, so a changed ID breaks
    // this lookup.
    Mesh* cube = Load("defaults", 10202);
    ASSERT_NE(nullptr, cube);
    EXPECT_STREQ("Cube.fbx", cube->GetName());
    // Four corners for each of the six faces, as corners are not shared between faces; two
    // triangles a face then give 6 x 2 x 3 = 36 indices.
    EXPECT_EQ(24, cube->GetVertexCount());
    std::vector<UInt32> triangles;
    cube->GetTriangles(triangles);
    EXPECT_EQ(36u, triangles.size());
    // The extent is half the size, so this is a cube with sides of 1.
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), cube->GetBounds().GetExtent());
    Mesh* quad = Load("defaults", 10210);
    ASSERT_NE(nullptr, quad);
    EXPECT_EQ(4, quad->GetVertexCount());
    // For the remaining primitives it is enough that each ID loads as a mesh with vertices; the ID
    // in the message tells which one failed.
    for (int32_t id : {10200, 10203, 10204, 10205})
    {
        Mesh* mesh = Load("defaults", id);
        ASSERT_NE(nullptr, mesh) << id;
        EXPECT_GT(mesh->GetVertexCount(), 0) << id;
    }
}
