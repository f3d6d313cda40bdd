/*
 * Drives a Mesh through its setters and checks what it derives from them: sub-mesh ranges, bounds,
 * packed colours, triangle lists, normals, reduced bone weights and per-bone boxes. The steps
 * within a test build on each other, since a later call works on the vertices, indices and skin
 * left by earlier ones, so their order matters. Refused calls are recognised by a false result or
 * a console message, and several are followed by a check that the mesh kept its former state.
 */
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
    // One vertex more than the accepted 65535 is refused: the call logs one message and the vertex
    // count stays as it was.
    mesh->SetVertices(many.data(), 65536);
    EXPECT_EQ(1u, console.CountContaining("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."));
    EXPECT_EQ(65535, mesh->GetVertexCount());

    const Vector3f four[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(four, 4);
    const UInt32 seven[7] = {0, 1, 2, 0, 2, 3, 1};
    console.clear();
    // 7 leaves a remainder of 1 when divided by 3, so triangles refuse it; the same seven indices
    // pass as lines below, where an odd count is accepted.
    EXPECT_FALSE(mesh->SetIndices(seven, 7, 0, kPrimitiveTriangles));
    EXPECT_EQ(1u, console.CountContaining(
                      "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."));
    EXPECT_TRUE(mesh->SetIndices(seven, 7, 0, kPrimitiveLines));
    const UInt32 outside[3] = {0, 1, 4};
    // With four vertices the valid indices are 0 to 3, so 4 is the first one out of range. The
    // refusal must leave the sub-mesh alone, which is why its topology is still lines.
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
    // Reading sub-mesh 1 back shows that its indices moved along with its start and were not
    // overwritten when sub-mesh 0 grew in front of them.
    mesh->GetIndices(indices, 1);
    EXPECT_EQ((std::vector<UInt32>{1, 3, 2}), indices);
    // The vertex range comes from the smallest and largest index: 1, 3, 2 span 1 to 3, so it
    // starts at 1 and holds 3 - 1 + 1 = 3 vertices.
    EXPECT_EQ(1u, mesh->GetSubMesh(1).firstVertex);
    EXPECT_EQ(3u, mesh->GetSubMesh(1).vertexCount);

    // Shrinking below an index in use is refused.
    console.clear();
    // Both sub-meshes use index 3, which needs at least four vertices.
    mesh->SetVertices(four, 3);
    EXPECT_EQ(1u, console.CountContaining("Mesh.vertices is too small."));
    EXPECT_EQ(4, mesh->GetVertexCount());

    mesh->SetSubMeshCount(0);
    EXPECT_EQ(0, mesh->GetSubMeshCount());
    // Clear brings back one sub-mesh even after the count was set to 0, and bit 0 of the channel
    // mask stays set with no vertices left.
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
    // SetVertices has already computed the box, without a call to RecalculateBounds: corners (0,
    // 0, 0) and (2, 4, 0) give the centre (1, 2, 0), and the extent is half the size.
    EXPECT_EQ(Vector3f(1, 2, 0), mesh->GetBounds().GetCenter());
    EXPECT_EQ(Vector3f(1, 2, 0), mesh->GetBounds().GetExtent());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are limited to 0..1 before they become bytes: 1.5 gives 255, -0.2 gives 0, and 0.5
    // * 255 = 127.5 rounds up to 128. NaN compares false with everything, so the limiting has to
    // turn it into 0 explicitly or by the order of its comparisons.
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
    // The mesh has four vertices by now, so an array of three normals does not match and is
    // refused.
    mesh->SetNormals(v, 3);
    EXPECT_EQ(1u, console.CountContaining("Mesh.normals is out of bounds."));

    std::vector<UInt32> triangles;
    const UInt32 strip[4] = {0, 1, 2, 3};
    // Every second triangle of a strip swaps its first two indices to keep the winding: 1, 2, 3
    // comes out as 2, 1, 3.
    mesh->SetIndices(strip, 4, 0, kPrimitiveTriangleStrip);
    mesh->GetTriangles(triangles);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 2, 1, 3}), triangles);
    // A quad is split along the diagonal from its first to its third corner.
    mesh->SetIndices(strip, 4, 0, kPrimitiveQuads);
    mesh->GetTriangles(triangles);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 0, 2, 3}), triangles);
    console.clear();
    mesh->SetIndices(strip, 4, 0, kPrimitiveLines);
    // The vector still holds the six indices of the quad, so a failed call must empty it too.
    mesh->GetTriangles(triangles);
    EXPECT_TRUE(triangles.empty());
    EXPECT_EQ(1u, console.CountContaining("Failed getting triangles. Submesh topology is lines or points."));
}

