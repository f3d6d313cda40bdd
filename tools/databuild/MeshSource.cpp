/*
 * Turns the geometry keys of a YAML entry into calls on a Mesh, and builds the primitive meshes
 * from formulas. ApplyMeshSource sets the vertex channels first, then the sub-meshes, then the
 * skin and blend shapes, and computes the bounds last; the blend-shape check needs the vertex
 * count to be in place by then. The mesh setters report refusals through the log, so an
 * ErrorCapture around a call turns the first logged error into the returned message.
 * MakePrimitiveMesh takes another path: it gathers vertices and indices in a Builder and hands
 * them to the mesh in one go.
 */
#include "tools/databuild/MeshSource.h"

#include <cmath>
#include <vector>

#include "foundation/Log.h"
#include "foundation/math/MathConstants.h"
#include "animation/NameHash.h"
#include "render/mesh/Mesh.h"
#include "tools/databuild/SourceValues.h"

namespace
{
// yaml-cpp counts lines from 0 and marks an unknown position with a negative line. The result
// counts from 1, so 0 is free to mean that no line is known.
int LineOf(const YAML::Node& node)
{
    return node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
}

// The first error a mesh operation logs while it is installed.
std::string& CapturedError()
{
    static std::string text;
    return text;
}

// Errors after the first are dropped, since later ones may only follow from it. Trailing newlines
// are cut because the text becomes part of the builder's own error message.
void CaptureError(const char* message, const char*, int logType)
{
    if (logType != kLogTypeError || !CapturedError().empty())
        return;
    CapturedError() = message;
    while (!CapturedError().empty() && CapturedError().back() == '\n')
        CapturedError().pop_back();
}

// Lives just around the mesh call it watches. All instances share one text, and the destructor
// removes the callback instead of putting an earlier one back, so two captures must not overlap.
// Text() refers to that shared string; copy it before the next capture clears it.
class ErrorCapture
{
public:
    ErrorCapture()
    {
        CapturedError().clear();
        SetLogCallback(&CaptureError, false);
    }
    ~ErrorCapture() { SetLogCallback(nullptr, false); }
    bool Failed() const { return !CapturedError().empty(); }
    const std::string& Text() const { return CapturedError(); }
};

// Rows of `width` numbers; with `colours`, a row may also be a colour "#RRGGBB" or "#RRGGBBAA"
// (each byte / 255).
bool ReadFloats(const YAML::Node& list, size_t width, std::vector<float>& out, std::string& error, bool colours = false)
{
    // The comma operator sets the message and then yields false, a form used for the failures
    // throughout these readers.
    if (!list.IsSequence())
        return error = "expected a list", false;
    out.clear();
    for (const YAML::Node& item : list)
    {
        if (colours && item.IsScalar())
        {
            uint8_t rgba[4];
            if (!SourceValues::HexColor(item.Scalar(), rgba))
                return error = "expected lists of 4 numbers or colours \"#RRGGBB\" or \"#RRGGBBAA\", found \"" +
                               item.Scalar() + "\"",
                       false;
            // A colour adds four values whatever `width` is, so `colours` may only be passed with
            // a width of 4. The byte 0x80 becomes 128 / 255, about 0.502.
            for (uint8_t channel : rgba)
                out.push_back((float)channel / 255.0f);
            continue;
        }
        // Every accepted row adds exactly `width` values, which lets callers divide the size of
        // `out` by the width to get the row count without a remainder.
        if (!item.IsSequence() || item.size() != width)
            return error = "expected lists of " + std::to_string(width) + " numbers" +
                           (colours ? " or colours \"#RRGGBB\" or \"#RRGGBBAA\"" : ""),
                   false;
        for (const YAML::Node& value : item)
            try
            {
                out.push_back(value.as<float>());
            }
            catch (const YAML::Exception&)
            {
                return error = "expected a number", false;
            }
    }
    return true;
}
}  // namespace

