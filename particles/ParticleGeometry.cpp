// The geometry of one particle draw: gathering the particles of a system and its drawn descendants,
// sorting, the render values, the screen-size limit, the four quad modes written in view space into
// the device's dynamic buffer (drawn with an identity view), texture-sheet coordinates and mesh
// mode (each particle one mesh instance, drawn with the system's world matrix).
#include "particles/ParticleGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "particles/ParticleBuffer.h"
#include "particles/ParticleRandom.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"

namespace
{
// A key takes 8 bytes, so the stack array holds 250 of them. The size test in SortParticles moves
// to the heap slightly earlier, from 249 particles on.
constexpr size_t kSortStackBytes = 2000;
// 16-bit indices reach vertices 0 to 65535, so a chunk of more than one particle may not exceed
// this total.
constexpr int kMaxMeshVertices = 65536;
// A soft limit: DrawMeshes tests it before adding a particle, so a chunk can end above it by up to
// one mesh's indices.
constexpr int kMaxMeshIndices = 32000;

// Sorting moves these 8-byte pairs instead of whole particles. index remembers the slot the
// particle held before the sort.
struct SortKey
{
    uint32_t index;
    int32_t key;
};

// Truncation to a 32-bit key, saturating (not a number gives 0).
int32_t ToKey(float v)
{
    // Only a NaN differs from itself. It needs its own exit because the range tests below are both
    // false for it and the cast would then be undefined.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31. From there up the result is pinned to the
    // integer maximum, since converting an out-of-range float is undefined.
    if (v >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return (int32_t)v;
}

Vector3f Multiply3(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// Short vectors give zero instead of a huge or infinite quotient. (3, 0, 4) has length 5 and
// becomes (0.6, 0, 0.8).
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// What every quad of one draw shares.
struct QuadParams
{
    Matrix4x4f view;
    Vector3f cameraVelocityView;
    int tilesX = 1, tilesY = 1;
    // The size limit at view depth z is maxSizeSlope * z + maxSizeConstant. A perspective camera
    // sets only the slope and an orthographic one only the constant.
    float maxSizeSlope = 0.0f;
    float maxSizeConstant = 0.0f;
    float tileCount = 1.0f;
    float invTilesX = 1.0f, invTilesY = 1.0f;
    Vector3f rightView, upView;
    bool useFrames = false;
    // How far corner normals lean outwards along the corner directions. normalBase is the part all
    // four corners share.
    float normalSpread = 0.0f;
    Vector3f normalBase;
};

// The tangent slot carries no tangent here: it holds the next sheet tile's coordinates in x and y
// and the blend weight in z.
void WriteCorner(ParticleQuadVertex& out, const Vector3f& position, const Vector3f& normal, PackedColorRGBA color,
                 float u, float v, float nu, float nv, float blend)
{
    out.position = position;
    out.normal = normal;
    out.color = color;
    out.uv = Vector2f(u, v);
    out.tangent = Vector4f(nu, nv, blend, 0.0f);
}

// Quads of particles [first, end) into out (four vertices each), one loop per mode and sheet use.
template <int Mode, bool UseFrames>
void GenerateQuadsOf(ParticleQuadVertex* out, const QuadParams& q, const ParticleSystemRenderer& renderer,
                     const ParticleBuffer& ps, const ParticleRenderValues& values, size_t first, size_t end,
                     const Matrix4x4f& M, const Matrix4x4f& I)
{
    // The corner directions come in opposite pairs (d2 = -d0, d3 = -d1), so two of their normals
    // are taken per particle; the spread is often 0 (normals facing the camera).
    const bool spread = q.normalSpread != 0.0f;
    const float cameraVelocityScale = renderer.GetCameraVelocityScale();
    const float velocityScale = renderer.GetVelocityScale();
    const float lengthScale = renderer.GetLengthScale();
    // Without sheet frames these values stay for the whole loop: the full texture for both tiles,
    // and a blend of 0.
    ParticleSheetTile tile = {0.0f, 1.0f, 0.0f, 1.0f};
    ParticleSheetTile next = tile;
    float blend = 0.0f;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f c = M.MultiplyPoint3(ps.position[i]);
        // Depth is negative in front of the camera and so is the slope, which makes the limit
        // positive. With slope -1 and c.z = -3 the limit is 3, so a particle of size 5 is drawn at
        // 3.
        const float s = std::min(values.sizes[i], q.maxSizeSlope * c.z + q.maxSizeConstant);
        const float h = s * 0.5f;
        const PackedColorRGBA color = values.colors[i];
        if (UseFrames)
        {
            const ParticleSheetFrame frame = GetParticleSheetFrame(values.frames[i], q.tileCount);
            tile = GetParticleSheetTile(frame.frame, q.tilesX, q.invTilesX, q.invTilesY);
            next = GetParticleSheetTile(frame.next, q.tilesX, q.invTilesX, q.invTilesY);
            blend = frame.blend;
        }
        Vector3f p[4], d0, d1;
        if (Mode == ParticleSystemRenderer::kStretched)
        {
            // Motion is taken in view space, with a scaled share of the camera's own velocity
            // removed, so a moving camera can stretch particles too.
            const Vector3f w = Multiply3(M, ps.velocity[i] + ps.animatedVelocity[i]) - q.cameraVelocityView * cameraVelocityScale;
            const float w2 = SqrMagnitude(w);
            // A particle that hardly moves keeps these defaults. Tail and head then coincide, the
            // quad has no area, and no division by a near-zero speed takes place.
            Vector3f tail = c, S(1.0f, 0.0f, 0.0f);
            if (w2 > 1e-5f)
            {
                // The streak's length is speed * velocityScale + size * lengthScale; dividing by
                // the speed lets f multiply w directly. With speed 5, scales 0.1 and 2, and size
                // 1, f is 0.1 + 2 / 5 = 0.5, so the tail lies 2.5 behind. The size used here is
                // the one before the screen limit, which narrows only the width.
                const float f = velocityScale + lengthScale * values.sizes[i] / std::sqrt(w2);
                tail = c - w * f;
                // This is tail x c with z dropped. It is at right angles to the streak as seen
                // from the eye at the origin, so the quad turns its width to the viewer. For c =
                // (0, 0, -10) and tail = (0, -1, -10) it is (10, 0, 0), which gives S = (1, 0, 0).
                const Vector3f across(c.z * tail.y - c.y * tail.z, c.x * tail.z - c.z * tail.x, 0.0f);
                const float length = Magnitude(across);
                // The length is 0 when head and tail line up with the eye, for example when a
                // particle in the view's centre flies straight at it. S becomes zero and the quad
                // collapses instead of dividing by zero.
                S = length > 0.0f ? across * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
            }
            p[0] = c + S * h;
            p[1] = tail + S * h;
            p[2] = tail - S * h;
            p[3] = c - S * h;
            // Both corner directions are set to the width direction because the normals below are
            // built from d0 and d1 in all modes.
            d0 = d1 = S;
        }
        else if (Mode == ParticleSystemRenderer::kHorizontal)
        {
            float sb, cb;
            // The added 45 degrees aims d0 at a corner instead of an edge. d0 and d1 have length 1
            // for perpendicular unit axes, so the size is the quad's diagonal here, whereas in the
            // billboard branch it is the edge.
            sincosf(ps.rotation[i] + 0.78539818f, &sb, &cb);
            d0 = q.rightView * cb + q.upView * sb;
            d1 = q.upView * cb - q.rightView * sb;
            p[0] = c + d0 * h;
            p[1] = c + d1 * h;
            p[2] = c - d0 * h;
            p[3] = c - d1 * h;
        }
        else
        {
            float sr, cr;
            sincosf(ps.rotation[i], &sr, &cr);
            // At rotation 0 these are (-1, 1) and (1, 1), so the corners run top left, top right,
            // bottom right, bottom left. Both have length sqrt(2), which makes the quad's edge
            // equal to s. A positive rotation turns the quad clockwise on screen.
            d0 = Vector3f(sr - cr, sr + cr, 0.0f);
            d1 = Vector3f(sr + cr, cr - sr, 0.0f);
            p[0] = c + d0 * h;
            p[1] = c + d1 * h;
            p[2] = c - d0 * h;
            p[3] = c - d1 * h;
        }
        Vector3f n[4] = {q.normalBase, q.normalBase, q.normalBase, q.normalBase};
        if (spread)
        {
            // The corner directions are in view space, while the normals are written in world
            // space, hence the inverse view matrix.
            const Vector3f a = Multiply3(I, d0) * q.normalSpread;
            const Vector3f b = Multiply3(I, d1) * q.normalSpread;
            n[0] = q.normalBase + a;
            n[2] = q.normalBase - a;
            if (Mode == ParticleSystemRenderer::kStretched)
            {
                // A streak's corners 0 and 1 lie on its +S side and 2 and 3 on its -S side, so
                // normals go in pairs by side instead of by opposite corners.
                n[1] = n[0];
                n[3] = n[2];
            }
            else
            {
                n[1] = q.normalBase + b;
                n[3] = q.normalBase - b;
            }
        }
        // The texture corners follow the position order above: 0 and 3 share uMin, 0 and 1 share
        // vMax. Changing either order alone would turn or mirror the image.
        WriteCorner(out[0], p[0], n[0], color, tile.uMin, tile.vMax, next.uMin, next.vMax, blend);
        WriteCorner(out[1], p[1], n[1], color, tile.uMax, tile.vMax, next.uMax, next.vMax, blend);
        WriteCorner(out[2], p[2], n[2], color, tile.uMax, tile.vMin, next.uMax, next.vMin, blend);
        WriteCorner(out[3], p[3], n[3], color, tile.uMin, tile.vMin, next.uMin, next.vMin, blend);
    }
}

template <int Mode>
void GenerateQuadsOfMode(ParticleQuadVertex* out, const QuadParams& q, const ParticleSystemRenderer& renderer,
                         const ParticleBuffer& ps, const ParticleRenderValues& values, size_t first, size_t end,
                         const Matrix4x4f& M, const Matrix4x4f& I)
{
    // The choice is made once per call, so the particle loop itself carries no test for sheet use.
    if (q.useFrames)
        GenerateQuadsOf<Mode, true>(out, q, renderer, ps, values, first, end, M, I);
    else
        GenerateQuadsOf<Mode, false>(out, q, renderer, ps, values, first, end, M, I);
}

// Quads of particles [first, end) into out by the renderer's mode (2 and 3 share the plane form).
void GenerateQuads(ParticleQuadVertex* out, const QuadParams& q, const ParticleSystemRenderer& renderer,
                   const ParticleBuffer& ps, const ParticleRenderValues& values, size_t first, size_t end,
                   const Matrix4x4f& M, const Matrix4x4f& I)
{
    switch (renderer.GetRenderMode())
    {
    case ParticleSystemRenderer::kStretched:
        GenerateQuadsOfMode<ParticleSystemRenderer::kStretched>(out, q, renderer, ps, values, first, end, M, I);
        break;
    case ParticleSystemRenderer::kHorizontal:
    case ParticleSystemRenderer::kVertical:
        GenerateQuadsOfMode<ParticleSystemRenderer::kHorizontal>(out, q, renderer, ps, values, first, end, M, I);
        break;
    // Mesh mode does not come here, since BuildGeometry sends it to DrawMeshes. Other values
    // without a case are drawn as billboards.
    default:
        GenerateQuadsOfMode<ParticleSystemRenderer::kBillboard>(out, q, renderer, ps, values, first, end, M, I);
        break;
    }
}

// Appends `system`'s live particles to the combined buffer at `offset`, in world space, and fills
// their render values.
void AppendParticles(size_t& offset, ParticleBuffer& combined, ParticleRenderValues& values, ParticleSystem& system,
                     bool meshMode)
{
    ParticleBuffer& ps = system.GetParticles();
    const size_t n = ps.GetParticleCount();
    // Leaving early also avoids indexing combined at its end, which would happen when the earlier
    // systems have already filled it.
    if (n == 0)
        return;
    const size_t at = offset;
    // The copies don't grow the target: combined must already have room for offset + n particles.
    // Angular velocity is left out, as the gathered buffer doesn't switch that array on.
    std::memcpy(&combined.position[at], ps.position.data(), n * sizeof(Vector3f));
    std::memcpy(&combined.velocity[at], ps.velocity.data(), n * sizeof(Vector3f));
    std::memcpy(&combined.animatedVelocity[at], ps.animatedVelocity.data(), n * sizeof(Vector3f));
    std::memcpy(&combined.rotation[at], ps.rotation.data(), n * sizeof(float));
    std::memcpy(&combined.size[at], ps.size.data(), n * sizeof(float));
    std::memcpy(&combined.color[at], ps.color.data(), n * sizeof(PackedColorRGBA));
    std::memcpy(&combined.randomSeed[at], ps.randomSeed.data(), n * sizeof(uint32_t));
    std::memcpy(&combined.lifetime[at], ps.lifetime.data(), n * sizeof(float));
    std::memcpy(&combined.startLifetime[at], ps.startLifetime.data(), n * sizeof(float));
    if (meshMode)
    {
        if (ps.hasAxis)
            std::memcpy(&combined.axis[at], ps.axis.data(), n * sizeof(Vector3f));
        else
            for (size_t i = 0; i < n; ++i)
                combined.axis[at + i] = Vector3f(0.0f, 1.0f, 0.0f);
    }
    // Such a system keeps its particles relative to its transform, so they are brought to world
    // space to share one buffer with the others. Without a game object or transform the matrix
    // stays the identity.
    if (system.GetSettings().moveWithTransform)
    {
        Matrix4x4f m;
        m.SetIdentity();
        if (Quarn::GameObject* gameObject = system.GetGameObjectPtr())
            if (Transform* transform = gameObject->QueryTransform())
                m = transform->GetLocalToWorldMatrixNoScale();
        for (size_t i = at; i < at + n; ++i)
        {
            // Positions are transformed as points and take the translation; velocities and axes
            // are directions and only turn.
            combined.position[i] = m.MultiplyPoint3(combined.position[i]);
            combined.velocity[i] = m.MultiplyVector3(combined.velocity[i]);
            combined.animatedVelocity[i] = m.MultiplyVector3(combined.animatedVelocity[i]);
            if (meshMode)
                combined.axis[i] = m.MultiplyVector3(combined.axis[i]);
        }
    }
    // The range is [at, at + n) in the combined buffer, so this must follow the copies and the
    // transform, and offset may move on only afterwards.
    system.ComputeRenderValues(combined, values, at, at + n);
    offset += n;
}

// Turns on the axis array in both buffers of the system and of its drawn descendants.
void EnableAxis(ParticleSystem& system)
{
    // Handles just the system it is given; BuildGeometry calls it again for each descendant. The
    // tests leave existing axes alone, and the pending buffer is included because its particles
    // later merge into the live one.
    if (!system.GetParticles().hasAxis)
        system.GetParticles().EnableAxis();
    if (!system.GetPendingParticles().hasAxis)
        system.GetPendingParticles().EnableAxis();
}

// One mesh as DrawMeshes reads it. The pointers refer to the mesh's and the renderer's own memory,
// so they own nothing and hold only while that data stays unchanged.
struct MeshSource
{
    int vertexCount = 0;
    StridedPointer position, normal, tangent, uv, color;
    const UInt16* triangles = nullptr;
    int indexCount = 0;
};

// The channel as a reader when the mesh has it in the expected format, else none (a constant).
StridedPointer Channel(const VertexData& data, int channel, int format, int dimension)
{
    // A channel with more components than asked for is accepted, and the reader takes the first
    // ones. One with fewer, or in another format, counts as absent.
    const ChannelInfo& info = data.channels[channel];
    if (!info.IsValid() || info.format != format || info.dimension < dimension)
        return StridedPointer();
    return data.GetChannel(channel);
}

// Collects the leading run of usable meshes. The first unusable slot ends the search, so with
// usable meshes in slots 0 and 2 but none in 1 the result is 1.
int CollectMeshSources(const ParticleSystemRenderer& renderer, MeshSource sources[ParticleSystemRenderer::kMaxMeshes])
{
    int count = 0;
    for (int i = 0; i < ParticleSystemRenderer::kMaxMeshes; ++i)
    {
        Mesh* mesh = renderer.GetCachedMesh(i);
        const dynamic_array<UInt16>& triangles = renderer.GetMeshTriangles(i);
        if (mesh == nullptr || triangles.empty() || mesh->GetVertexCount() == 0 ||
            mesh->GetVertexData().data == nullptr)
            break;
        const VertexData& data = mesh->GetVertexData();
        MeshSource& source = sources[count];
        // Position is the one channel a mesh can't do without. For the others DrawMeshes puts in a
        // constant: zero, or white for color.
        source.position = Channel(data, kVertexChannelPosition, kChannelFormatFloat, 3);
        if (source.position.address == nullptr)
            break;
        source.vertexCount = mesh->GetVertexCount();
        source.normal = Channel(data, kVertexChannelNormal, kChannelFormatFloat, 3);
        source.tangent = Channel(data, kVertexChannelTangent, kChannelFormatFloat, 4);
        source.uv = Channel(data, kVertexChannelUV, kChannelFormatFloat, 2);
        source.color = Channel(data, kVertexChannelColor, kChannelFormatColor, 1);
        source.triangles = triangles.data();
        source.indexCount = (int)triangles.size();
        // Indices past the mesh's vertices would read outside it.
        const UInt16 highest = *std::max_element(triangles.begin(), triangles.end());
        // The list isn't empty at this point, so there is a highest entry. With 24 vertices, 23
        // passes and 24 ends the search.
        if ((int)highest >= source.vertexCount)
            break;
        // The count grows only after all tests, so an entry left half filled by a break above is
        // not among those returned.
        ++count;
    }
    return count;
}

void DrawMeshes(ParticleSystemRenderer& renderer, const ParticleBuffer& ps, const ParticleRenderValues& values,
                size_t count, const ChannelAssigns& channels, const Matrix4x4f& view, const Matrix4x4f& world)
{
    MeshSource sources[ParticleSystemRenderer::kMaxMeshes];
    const int meshCount = CollectMeshSources(renderer, sources);
    if (meshCount == 0)
        return;
    // Bit 0x02 adds a normal to each vertex and 0x20 a tangent; a tangent brings the normal with
    // it. Position, color and uv (0x0D) are written regardless, so a vertex takes 24, 36 or 52
    // bytes.
    UInt32 mask = channels.GetSourceMap() & 0x22u;
    if (mask & 0x20u)
        mask |= 0x02u;
    // The picks are stored because the sizing loop and the filling loop must agree on each
    // particle's mesh. They depend on the particle's seed, not its slot, so sorting doesn't change
    // which mesh it shows.
    std::vector<int> chosen(count);
    for (size_t i = 0; i < count; ++i)
        chosen[i] = PickParticleMesh(RandomFromSeed(ps.randomSeed[i], kParticleMeshSalt), meshCount);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (size_t first = 0; first < count;)
    {
        // A particle's mesh joins the chunk while every index stays addressable in 16 bits.
        size_t end = first;
        int vertexTotal = 0, indexTotal = 0;
        while (end < count)
        {
            const MeshSource& source = sources[chosen[end]];
            // The first particle is taken without a test, so each chunk makes progress. With
            // meshes of 24 vertices and 36 indices the index limit acts first: 888 particles have
            // 31968 indices, one more joins, and the chunk closes at 889 particles and 32004
            // indices.
            if (end > first && (vertexTotal + source.vertexCount > kMaxMeshVertices || indexTotal >= kMaxMeshIndices))
                break;
            vertexTotal += source.vertexCount;
            indexTotal += source.indexCount;
            ++end;
        }
        void* vb = nullptr;
        void* ib = nullptr;
        if (!vbo.GetChunk(mask | 0x0Du, (UInt32)vertexTotal, (UInt32)indexTotal, kDrawIndexedTriangles, &vb, &ib))
            return;
        UInt8* out = (UInt8*)vb;
        UInt16* indices = (UInt16*)ib;
        int base = 0;
        for (size_t i = first; i < end; ++i)
        {
            const MeshSource& source = sources[chosen[i]];
            Vector3f axis = ps.axis[i];
            const float length = Magnitude(axis);
            // An axis too short to normalise falls back to straight up, since the quaternion below
            // needs a unit axis.
            axis = length > 1e-5f ? axis * (1.0f / length) : Vector3f(0.0f, 1.0f, 0.0f);
            const float half = ps.rotation[i] * 0.5f;
            const float sh = std::sin(half);
            Matrix4x4f T;
            T.SetTR(ps.position[i], Quaternionf(axis.x * sh, axis.y * sh, axis.z * sh, std::cos(half)));
            const float s = values.sizes[i];
            // The matrix is stored by columns, so entries 0 to 11 are the three axis columns and
            // every fourth one is the bottom row. Scaling the rest sizes the mesh evenly and
            // leaves the translation in 12 to 14 alone.
            for (int k = 0; k < 12; ++k)
                if ((k & 3) != 3)
                    T.m_Data[k] *= s;
            const PackedColorRGBA particleColor = values.colors[i];
            for (int v = 0; v < source.vertexCount; ++v)
            {
                const Vector3f position = T.MultiplyPoint3(source.position.At<Vector3f>(v));
                // Vertices are packed by hand in the order position, normal, color, uv, tangent.
                // Order and byte steps must match the channel mask passed to GetChunk.
                std::memcpy(out, &position, 12);
                out += 12;
                if (mask & 0x02u)
                {
                    const Vector3f n =
                        source.normal.address ? T.MultiplyVector3(source.normal.At<Vector3f>(v)) : Vector3f(0, 0, 0);
                    std::memcpy(out, &n, 12);
                    out += 12;
                }
                const PackedColorRGBA meshColor =
                    source.color.address ? source.color.At<PackedColorRGBA>(v) : PackedColorRGBA(255, 255, 255, 255);
                PackedColorRGBA color;
                // Adding 1 lets a full mesh channel leave the particle's value exact: 256 * 200 >>
                // 8 = 200. A mesh value of 127 gives 128 * 200 >> 8 = 100, and 0 gives 0.
                for (int k = 0; k < 4; ++k)
                    color[k] = (uint8_t)((((uint32_t)meshColor[k] + 1u) * (uint32_t)particleColor[k]) >> 8);
                std::memcpy(out, &color, 4);
                out += 4;
                const Vector2f uv = source.uv.address ? source.uv.At<Vector2f>(v) : Vector2f(0, 0);
                std::memcpy(out, &uv, 8);
                out += 8;
                if (mask & 0x20u)
                {
                    const Vector4f t = source.tangent.address ? source.tangent.At<Vector4f>(v) : Vector4f(0, 0, 0, 0);
                    const Vector3f txyz = T.MultiplyVector3(Vector3f(t.x, t.y, t.z));
                    // Only the direction is transformed; w is passed on as the mesh has it, being
                    // a sign and not a length.
                    const Vector4f tangent(txyz.x, txyz.y, txyz.z, t.w);
                    std::memcpy(out, &tangent, 16);
                    out += 16;
                }
            }
            // Each mesh's indices count from its own first vertex, so base moves them past the
            // vertices already in the chunk. The vertex limit above keeps the sum within 16 bits.
            for (int k = 0; k < source.indexCount; ++k)
                *indices++ = (UInt16)(source.triangles[k] + base);
            base += source.vertexCount;
        }
        vbo.ReleaseChunk((UInt32)vertexTotal, (UInt32)indexTotal);
        // The vertices were placed in the particles' own space, so the world matrix still has to
        // act on them. It is the identity for a combined draw, whose particles are already in
        // world space.
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        vbo.DrawChunk(channels);
        first = end;
    }
}
}  // namespace

// Frames run left to right from the top row, while v grows upwards. On a sheet of 4 by 2, frame 5
// is column 1 of row 1: u from 0.25 to 0.5 and v from 0 to 0.5.
ParticleSheetTile GetParticleSheetTile(uint32_t frame, int tilesX, float invTilesX, float invTilesY)
{
    const uint32_t x = (uint32_t)std::max(1, tilesX);
    const uint32_t row = frame / x;
    const uint32_t column = frame % x;
    ParticleSheetTile tile;
    tile.uMin = (float)column * invTilesX;
    tile.uMax = tile.uMin + invTilesX;
    tile.vMin = (1.0f - invTilesY) - (float)row * invTilesY;
    tile.vMax = tile.vMin + invTilesY;
    return tile;
}

// Splits a position along the sheet into a tile, the tile after it and the weight between them.
// 0.4 of 8 tiles is 3.2: frame 3, next 4, blend 0.2. A value of 1 gives frame 7 with blend 1 and
// next 0, so it has wrapped fully to the first tile.
ParticleSheetFrame GetParticleSheetFrame(float value, float tileCount)
{
    float F = value * tileCount;
    // Written as a negated test so that NaN becomes 0 along with the negative values.
    if (!(F >= 0.0f))
        F = 0.0f;
    // 4294967040 is the largest float below 2^32, which keeps the cast to an unsigned 32-bit frame
    // in range.
    const float last = std::max(0.0f, std::min(tileCount, 4294967040.0f) - 1.0f);
    ParticleSheetFrame frame;
    frame.frame = (uint32_t)std::min(F, last);
    frame.blend = std::min(std::max(F - (float)frame.frame, 0.0f), 1.0f);
    frame.next = (float)frame.frame + 1.0f < tileCount ? frame.frame + 1 : 0;
    return frame;
}

// Splits 0 to 1 into count equal parts and returns the part holding x. Both ends belong to a part
// and the lower one wins, so 0.5 with two meshes gives 0. An x outside the parts gives the last
// mesh, and a count of 0 gives 0.
int PickParticleMesh(float x, int count)
{
    for (int m = 0; m < count; ++m)
        if ((float)m / (float)count <= x && x <= (float)(m + 1) / (float)count)
            return m;
    return std::max(0, count - 1);
}

// Reorders the particles themselves, not a list of indices, so slots in ps change. values must be
// passed when it is already filled for these particles, or colors and sizes would end up on the
// wrong ones.
void SortParticles(const Matrix4x4f& m, ParticleBuffer& ps, int sortMode, ParticleRenderValues* values)
{
    const size_t n = ps.GetParticleCount();
    if (n < 2 || sortMode < 1 || sortMode > 3)
        return;
    SortKey stackKeys[kSortStackBytes / sizeof(SortKey)];
    std::vector<SortKey> heapKeys;
    SortKey* keys = stackKeys;
    if (8 * n + 15 >= kSortStackBytes)
    {
        heapKeys.resize(n);
        keys = heapKeys.data();
    }
    for (size_t i = 0; i < n; ++i)
    {
        float v;
        if (sortMode == ParticleSystemRenderer::kSortByDistance)
        {
            const Vector3f& p = ps.position[i];
            // The matrix's third row gives the view depth. Its translation is left out, being the
            // same for all particles. Depth is negative ahead of the camera, so rising keys run
            // from far to near: -10 gives -400000 and comes before -2 with -80000. The factor
            // keeps fractions of a unit apart once the key is truncated.
            v = 40000.0f * (m.m_Data[2] * p.x + m.m_Data[6] * p.y + m.m_Data[10] * p.z);
        }
        else
        {
            const float age = ps.startLifetime[i] - ps.lifetime[i];
            // Rising age puts the youngest first; the negated key puts the oldest first.
            v = sortMode == ParticleSystemRenderer::kSortYoungestFirst ? 40000.0f * age : -40000.0f * age;
        }
        keys[i] = SortKey{(uint32_t)i, ToKey(v)};
    }
    // Particles with equal keys come out in no fixed order, because std::sort is not stable.
    std::sort(keys, keys + n, [](const SortKey& a, const SortKey& b) { return a.key < b.key; });
    // destination[i]: where the particle now at i goes; the cycles are swapped into place.
    std::vector<uint32_t> destination(n);
    for (size_t k = 0; k < n; ++k)
        destination[keys[k].index] = (uint32_t)k;
    // Each swap puts the particle from i into its final slot j, so fewer than n swaps are needed.
    // With destinations 2, 0, 1 the first swap exchanges slots 0 and 2 and leaves 1, 0, 2; the
    // second exchanges 0 and 1 and all are in place.
    for (size_t i = 0; i < n; ++i)
        while (destination[i] != i)
        {
            const uint32_t j = destination[i];
            ps.SwapParticles(i, j);
            if (values != nullptr)
                SwapParallelEntries(reinterpret_cast<uint32_t*>(values->colors), reinterpret_cast<uint32_t*>(values->sizes),
                                    reinterpret_cast<uint32_t*>(values->frames), i, j);
            std::swap(destination[i], destination[j]);
        }
}

// Draws count particles, or writes their quads to external when that is given. Particles are
// gathered or used in place, sorted, given colors and sizes, then turned into quads or meshes.
void ParticleSystemRenderer::BuildGeometry(ParticleSystem& system, ParticleSystemRenderer& renderer,
                                           const ChannelAssigns& channels, void* external, size_t count)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    if (count == 0)
        return;
    const bool meshMode = renderer.GetRenderMode() == kMesh;
    // A count above the system's own means that descendants are drawn along with it, which needs
    // one buffer for all of them.
    const bool combined = system.GetParticleCount() < count;
    void* block = nullptr;
    ParticleBuffer gathered;
    std::vector<ParticleSystem*> descendants;
    CollectDrawnDescendants(system, descendants);
    // Mesh instances turn about a per-particle axis, and DrawMeshes reads that array without
    // testing for it, so it must exist before any drawing or gathering.
    if (meshMode)
    {
        EnableAxis(system);
        for (ParticleSystem* child : descendants)
            EnableAxis(*child);
    }
    if (combined)
    {
        // Must be set before the memory is attached, because the block's layout has an axis array
        // only when this flag is on.
        gathered.hasAxis = meshMode;
        block = QUARN_MALLOC(kMemTempAlloc, count * ParticleBuffer::kMaxBytesPerParticle);
        gathered.AttachExternalMemory(block, count);
    }
    ParticleBuffer& ps = combined ? gathered : system.GetParticles();

