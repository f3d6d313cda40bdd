// Where the shape module places new particles and where it sends them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/PPtr.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemModules.h"
#include "render/mesh/Mesh.h"

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

// The angle runs backwards through the draw: 0 gives a full turn and 0.25 gives three quarters of
// one.
inline float Theta(float u)
{
    return kTwoPi * (1.0f - u);
}

// A point on the unit disc from two draws: the angle, then the distance sqrt(1 - u).
inline Vector2f DiscPoint(XorShift128& random)
{
    const float theta = Theta(random.GetFloat());
    // The square root spreads the points evenly over the area. A draw of 0.75 gives the distance
    // 0.5, and the quarter of the draws above it fills the inner disc, which is a quarter of the
    // whole area.
    const float d = std::sqrt(1.0f - random.GetFloat());
    return Vector2f(std::cos(theta) * d, std::sin(theta) * d);
}

// The unit circle point from one draw; a length at or below 1e-5 gives (0, 0).
inline Vector2f CirclePoint(XorShift128& random)
{
    const float theta = Theta(random.GetFloat());
    Vector2f c(std::cos(theta), std::sin(theta));
    const float length = std::sqrt(c.x * c.x + c.y * c.y);
    if (length <= 1e-5f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(c.x / length, c.y / length);
}

// Vectors of length 1e-5 or less become zero instead of being divided by a tiny length. In Start
// such a direction leaves the particle with no velocity.
inline Vector3f ShapeNormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// A sample of the cached mesh: a vertex, or a point of a triangle (or of one of its edges) picked
// by area. False when the caches cannot give one.
bool SampleMesh(const ShapeMeshCache& cache, int placementMode, XorShift128& random, Vector3f& position,
                Vector3f& normal, PackedColorRGBA& color)
{
    // The modulo by the vertex count and the access to triangle 0 below both rely on this test. On
    // false the three outputs keep what the caller put in them.
    if (cache.mesh == nullptr || cache.vertices.empty() || cache.triangles.empty())
        return false;
    // Mode 0 gives each vertex the same chance whatever the triangle areas are, so densely
    // modelled parts of the mesh receive more particles.
    if (placementMode == 0)
    {
        const ShapeMeshVertex& v = cache.vertices[random.Get() % (uint32_t)cache.vertices.size()];
        position = v.position;
        normal = v.normal;
        color = v.color;
        return true;
    }
    // The target is a point on the line of all areas laid end to end. With areas 6, 3 and 1 a draw
    // of 0.3 gives the target 7; the running sums are 6 and 9, so the second triangle is picked.
    const float target = (1.0f - random.GetFloat()) * cache.totalArea;
    // The total was summed in index order and the walk sums in sorted order, so rounding can leave
    // the last sum just below the target. The first, largest triangle then stands.
    const ShapeMeshTriangle* picked = &cache.triangles[0];
    float sum = 0.0f;
    for (const ShapeMeshTriangle& triangle : cache.triangles)
    {
        sum += triangle.area;
        if (sum >= target)
        {
            picked = &triangle;
            break;
        }
    }
    float w[3];
    w[0] = random.GetFloat();
    w[1] = random.GetFloat();
    // Two free weights cover a parallelogram; its outer half is folded back onto the triangle,
    // which keeps the points even. The weights 0.7 and 0.6 become 0.3 and 0.4, leaving 0.3 for the
    // third vertex.
    if (w[0] + w[1] > 1.0f)
    {
        w[0] = 1.0f - w[0];
        w[1] = 1.0f - w[1];
    }
    w[2] = 1.0f - w[0] - w[1];
    if (placementMode == 1)
    {
        // Edge k joins vertices k and k + 1; the vertex opposite it hands its weight to both.
        const int edge = std::min(2, (int)(random.GetFloat() * 3.0f));
        // For edge 0 the opposite vertex is 2, so weights of 0.3, 0.4 and 0.3 become 0.45, 0.55
        // and 0. The sum stays 1 and the point lies on the edge.
        const int opposite = (edge + 2) % 3;
        w[edge] += w[opposite] * 0.5f;
        w[(edge + 1) % 3] += w[opposite] * 0.5f;
        w[opposite] = 0.0f;
    }
    // The outputs serve as accumulators and must start at zero: Start passes in a direction
    // already preset to forward. The blended normal is not normalised here; Start does that.
    position = Vector3f(0.0f, 0.0f, 0.0f);
    normal = Vector3f(0.0f, 0.0f, 0.0f);
    ColorRGBAf mixed(0.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k)
    {
        const ShapeMeshVertex& v = cache.vertices[picked->index[k]];
        position = position + v.position * w[k];
        normal = normal + v.normal * w[k];
        mixed.r += w[k] * (float)v.color.r / 255.0f;
        mixed.g += w[k] * (float)v.color.g / 255.0f;
        mixed.b += w[k] * (float)v.color.b / 255.0f;
        mixed.a += w[k] * (float)v.color.a / 255.0f;
    }
    color = ConvertColorToColor32(mixed);
    return true;
}

// A point of the ball (shell false) or of the sphere (shell true) of radius r.
inline Vector3f SpherePoint(XorShift128& random, float r, bool shell)
{
    // An even draw of the height z gives points spread evenly over the sphere's surface, which an
    // even draw of a latitude angle would not.
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float theta = Theta(random.GetFloat());
    // The cube root fills the volume evenly: a draw of 0.125 gives half the radius, which encloses
    // an eighth of the ball. A shell skips this draw, so it takes two per point and the ball
    // three.
    const float s = shell ? 1.0f : std::cbrt(random.GetFloat());
    const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(rho * std::cos(theta), rho * std::sin(theta), z) * (r * s);
}
}  // namespace