namespace
{
// The skin and blend shapes of a mesh source, after its vertices:
//   boneWeights: one [w0, w1, w2, w3, bone0, bone1, bone2, bone3] per vertex
//   bindposes:   one 4x4 matrix per bone, 16 numbers row after row
//   boneNames:   one name per bone; the mesh keeps their name hashes (an avatar's node paths)
//   blendShapes: [{name, frames: [{weight, vertices: [[index, dx, dy, dz], ...]}, ...]}, ...]
bool ApplySkinSource(Mesh& mesh, const YAML::Node& entry, int& errorLine, std::string& error)
{
    const YAML::Node weights = entry["boneWeights"];
    if (weights.IsDefined())
    {
        errorLine = LineOf(weights);
        std::vector<float> values;
        if (!ReadFloats(weights, 8, values, error))
            return false;
        std::vector<BoneInfluence> skin(values.size() / 8);
        for (size_t i = 0; i < skin.size(); ++i)
            for (int k = 0; k < 4; ++k)
            {
                skin[i].weight[k] = values[i * 8 + k];
                const float bone = values[i * 8 + 4 + k];
                // The indices were read as floats along with the weights; whole numbers up to
                // 65535 are exact in a float, so the cast loses nothing. A NaN passes both range
                // tests but fails the comparison with its own floor.
                if (bone < 0 || bone > 65535 || bone != std::floor(bone))
                    return error = "a bone index must be a whole number from 0", false;
                skin[i].boneIndex[k] = (int32_t)bone;
            }
        ErrorCapture capture;
        mesh.SetBoneWeights(skin.data(), skin.size());
        if (capture.Failed())
            return error = capture.Text(), false;
    }
    const YAML::Node poses = entry["bindposes"];
    if (poses.IsDefined())
    {
        errorLine = LineOf(poses);
        std::vector<float> values;
        if (!ReadFloats(poses, 16, values, error))
            return false;
        std::vector<Matrix4x4f> matrices(values.size() / 16);
        for (size_t i = 0; i < matrices.size(); ++i)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    matrices[i].m_Data[column * 4 + row] = values[i * 16 + row * 4 + column];
        mesh.SetBindposes(matrices.data(), matrices.size());
    }
    const YAML::Node names = entry["boneNames"];
    if (names.IsDefined())
    {
        errorLine = LineOf(names);
        if (!names.IsSequence())
            return error = "expected a list of bone names", false;
        // This is the mesh's own list, edited in place. Hashes keep the order of the source, so
        // entry i belongs to bone i; a bad name leaves the names before it in the list.
        std::vector<UInt32>& hashes = mesh.GetBoneNameHashes();
        hashes.clear();
        for (const YAML::Node& name : names)
        {
            if (!name.IsScalar())
                return error = "expected a bone name", false;
            hashes.push_back(HashName(name.Scalar().c_str()));
        }
    }
    const YAML::Node shapes = entry["blendShapes"];
    if (shapes.IsDefined())
    {
        errorLine = LineOf(shapes);
        if (!shapes.IsSequence())
            return error = "expected a list of blend-shape channels", false;
        // The blend shapes are flat arrays that point into each other: a channel names a run of
        // shapes, and a shape names a run of vertices. Entries are appended in source order, which
        // keeps each run contiguous.
        BlendShapeData& data = mesh.GetBlendShapes();
        data.Clear();
        for (const YAML::Node& channelNode : shapes)
        {
            errorLine = LineOf(channelNode);
            if (!channelNode.IsMap() || !channelNode["name"].IsScalar() || !channelNode["frames"].IsSequence() ||
                channelNode["frames"].size() == 0)
                return error = "expected a channel with \"name\" and \"frames\"", false;
            MeshBlendShapeChannel channel;
            channel.name = channelNode["name"].Scalar().c_str();
            channel.nameHash = HashName(channelNode["name"].Scalar().c_str());
            // Taken before this channel's frames are appended, so it is the position of its first
            // frame. With channels of 2 and 1 frames, the frameIndex values are 0 and 2.
            channel.frameIndex = (SInt32)data.shapes.size();
            channel.frameCount = (SInt32)channelNode["frames"].size();
            // Low enough for any ordinary first weight to pass. It is reset for each channel, so
            // the order of weights is checked only within one channel.
            float previous = -1e30f;
            for (const YAML::Node& frame : channelNode["frames"])
            {
                errorLine = LineOf(frame);
                if (!frame.IsMap() || !frame["weight"].IsScalar())
                    return error = "expected a frame with \"weight\" and \"vertices\"", false;
                std::vector<float> offsets;
                if (!ReadFloats(frame["vertices"], 4, offsets, error))
                    return false;
                float weight = 0;
                try
                {
                    weight = frame["weight"].as<float>();
                }
                catch (const YAML::Exception&)
                {
                    return error = "expected a number", false;
                }
                if (weight < previous)
                    return error = "frames must come in increasing weight", false;
                previous = weight;
                MeshBlendShape shape;
                // The start of this frame's run in the shared vertex array. If the first two
                // frames hold 3 and 5 offsets, their shapes start at 0 and 3.
                shape.firstVertex = (UInt32)data.vertices.size();
                shape.vertexCount = (UInt32)(offsets.size() / 4);
                for (size_t i = 0; i < offsets.size(); i += 4)
                {
                    // The count comes from the mesh, so the vertices must be set before this runs.
                    // In a mesh of 4 vertices, 3 is accepted while 4, -1 and 1.5 are refused.
                    if (offsets[i] < 0 || offsets[i] >= (float)mesh.GetVertexCount() || offsets[i] != std::floor(offsets[i]))
                        return error = "a blend-shape vertex index must name a vertex of the mesh", false;
                    BlendShapeVertex v;
                    v.index = (UInt32)offsets[i];
                    v.vertex = Vector3f(offsets[i + 1], offsets[i + 2], offsets[i + 3]);
                    data.vertices.push_back(v);
                }
                // fullWeights runs parallel to shapes, one weight per frame, so the two must be
                // appended together.
                data.shapes.push_back(shape);
                data.fullWeights.push_back(weight);
            }
            data.channels.push_back(channel);
        }
    }
    // Done once, after both weights and shapes are in the mesh. Bind poses and bone names alone do
    // not call for it.
    if (weights.IsDefined() || shapes.IsDefined())
        mesh.RefreshVertexLayout();
    return true;
}
}  // namespace