    Matrix4x4f L;
    L.SetIdentity();
    // Gathered particles are already in world space, so only a system drawn from its own buffer
    // needs its transform here.
    if (!combined && system.GetSettings().moveWithTransform)
        if (Quarn::GameObject* gameObject = system.GetGameObjectPtr())
            if (Transform* transform = gameObject->QueryTransform())
                L = transform->GetLocalToWorldMatrixNoScale();

    ParticleRenderValues values;
    values.count = count;
    values.colors = (PackedColorRGBA*)QUARN_MALLOC(kMemTempAlloc, count * sizeof(PackedColorRGBA));
    values.sizes = (float*)QUARN_MALLOC(kMemTempAlloc, count * sizeof(float));
    if (combined)
    {
        size_t offset = 0;
        AppendParticles(offset, gathered, values, system, meshMode);
        for (ParticleSystem* child : descendants)
            AppendParticles(offset, gathered, values, *child, meshMode);
        // Color and size were filled while gathering, so the sort has to carry them along.
        if (renderer.GetSortMode() != kSortNone)
            SortParticles(view, gathered, renderer.GetSortMode(), &values);
    }
    else
    {
        // Only a draw of the system's own buffer gets sheet frames. A combined draw leaves
        // values.frames unset and its quads show the whole texture.
        if (system.GetUVModule().enabled)
        {
            values.frames = (float*)QUARN_MALLOC(kMemTempAlloc, count * sizeof(float));
            std::memset(values.frames, 0, count * sizeof(float));
        }
        if (renderer.GetSortMode() != kSortNone)
        {
            Matrix4x4f VL;
            // The particles may be in the system's local space, so depth needs the view and the
            // system's matrix together.
            MultiplyMatrices3x4(view, L, VL);
            SortParticles(VL, system.GetParticles(), renderer.GetSortMode(), nullptr);
        }
        // Comes after the sort so that entry i belongs to the particle now in slot i, which is why
        // the sort above is given no values.
        system.ComputeRenderValues(ps, values, 0, count);
    }