TEST_F(MeshEditing, NormalsPrimitiveCountsReducedSkinsAndBlendShapeBounds)
{
    Mesh* mesh = NewMesh();
    const Vector3f v[5] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 5)};
    mesh->SetVertices(v, 5);
    const UInt32 triangles[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    // Both triangles are wound so that the normal points down z: for 0, 2, 1 the cross product of
    // (1, 1, 0) and (1, 0, 0) is (0, 0, -1).
    mesh->RecalculateNormals();
    const StridedPointer n = mesh->GetVertexData().GetChannel(kVertexChannelNormal);
    ASSERT_NE(nullptr, n.address);
    EXPECT_EQ(Vector3f(0, 0, -1), n.At<Vector3f>(0));
    EXPECT_EQ(Vector3f(0, 0, -1), n.At<Vector3f>(2));
    EXPECT_EQ(Vector3f(0, 0, 0), n.At<Vector3f>(4));  // used by no triangle

    mesh->SetSubMeshCount(3);
    const UInt32 strip[5] = {0, 1, 2, 3, 0};
    mesh->SetIndices(strip, 5, 1, kPrimitiveTriangleStrip);
    const UInt32 quads[10] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    mesh->SetIndices(quads, 10, 2, kPrimitiveQuads);
    // Six triangle indices make 2 triangles and a strip of five makes 5 - 2 = 3. Ten quad indices
    // hold two whole quads, 4 triangles, and the two left over count for nothing.
    EXPECT_EQ(2 + 3 + 4, mesh->GetPrimitiveCount());

    BoneInfluence skin[5] = {};
    skin[0].weight[0] = 0.5f;
    skin[0].weight[1] = 0.3f;
    skin[0].weight[2] = 0.2f;
    skin[0].boneIndex[2] = 7;
    skin[1].boneIndex[0] = 3;  // all weights 0
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 5));
    // Dropping to two bones rescales the weights that remain to a sum of 1: 0.5 / 0.8 = 0.625 and
    // 0.3 / 0.8 = 0.375. Vertex 1 has a sum of 0, which cannot be divided by, so its first bone
    // gets the full weight.
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    EXPECT_FLOAT_EQ(0.625f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.375f, two[0].weight[1]);
    EXPECT_EQ(1.0f, two[1].weight[0]);
    EXPECT_EQ(0.0f, two[1].weight[1]);
    // The one-bone form has no weights, just one bone index per vertex.
    EXPECT_EQ(3, static_cast<const SInt32*>(mesh->GetBoneWeights(1))[1]);
    EXPECT_EQ(7, mesh->GetMaxBoneIndex());
    EXPECT_EQ(nullptr, mesh->GetBoneWeights(3));
    // A negative bone index is refused even in a slot whose weight is 0.
    skin[0].boneIndex[3] = -1;
    ConsoleCapture console;
    EXPECT_FALSE(mesh->SetBoneWeights(skin, 5));

    Mesh* shaped = NewMesh();
    const Vector3f tri[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
    shaped->SetVertices(tri, 3);
    BlendShapeVertex offset;
    offset.vertex = Vector3f(0, 0, 3);
    // Only the offset is added, with no shape that refers to it, and the bounds still take it in:
    // z now runs from 0 to 3, so centre and extent are both 1.5 there.
    shaped->GetBlendShapes().vertices.push_back(offset);
    shaped->RecalculateBounds();
    EXPECT_EQ(Vector3f(1, 2, 1.5f), shaped->GetBounds().GetCenter());
    EXPECT_EQ(Vector3f(1, 2, 1.5f), shaped->GetBounds().GetExtent());
}