// Must list the same top-level keys that ApplyMeshSource and ApplySkinSource read. Keys nested in
// a sub-mesh, such as "topology", do not belong here.
bool IsMeshSourceKey(const std::string& key)
{
    return key == "vertices" || key == "normals" || key == "uv" || key == "uv2" || key == "colors" || key == "submeshes" ||
           key == "boneWeights" || key == "bindposes" || key == "boneNames" || key == "blendShapes";
}

// Each key is optional, and one that is absent leaves that part of the mesh as it was. Before a
// key is read, errorLine is moved to it, so on failure it points at the key or list item at fault.
// Steps done before a failure are not undone; after false the mesh may be partly filled.
bool ApplyMeshSource(Mesh& mesh, const YAML::Node& entry, int& errorLine, std::string& error)
{
    struct Channel
    {
        const char* key;
        size_t width;
    };
    // The order matters: vertices come first, as the other channels describe them. The width is
    // the number of floats in one element and must match the vector type that the setter below
    // receives.
    const Channel channels[] = {{"vertices", 3}, {"normals", 3}, {"uv", 2}, {"uv2", 2}, {"colors", 4}};
    for (const Channel& c : channels)
    {
        const YAML::Node node = entry[c.key];
        if (!node.IsDefined())
            continue;
        errorLine = LineOf(node);
        std::vector<float> values;
        if (!ReadFloats(node, c.width, values, error, std::string(c.key) == "colors"))
            return error = std::string(c.key) + ": " + error, false;
        const size_t n = values.size() / c.width;
        ErrorCapture capture;
        const std::string key = c.key;
        // The casts read the flat float list as an array of vectors, which relies on Vector3f,
        // Vector2f and ColorRGBAf being 3, 2 and 4 floats without padding.
        if (key == "vertices")
            mesh.SetVertices(reinterpret_cast<const Vector3f*>(values.data()), n);
        else if (key == "normals")
            mesh.SetNormals(reinterpret_cast<const Vector3f*>(values.data()), n);
        else if (key == "uv" || key == "uv2")
            mesh.SetUV(key == "uv" ? 0 : 1, reinterpret_cast<const Vector2f*>(values.data()), n);
        else
            mesh.SetColors(reinterpret_cast<const ColorRGBAf*>(values.data()), n);
        if (capture.Failed())
            return error = capture.Text(), false;
    }
    const YAML::Node submeshes = entry["submeshes"];
    if (submeshes.IsDefined())
    {
        errorLine = LineOf(submeshes);
        if (!submeshes.IsSequence())
            return error = "expected a list of sub-meshes", false;
        // The count is set before any indices so that each sub-mesh in the loop has its place.
        mesh.SetSubMeshCount((int)submeshes.size());
        int index = 0;
        for (const YAML::Node& sub : submeshes)
        {
            errorLine = LineOf(sub);
            if (!sub.IsMap() || !sub["indices"].IsDefined() || !sub["indices"].IsSequence())
                return error = "expected a mapping with \"indices\"", false;
            int topology = 0;
            std::vector<UInt32> indices;
            try
            {
                if (sub["topology"].IsDefined())
                    topology = sub["topology"].as<int>();
                for (const YAML::Node& i : sub["indices"])
                {
                    // Reading into 64 bits lets negative numbers and those above 0xFFFFFFFF be
                    // seen and refused before the cast to UInt32 could wrap them.
                    const long long v = i.as<long long>();
                    if (v < 0 || v > 0xFFFFFFFFll)
                        return error = "an index must be a number from 0", false;
                    indices.push_back((UInt32)v);
                }
            }
            catch (const YAML::Exception&)
            {
                return error = "expected whole numbers", false;
            }
            if (topology < kPrimitiveTriangles || topology > kPrimitivePoints)
                return error = "the topology must be 0 to 5", false;
            ErrorCapture capture;
            mesh.SetIndices(indices.data(), indices.size(), index++, topology);
            if (capture.Failed())
                return error = capture.Text(), false;
        }
    }
    if (!ApplySkinSource(mesh, entry, errorLine, error))
        return false;
    // Comes after all geometry is set, so the bounds match the final vertices.
    mesh.RecalculateBounds();
    return true;
}