// Handles the particles from fromIndex to the end of the buffer. Each one's position is shifted by
// the shape's offset, and its velocity is turned to the shape's direction while keeping its
// length. The caller must therefore have filled in position, velocity and, for meshes, colour
// beforehand; a particle passed twice is shifted twice.
void ShapeModule::Start(const ParticleRuntimeState& state, ParticleBuffer& ps, const Matrix4x4f& emitMatrix,
                        size_t fromIndex)
{
    // Without a usable mesh the particles stay at the emitter, heading forward.
    if (type == kMesh && (meshCache.mesh == nullptr || meshCache.vertices.empty() || meshCache.triangles.empty()))
        return;
    // The generator, the matrix and the settings as locals: the particle stores could otherwise
    // write any of them, and every particle would load them again (and store the generator back).
    XorShift128 draws = random;
    const Matrix4x4f m = emitMatrix;
    const int32_t shape = type;
    const float r = radius;
    const bool anyDirection = randomDirection;
    // Degrees to radians: 90 gives 0.25 + 0.25 = 0.5, times pi. CalculateBounds uses the same
    // expression, so both work with the same cone.
    const float a = (angle / 360.0f + angle / 360.0f) * 3.14159265358979323846f;
    const float cosA = std::cos(a), sinA = std::sin(a);
    const Vector3f scale = state.emitterScale;
    const Vector3f origin = m.GetPosition();
    const size_t count = ps.GetParticleCount();
    for (size_t i = fromIndex; i < count; ++i)
    {
        Vector3f p(0.0f, 0.0f, 0.0f);
        Vector3f direction(0.0f, 0.0f, 1.0f);
        // Cleared by the shapes that handle randomDirection themselves; the others have their
        // direction replaced by a random one after the switch.
        bool randomize = true;
        switch (shape)
        {
            case kSphere:
            case kSphereShell:
            case kHemiSphere:
            case kHemiSphereShell:
                p = SpherePoint(draws, r, shape == kSphereShell || shape == kHemiSphereShell);
                // Points of the lower half are mirrored up, so no draw is rejected and the count
                // of draws per particle stays fixed.
                if (shape == kHemiSphere || shape == kHemiSphereShell)
                    p.z = std::fabs(p.z);
                // The heading is straight out from the centre. It is normalised later, and a point
                // within 1e-5 of the centre, as with a zero radius, ends up with no heading.
                direction = p;
                break;
            case kCone:
            {
                // One disc point sets both the place on the base and the lean, so the centre goes
                // straight ahead and the rim leans by the full angle. At 30 degrees a point
                // halfway out on x gets (0.25, 0, 0.866).
                const Vector2f q = DiscPoint(draws);
                p = Vector3f(r * q.x, r * q.y, 0.0f);
                // With randomDirection a second disc point sets the lean on its own. The heading
                // still stays inside the cone, which is why the general random direction is turned
                // off for this shape.
                const Vector2f d = anyDirection ? DiscPoint(draws) : q;
                direction = Vector3f(d.x * sinA, d.y * sinA, cosA);
                randomize = false;
                break;
            }
            case kBox:
            {
                // A width of 4 and a draw of 0.25 give 4 * 0.5 * 0.5 = 1. The draws are separate
                // statements because the evaluation order of constructor arguments is not fixed,
                // and the axes could otherwise swap draws.
                const float x = boxX * 0.5f * (1.0f - 2.0f * draws.GetFloat());
                const float y = boxY * 0.5f * (1.0f - 2.0f * draws.GetFloat());
                const float z = boxZ * 0.5f * (1.0f - 2.0f * draws.GetFloat());
                p = Vector3f(x, y, z);
                break;
            }
            case kConeShell:
            {
                const Vector2f c = CirclePoint(draws);
                p = Vector3f(r * c.x, r * c.y, 0.0f);
                const Vector2f d = anyDirection ? DiscPoint(draws) : c;
                // A degenerate circle point has no direction at all.
                direction = c.x == 0.0f && c.y == 0.0f && !anyDirection ? Vector3f(0.0f, 0.0f, 0.0f)
                                                                        : Vector3f(d.x * sinA, d.y * sinA, cosA);
                randomize = false;
                break;
            }
            case kConeVolume:
            case kConeVolumeShell:
            {
                const Vector2f q = shape == kConeVolume ? DiscPoint(draws) : CirclePoint(draws);
                const Vector3f e(q.x * sinA, q.y * sinA, cosA);
                const Vector3f n = ShapeNormalizeOrZero(e);
                // The particle slides from its base point along its own slanted line by up to the
                // cone's length. Unlike the flat cones, this shape leaves randomize set, so
                // randomDirection sends particles out over the full sphere.
                const float h = length * draws.GetFloat();
                p = Vector3f(r * q.x, r * q.y, 0.0f) + n * h;
                direction = e;
                break;
            }
            case kMesh:
            {
                PackedColorRGBA sample;
                // The result can be ignored because the test at the top of the method has already
                // ruled out each case that returns false. The mesh normal lands in direction, and
                // the sampled colour tints the particle's own.
                SampleMesh(meshCache, placementMode, draws, p, direction, sample);
                ps.color[i] = MultiplyPackedColor(sample, ps.color[i]);
                break;
            }
            default:
                break;
        }
        if (randomize && anyDirection)
        {
            const float z = 1.0f - 2.0f * draws.GetFloat();
            const float theta = Theta(draws.GetFloat());
            const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = Vector3f(rho * std::cos(theta), rho * std::sin(theta), z);
        }
        const Vector3f n = ShapeNormalizeOrZero(direction);
        p = Vector3f(p.x * scale.x, p.y * scale.y, p.z * scale.z);
        // Subtracting the origin removes the matrix's translation again, since the particle's
        // position already holds a starting point. The emitter scale has been applied to the point
        // only, so it does not bend the heading.
        const Vector3f offset = m.MultiplyPoint3(p) - origin;
        ps.position[i] = ps.position[i] + offset;
        // Read before the velocity is overwritten. Only the length survives; the incoming
        // direction is lost.
        const float speed = Magnitude(ps.velocity[i]);
        ps.velocity[i] = m.MultiplyVector3(n) * speed;
        if (ps.hasAxis)
        {
            // The axis is perpendicular to both z and the heading. A squared length of 0.01 or
            // less means a heading within about 6 degrees of the z line; the offset is then tried,
            // and finally y, so Normalize never receives a near-zero vector.
            Vector3f A = Cross(Vector3f(0.0f, 0.0f, 1.0f), n);
            if (SqrMagnitude(A) <= 0.01f)
                A = Cross(Vector3f(0.0f, 0.0f, 1.0f), offset);
            if (SqrMagnitude(A) <= 0.01f)
                A = Vector3f(0.0f, 1.0f, 0.0f);
            ps.axis[i] = Normalize(A);
        }
    }
    // Without this store the next call would repeat the same draws.
    random = draws;
}