TEST_F(MeshEditing, BoneBoxesTransformedCopiesAndFloatColours)
{
    Mesh* mesh = NewMesh();
    const Vector3f v[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
    const Vector3f up[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const PackedColorRGBA colours[3] = {{255, 0, 51, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    mesh->SetVertices(v, 3);
    mesh->SetNormals(up, 3);
    mesh->SetColors32(colours, 3);
    ColorRGBAf floats[3];
    mesh->GetColors(floats);
    EXPECT_FLOAT_EQ(1.0f, floats[0].r);
    EXPECT_FLOAT_EQ(0.2f, floats[0].b);

    // Bone 0 takes vertices 0 and 1, bone 1 vertex 2 (a zero weight adds nothing); bone 1's pose
    // moves by (10, 0, 0).
    BoneInfluence skin[3] = {};
    skin[0].weight[0] = 1.0f;
    skin[1].weight[0] = 0.5f;
    skin[1].weight[1] = 0.5f;
    skin[1].boneIndex[1] = 0;
    skin[2].weight[0] = 1.0f;
    skin[2].boneIndex[0] = 1;
    // If this zero weight counted, vertex 2 would stretch bone 0's box up to y = 4.
    skin[2].boneIndex[1] = 0;
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 3));
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    mesh->SetBindposes(poses, 2);
    std::vector<MinMaxAABB> boxes = mesh->GetCachedBonesBounds();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(Vector3f(0, 0, 0), boxes[0].m_Min);
    EXPECT_EQ(Vector3f(2, 0, 0), boxes[0].m_Max);
    // Bone 1 has a single vertex, so its box is one point: (0, 4, 0) moved by the pose to (10, 4,
    // 0).
    EXPECT_EQ(Vector3f(10, 4, 0), boxes[1].m_Min);
    EXPECT_EQ(Vector3f(10, 4, 0), boxes[1].m_Max);
    // A blend-shape offset widens the box of the vertex's bones; the boxes are rebuilt after the
    // positions change.
    mesh->GetBlendShapes().vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 3), Vector3f(), Vector3f(), 2});
    EXPECT_EQ(Vector3f(10, 4, 0), mesh->GetCachedBonesBounds()[1].m_Max) << "kept until the positions change";
    // Setting the same positions again is enough to drop the cached boxes. The new box holds
    // vertex 2 both with and without its offset, hence z from 0 to 3.
    mesh->SetVertices(v, 3);
    boxes = mesh->GetCachedBonesBounds();
    EXPECT_EQ(Vector3f(10, 4, 0), boxes[1].m_Min);
    EXPECT_EQ(Vector3f(10, 4, 3), boxes[1].m_Max);

    // A copy scaled by 2: positions doubled, normals of unit length, the source's bounds kept.
    mesh->GetBlendShapes().Clear();
    mesh->RecalculateBounds();
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    Mesh* copy = NewMesh();
    copy->CopyTransformed(*mesh, scale);
    Vector3f positions[3];
    copy->GetVertices(positions);
    EXPECT_EQ(Vector3f(0, 8, 0), positions[2]);
    // Doubling would give this normal a length of 2, so the copy has to normalise it after the
    // transform.
    const Vector3f n = copy->GetVertexData().GetChannel(kVertexChannelNormal).At<Vector3f>(1);
    EXPECT_FLOAT_EQ(1.0f, Magnitude(n));
    // The extent stays (1, 2, 0) although the copied positions reach twice as far; a caller that
    // needs a box around them must recalculate it.
    EXPECT_EQ(mesh->GetBounds().GetExtent(), copy->GetBounds().GetExtent());
    EXPECT_EQ(3u, copy->GetSkin().size());
    PackedColorRGBA copied[3];
    copy->GetColors32(copied);
    EXPECT_EQ(51, copied[0].b);
}