    Matrix4x4f M;
    MultiplyMatrices3x4(view, L, M);
    if (meshMode)
        DrawMeshes(renderer, ps, values, count, channels, view, L);
    else
    {
        QuadParams q;
        q.view = view;
        Camera* camera = GetCameraManager().GetCurrentCameraPtr();
        // Without a current camera both limit terms stay 0, so a quad's size is capped at 0.
        if (camera != nullptr)
        {
            // The view's width at the far plane: a perspective camera's grows in proportion to the
            // distance (so over the far distance it is the width per unit of depth), an
            // orthographic camera's is the same everywhere.
            const float W = camera->GetFarPlaneWorldWidth();
            if (camera->GetOrthographic())
                q.maxSizeConstant = W * renderer.GetMaxParticleSize();
            else
                q.maxSizeSlope = -(W * renderer.GetMaxParticleSize()) / camera->GetFar();
            q.cameraVelocityView = Multiply3(view, camera->GetVelocity());
        }
        system.GetRenderTextureSheetSize(q.tilesX, q.tilesY);
        q.tileCount = (float)q.tilesX * (float)q.tilesY;
        q.invTilesX = 1.0f / (float)q.tilesX;
        q.invTilesY = 1.0f / (float)q.tilesY;
        q.useFrames = values.frames != nullptr;
        const int mode = renderer.GetRenderMode();
        // World directions for the horizontal mode, whose quads lie flat in the x-z plane. The
        // vertical mode replaces both.
        Vector3f R(-1.0f, 0.0f, 0.0f), U(0.0f, 0.0f, 1.0f);
        if (mode == kVertical)
        {
            // The camera's right axis (the first row of the view rotation) on the ground plane.
            R = NormalizeOrZero(Vector3f(view.m_Data[0], 0.0f, view.m_Data[8]));
            U = Vector3f(0.0f, 1.0f, 0.0f);
        }
        q.rightView = Multiply3(view, R);
        q.upView = Multiply3(view, U);
        Matrix4x4f inverse;
        // A view matrix that can't be inverted leaves the normals in view space instead of using
        // an undefined result.
        if (!InvertMatrix3DAffine(view, inverse))
            inverse.SetIdentity();
        const float angle = renderer.GetNormalDirection() * 90.0f * 0.017453292f;
        // Billboard corner directions have length sqrt(2), and the factor brings them back to 1.
        // With a normal direction of 0.5 the angle is 45 degrees, so a corner normal leans 0.7071
        // outwards and 0.7071 along the base, for a length of 1.
        q.normalSpread = std::cos(angle) * (mode == kBillboard ? 0.70710677f : 1.0f);
        Vector3f n(0.0f, 0.0f, 1.0f);
        if (mode == kHorizontal || mode == kVertical)
            n = Multiply3(view, NormalizeOrZero(Cross(q.rightView, q.upView)));
        q.normalBase = Multiply3(inverse, n) * std::sin(angle);

        // The caller's memory must hold 4 * count vertices. Nothing is drawn in this case; the
        // vertices are only written.
        if (external != nullptr)
            GenerateQuads((ParticleQuadVertex*)external, q, renderer, ps, values, 0, count, M, inverse);
        else
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            DynamicVBO& vbo = device.GetDynamicVBO();
            for (size_t first = 0; first < count;)
            {
                const size_t n = std::min(count - first, (size_t)kMaxParticlesPerGroup);
                void* vb = nullptr;
                // A chunk that cannot be had ends the draw, as in the batch path.
                if (!vbo.GetChunk(kParticleQuadChannelMask, (UInt32)(4 * n), 0, kDrawQuads, &vb, nullptr))
                    break;
                GenerateQuads((ParticleQuadVertex*)vb, q, renderer, ps, values, first, first + n, M, inverse);
                vbo.ReleaseChunk((UInt32)(4 * n), 0);
                // The quads are already in view space, so the device's view must be the identity
                // for the draw. It is put back after each chunk so that later draws find the
                // camera's view.
                device.SetViewMatrix(identity);
                vbo.DrawChunk(channels);
                device.SetViewMatrix(view);
                first += n;
            }
        }
    }

    // The draws above read these arrays, so they are released last. A chunk that can't be had ends
    // only the drawing, and control still arrives here.
    QUARN_FREE(kMemTempAlloc, values.colors);
    QUARN_FREE(kMemTempAlloc, values.sizes);
    QUARN_FREE(kMemTempAlloc, values.frames);
    // The combined buffer's arrays are views of the block and never free it.
    QUARN_FREE(kMemTempAlloc, block);
}