// Each name here must have a branch in MakePrimitiveMesh, which compares the full string including
// ".fbx".
const PrimitiveMesh kPrimitiveMeshes[6] = {{"Sphere.fbx", 10200}, {"Capsule.fbx", 10205}, {"Cylinder.fbx", 10203},
                                           {"Cube.fbx", 10202},   {"Plane.fbx", 10204},   {"Quad.fbx", 10210}};

namespace
{
// Positions, normals and uv grow together through Add, so one index is valid in all three. Shapes
// may be appended one after another, and everything ends up in sub-mesh 0.
struct Builder
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<UInt32> indices;

    UInt32 Add(const Vector3f& p, const Vector3f& n, const Vector2f& t)
    {
        positions.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        return (UInt32)positions.size() - 1;
    }
    // A grid of (columns + 1) × (rows + 1) vertices from `at(u, v)`, triangles wound clockwise seen
    // from the normal's side.
    template <class F>
    void Grid(int columns, int rows, F at)
    {
        // Offsets the indices by the vertices already present, so grids can be stacked: the six
        // faces of the cube start at 0, 4, 8, 12, 16 and 20.
        const UInt32 first = (UInt32)positions.size();
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
            {
                Vector3f p, n;
                // Both counts must be at least 1, or this divides by zero. The loops include the
                // last column and row, so u and v reach exactly 1.
                const float u = (float)c / columns, v = (float)r / rows;
                at(u, v, p, n);
                Add(p, n, Vector2f(u, v));
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                // a and b are neighbours in a row, d and e lie above them in the next. A 1 × 1
                // grid from vertex 0 gives the triangles 0, 2, 1 and 1, 2, 3. The front faces the
                // side of Cross(v direction, u direction), so `at` must return normals on that
                // side.
                const UInt32 a = first + r * (columns + 1) + c, b = a + 1, d = a + (columns + 1), e = d + 1;
                indices.insert(indices.end(), {a, d, b, b, d, e});
            }
    }
    void Fill(Mesh& mesh) const
    {
        mesh.SetVertices(positions.data(), positions.size());
        mesh.SetNormals(normals.data(), normals.size());
        mesh.SetUV(0, uv.data(), uv.size());
        mesh.SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
    }
};

void Quad(Builder& b, const Vector3f& centre, const Vector3f& right, const Vector3f& up, float size)
{
    // `right` and `up` must be perpendicular unit vectors for this to be a unit normal. The order
    // of the operands matches the winding of Grid: right +x and up +y give a normal of -z.
    const Vector3f n = Cross(up, right);
    b.Grid(1, 1, [&](float u, float v, Vector3f& p, Vector3f& normal) {
        p = centre + right * ((u - 0.5f) * size) + up * ((v - 0.5f) * size);
        normal = n;
    });
}
}  // namespace

