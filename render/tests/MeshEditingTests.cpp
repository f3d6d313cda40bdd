#include <cmath>
#include <limits>

#include "foundation/tests/ConsoleCapture.h"
#include "render/tests/MeshTestSupport.h"

class MeshEditing : public MeshTest
{
};

TEST_F(MeshEditing, VertexCountLimitIndexCountsAndSubMeshRanges)
{
    ConsoleCapture console;
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> many(65536, Vector3f(1, 2, 3));
    mesh->SetVertices(many.data(), 65535);
    EXPECT_EQ(65535, mesh->GetVertexCount());
    EXPECT_EQ(0u, console.size());
    mesh->SetVertices(many.data(), 65536);
    EXPECT_EQ(1u, console.CountContaining("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    EXPECT_EQ(65535, mesh->GetVertexCount());

    const Vector3f four[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(four, 4);
    const UInt32 seven[7] = {0, 1, 2, 0, 2, 3, 1};
    console.clear();
    EXPECT_FALSE(mesh->SetIndices(seven, 7, 0, kPrimitiveTriangles));
    EXPECT_EQ(1u, console.CountContaining(
                      "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."));
    EXPECT_TRUE(mesh->SetIndices(seven, 7, 0, kPrimitiveLines));
    const UInt32 outside[3] = {0, 1, 4};
    EXPECT_FALSE(mesh->SetIndices(outside, 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(1u, console.CountContaining("Failed setting triangles. Some indices are referencing out of bounds vertices."));
    EXPECT_EQ(kPrimitiveLines, mesh->GetSubMesh(0).topology);

    // Two sub-meshes: six indices on the first move the second from byte 6 to 12.
    mesh->SetSubMeshCount(2);
    EXPECT_TRUE(mesh->SetIndices(seven, 3, 0, kPrimitiveTriangles));
    const UInt32 second[3] = {1, 3, 2};
    EXPECT_TRUE(mesh->SetIndices(second, 3, 1, kPrimitiveTriangles));
    EXPECT_EQ(6u, mesh->GetSubMesh(1).firstByte);
    EXPECT_TRUE(mesh->SetIndices(seven, 6, 0, kPrimitiveTriangles));
    EXPECT_EQ(12u, mesh->GetSubMesh(1).firstByte);
    std::vector<UInt32> indices;
    mesh->GetIndices(indices, 1);
    EXPECT_EQ((std::vector<UInt32>{1, 3, 2}), indices);
    EXPECT_EQ(1u, mesh->GetSubMesh(1).firstVertex);
    EXPECT_EQ(3u, mesh->GetSubMesh(1).vertexCount);

    // Shrinking below an index in use is refused.
    console.clear();
    mesh->SetVertices(four, 3);
    EXPECT_EQ(1u, console.CountContaining("Mesh.vertices is too small."));
    EXPECT_EQ(4, mesh->GetVertexCount());

    mesh->SetSubMeshCount(0);
    EXPECT_EQ(0, mesh->GetSubMeshCount());
    mesh->Clear(true);
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(0, mesh->GetVertexCount());
    EXPECT_EQ(1u, mesh->GetAvailableChannels());
}

TEST_F(MeshEditing, ColoursStripsQuadsAndBounds)
{
    Mesh* mesh = NewMesh();
    const Vector3f v[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(v, 3);
    EXPECT_EQ(Vector3f(1, 2, 0), mesh->GetBounds().GetCenter());
    EXPECT_EQ(Vector3f(1, 2, 0), mesh->GetBounds().GetExtent());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ColorRGBAf colours[3] = {{1.5f, -0.2f, 0.5f, nan}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    mesh->SetColors(colours, 3);
    PackedColorRGBA bytes[3];
    mesh->GetColors32(bytes);
    EXPECT_EQ(255, bytes[0].r);
    EXPECT_EQ(0, bytes[0].g);
    EXPECT_EQ(128, bytes[0].b);
    EXPECT_EQ(0, bytes[0].a);

    // Growing fills colours white and uv2 from uv.
    const Vector2f uv[3] = {Vector2f(0.5f, 0.5f), Vector2f(1, 0), Vector2f(0, 1)};
    mesh->SetUV(0, uv, 3);
    mesh->SetUV(1, uv, 3);
    mesh->SetVertices(v, 4);
    PackedColorRGBA four[4];
    mesh->GetColors32(four);
    EXPECT_EQ(255, four[3].r);
    EXPECT_EQ(255, four[3].a);
    ConsoleCapture console;
    mesh->SetNormals(v, 3);
    EXPECT_EQ(1u, console.CountContaining("Mesh.normals is out of bounds."));

    std::vector<UInt32> triangles;
    const UInt32 strip[4] = {0, 1, 2, 3};
    mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip);
    mesh->GetTriangles(triangles);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 2, 1, 3}), triangles);
    mesh->SetIndices(strip, 4, 0, kPrimitiveQuads);
    mesh->GetTriangles(triangles);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 0, 2, 3}), triangles);
    console.clear();
    mesh->SetIndices(strip, 4, 0, kPrimitiveLines);
    mesh->GetTriangles(triangles);
    EXPECT_TRUE(triangles.empty());
    EXPECT_EQ(1u, console.CountContaining("Failed getting triangles. Submesh topology is lines or points."));
}