// Computes a box in the emitter's space: first the scaled box of the starting points, then its
// extension by the range of headings times the distances. The cases must follow Start, so a shape
// changed there has to be changed here too.
void ShapeModule::CalculateBounds(MinMaxAABB& box, const Vector3f& scale, float nearest, float farthest) const
{
    const float r = radius;
    const float a = (angle / 360.0f + angle / 360.0f) * 3.14159265358979323846f;
    const float sinA = std::sin(a);
    Vector3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    switch (type)
    {
        case kSphere:
        case kSphereShell:
            lo = Vector3f(-r, -r, -r);
            hi = Vector3f(r, r, r);
            break;
        case kHemiSphere:
        case kHemiSphereShell:
            lo = Vector3f(-r, -r, 0.0f);
            hi = Vector3f(r, r, r);
            break;
        case kCone:
        case kConeShell:
            lo = Vector3f(-r, -r, 0.0f);
            hi = Vector3f(r, r, 0.0f);
            break;
        case kBox:
            hi = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
            lo = -hi;
            break;
        case kMesh:
            if (meshCache.mesh != nullptr)
            {
                lo = meshCache.bounds.GetMin();
                hi = meshCache.bounds.GetMax();
            }
            break;
        case kConeVolume:
        case kConeVolumeShell:
        {
            // The rim point travels outwards by length * sinA. A radius of 1, a length of 2 and an
            // angle of 30 degrees give R = 2 and a top at about 1.73.
            const float R = r + length * sinA;
            lo = Vector3f(-R, -R, 0.0f);
            hi = Vector3f(R, R, length * std::cos(a));
            break;
        }
        default:
            break;
    }
    lo = Vector3f(lo.x * scale.x, lo.y * scale.y, lo.z * scale.z);
    hi = Vector3f(hi.x * scale.x, hi.y * scale.y, hi.z * scale.z);

    Vector3f dmin, dmax;
    // The two flat cones are excluded because Start keeps their random headings inside the cone.
    // For the others each heading can occur, so the sign of a distance makes no difference.
    if (randomDirection && type != kCone && type != kConeShell)
    {
        dmin = Vector3f(-1.0f, -1.0f, -1.0f);
        dmax = Vector3f(1.0f, 1.0f, 1.0f);
        nearest = std::fabs(nearest);
        farthest = std::fabs(farthest);
    }
    else
        switch (type)
        {
            case kHemiSphere:
            case kHemiSphereShell:
                dmin = Vector3f(-1.0f, -1.0f, 0.0f);
                dmax = Vector3f(1.0f, 1.0f, 1.0f);
                break;
            case kCone:
            case kConeShell:
            case kConeVolume:
            case kConeVolumeShell:
                dmin = Vector3f(-sinA, -sinA, 0.0f);
                dmax = Vector3f(sinA, sinA, 1.0f);
                break;
            case kBox:
                dmin = dmax = Vector3f(0.0f, 0.0f, 1.0f);
                break;
            default:
                dmin = Vector3f(-1.0f, -1.0f, -1.0f);
                dmax = Vector3f(1.0f, 1.0f, 1.0f);
                break;
        }
    Vector3f outLo, outHi;
    for (int k = 0; k < 3; ++k)
    {
        // The starting box itself takes part, so a one-sided heading cannot shrink it. A box shape
        // from -1 to 1 on z, heading +z with distances 0 to 5, gives -1 to 6.
        outLo[k] = std::min(std::min(dmax[k] * nearest, dmin[k] * nearest), std::min(lo[k] + dmin[k] * farthest, lo[k]));
        outHi[k] = std::max(std::max(hi[k], hi[k] + dmax[k] * farthest), std::max(dmax[k] * nearest, dmin[k] * nearest));
    }
    box = MinMaxAABB(outLo, outHi);
}