// The mesh is touched only after a branch has matched, so an unknown name leaves it unchanged.
bool MakePrimitiveMesh(Mesh& mesh, const std::string& name)
{
    Builder b;
    if (name == "Cube.fbx")
    {
        // Six faces of four vertices each, so every face has its own normals and uv.
        const Vector3f axes[6][2] = {{Vector3f(1, 0, 0), Vector3f(0, 1, 0)},  {Vector3f(-1, 0, 0), Vector3f(0, 1, 0)},
                                     {Vector3f(0, 0, 1), Vector3f(0, 1, 0)},  {Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
                                     {Vector3f(1, 0, 0), Vector3f(0, 0, 1)},  {Vector3f(1, 0, 0), Vector3f(0, 0, -1)}};
        for (const auto& face : axes)
        {
            // The same product as in Quad, needed here to push the face half a unit outward. The
            // first pair gives -z, so that face lies at z = -0.5 and the cube has edges of length
            // 1.
            const Vector3f normal = Cross(face[1], face[0]);
            Quad(b, normal * 0.5f, face[0], face[1], 1.0f);
        }
    }
    else if (name == "Quad.fbx")
        Quad(b, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), 1.0f);
    else if (name == "Plane.fbx")
        b.Grid(10, 10, [](float u, float v, Vector3f& p, Vector3f& n) {
            // Spans -5 to 5 on x and z in steps of 1, with 121 vertices and 200 triangles.
            p = Vector3f((u - 0.5f) * 10.0f, 0, (v - 0.5f) * 10.0f);
            n = Vector3f(0, 1, 0);
        });
    else if (name == "Sphere.fbx" || name == "Capsule.fbx")
    {
        // Latitude-longitude sphere of radius 0.5; the capsule stretches the halves apart by 1.
        const float stretch = name == "Capsule.fbx" ? 0.5f : 0.0f;
        b.Grid(24, 16, [stretch](float u, float v, Vector3f& p, Vector3f& n) {
            // theta goes once around the y axis and phi climbs from the bottom pole to the top
            // one. Column 24 repeats the positions of column 0 but with u = 1, so the texture does
            // not run backwards across the seam.
            const float theta = u * 2.0f * kPI, phi = (v - 0.5f) * kPI;
            n = Vector3f(std::cos(phi) * std::cos(theta), std::sin(phi), std::cos(phi) * std::sin(theta));
            // Row 8 has v = 0.5 and moves up with the top half. In the capsule, the strip between
            // row 7 at y of about -0.598 and row 8 at y = 0.5 therefore becomes the straight side,
            // and the whole shape spans -1 to 1.
            p = n * 0.5f + Vector3f(0, v < 0.5f ? -stretch : stretch, 0);
        });
    }
    else if (name == "Cylinder.fbx")
    {
        b.Grid(24, 1, [](float u, float v, Vector3f& p, Vector3f& n) {
            const float theta = u * 2.0f * kPI;
            n = Vector3f(std::cos(theta), 0, std::sin(theta));
            p = Vector3f(n.x * 0.5f, (v - 0.5f) * 2.0f, n.z * 0.5f);
        });
        for (int cap = 0; cap < 2; ++cap)
        {
            const float y = cap ? 1.0f : -1.0f;
            const Vector3f normal(0, y, 0);
            // The caps have vertices of their own, because their normals point along y while those
            // of the side point outward. The centre is followed by 25 rim vertices, at centre + 1
            // to centre + 25.
            const UInt32 centre = b.Add(Vector3f(0, y, 0), normal, Vector2f(0.5f, 0.5f));
            for (int s = 0; s <= 24; ++s)
            {
                const float theta = s * 2.0f * kPI / 24;
                b.Add(Vector3f(std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f), normal,
                      Vector2f(0.5f + std::cos(theta) * 0.5f, 0.5f + std::sin(theta) * 0.5f));
            }
            // The last step, s = 23, uses centre + 25, the rim vertex that closes the circle. The
            // two caps face opposite ways, so the top one lists its rim vertices in reverse to
            // keep its front outward.
            for (UInt32 s = 0; s < 24; ++s)
                if (cap)
                    b.indices.insert(b.indices.end(), {centre, centre + 2 + s, centre + 1 + s});
                else
                    b.indices.insert(b.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
        }
    }
    else
        return false;
    mesh.SetName(name.c_str());
    b.Fill(mesh);
    return true;
}