// ---- The mesh cache ----

void ShapeMeshCache::Clear()
{
    // The user node is left alone, so BuildMeshCache can clear the data without losing the
    // registration with the mesh.
    mesh = nullptr;
    vertices.clear();
    triangles.clear();
    totalArea = 0.0f;
    bounds = AABB();
}

void ShapeModule::Awake(Object& owner, uint32_t systemSeed)
{
    // The node may still hang on the mesh of an earlier call, so it is unlinked before it is
    // registered with the new one.
    meshCache.userNode.Unlink();
    meshCache.userNode.owner = &owner;
    meshCache.mesh = static_cast<Mesh*>(DereferenceInstanceID(m_Mesh.GetInstanceID(), kMeshClassID));
    if (meshCache.mesh != nullptr)
        meshCache.mesh->AddObjectUser(meshCache.userNode);
    BuildMeshCache();
    Reseed(systemSeed);
}

void ShapeModule::OnMeshDeleted()
{
    meshCache.userNode.Unlink();
    meshCache.Clear();
}

void ShapeModule::BuildMeshCache()
{
    // Clear sets the pointer to null, so it is kept here and put back afterwards.
    Mesh* mesh = meshCache.mesh;
    meshCache.Clear();
    if (mesh == nullptr)
        return;
    meshCache.mesh = mesh;
    const int vertexCount = std::max(0, mesh->GetVertexCount());
    std::vector<Vector3f> positions(vertexCount);
    mesh->GetVertices(positions.data());
    if (mesh->GetSubMeshCount() > 0)
    {
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        // Bounds and triangles come from sub-mesh 0 alone, while the vertices below are those of
        // the whole mesh. Placement by vertex can therefore use points outside this sub-mesh.
        meshCache.bounds = subMesh.localAABB;
        const UInt16* indices = mesh->GetSubMeshIndexPointer(0);
        // The sub-mesh's indices as they stand in the buffer (never past its end).
        const size_t available = mesh->GetIndexBuffer().size() / sizeof(UInt16);
        const size_t at = indices != nullptr ? (size_t)(indices - (const UInt16*)mesh->GetIndexBuffer().data()) : 0;
        const size_t count = indices != nullptr ? std::min<size_t>(subMesh.indexCount, available - at) : 0;
        std::vector<UInt32> list;
        if (subMesh.topology == kPrimitiveTriangles)
            list.assign(indices, indices + count - count % 3);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
            StripToTriangles(indices, count, list);
        else
        {
            // No triangles to place on: the mesh is dropped.
            meshCache.mesh = nullptr;
            return;
        }
        for (size_t k = 0; k + 2 < list.size(); k += 3)
        {
            // A triangle naming a vertex the mesh does not have is skipped.
            if (list[k] >= (UInt32)vertexCount || list[k + 1] >= (UInt32)vertexCount ||
                list[k + 2] >= (UInt32)vertexCount)
                continue;
            ShapeMeshTriangle triangle;
            for (int c = 0; c < 3; ++c)
                triangle.index[c] = (uint16_t)list[k + c];
            const Vector3f& a = positions[list[k]];
            // Half the length of the cross product. A degenerate triangle has area 0 and adds
            // nothing to the sum that SampleMesh walks.
            triangle.area = 0.5f * Magnitude(Cross(positions[list[k + 1]] - a, positions[list[k + 2]] - a));
            meshCache.totalArea += triangle.area;
            meshCache.triangles.push_back(triangle);
        }
        // With the largest areas first, the walk in SampleMesh usually ends after few steps.
        std::sort(meshCache.triangles.begin(), meshCache.triangles.end(),
                  [](const ShapeMeshTriangle& a, const ShapeMeshTriangle& b) { return a.area > b.area; });
    }
    meshCache.vertices.resize(vertexCount);
    const VertexData& data = mesh->GetVertexData();
    const StridedPointer normals = data.GetChannel(kVertexChannelNormal);
    // Normals in another format are not converted: they stay zero, and Start then gives the
    // particle no velocity unless randomDirection is set.
    const bool floatNormals =
        normals.address != nullptr && data.channels[kVertexChannelNormal].format == kChannelFormatFloat;
    std::vector<PackedColorRGBA> colors;
    if (data.GetChannel(kVertexChannelColor).address != nullptr)
    {
        colors.resize(vertexCount);
        mesh->GetColors32(colors.data());
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        ShapeMeshVertex& out = meshCache.vertices[v];
        out.position = positions[v];
        out.normal = Vector3f(0.0f, 0.0f, 0.0f);
        if (floatNormals)
            std::memcpy(&out.normal, normals.address + (size_t)v * normals.stride, sizeof(Vector3f));
        out.color = colors.empty() ? PackedColorRGBA(255, 255, 255, 255) : colors[v];
    }
}
