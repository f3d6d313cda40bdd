/*
 * Turns a collider's outline of one or more paths into convex Box2D polygons and hangs them on a
 * body as fixtures. Create fetches the outline, DecomposePolygon2D maps it by scale and matrix and
 * tessellates it, and IsValidPolygonPiece2D screens each piece before Box2D sees it. The outline
 * itself is filled separately, with a regular pentagon or the traced outline of a shown sprite.
 * Filling it makes no fixtures; Create has to run afterwards for the body to take the new shape.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <box2d/box2d.h>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "foundation/math/AABB.h"
#include "foundation/tessellation/PolygonTessellator.h"
#include "textures/Sprite.h"
#include "render/renderers/BoundsQueries.h"
#include "physics2d/Collider2D.h"
#include "render/renderers/SpriteRenderer.h"

namespace
{
// Consecutive path points closer than this (squared) are merged.
constexpr float kWeldDistanceSquared = 2.5e-5f;

float DistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
}  // namespace

// Makes the checks of b2PolygonShape::Set beforehand, because Set asserts or substitutes another
// shape for a degenerate polygon instead of reporting it. The input may have either winding, since
// only its convex hull is judged: the unit square passes with area 1, three points on a line fail.
bool IsValidPolygonPiece2D(const Vector2f* input, int count)
{
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;
    // Box2D first merges every vertex closer than half its linear slop to any kept one.
    Vector2f vertices[b2_maxPolygonVertices];
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        // Each vertex is compared with every kept one, not just the previous, so near duplicates
        // anywhere in the piece can bring the count below three.
        for (int j = 0; j < kept && unique; ++j)
            unique = DistanceSquared(input[i], vertices[j]) >= (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
        if (unique)
            vertices[kept++] = input[i];
    }
    count = kept;
    if (count < 3)
        return false;
    // Gift wrapping from the rightmost vertex (ties: the lower one), as Box2D's set-up does.
    int first = 0;
    for (int i = 1; i < count; ++i)
        if (vertices[i].x > vertices[first].x || (vertices[i].x == vertices[first].x && vertices[i].y < vertices[first].y))
            first = i;
    int hull[b2_maxPolygonVertices];
    int m = 0;
    int current = first;
    // Each round finds the next hull vertex counterclockwise. For (0,0), (1,0), (1,1), (0,1) the
    // walk starts at (1,0), goes to (1,1), and ends when it is back at the start.
    for (;;)
    {
        // Bounds the walk when rounding keeps it from returning to the first vertex; without this
        // the write to hull would run past its end.
        if (m >= b2_maxPolygonVertices)
            return false;
        hull[m] = current;
        int next = 0;
        for (int j = 1; j < count; ++j)
        {
            if (next == current)
            {
                next = j;
                continue;
            }
            const float rx = vertices[next].x - vertices[current].x, ry = vertices[next].y - vertices[current].y;
            const float vx = vertices[j].x - vertices[current].x, vy = vertices[j].y - vertices[current].y;
            const float c = rx * vy - ry * vx;
            // A negative cross product puts j clockwise of the current candidate, so j is further
            // out. On a straight line the farther vertex wins, which drops the points in the
            // middle of an edge.
            if (c < 0 || (c == 0 && vx * vx + vy * vy > rx * rx + ry * ry))
                next = j;
        }
        ++m;
        current = next;
        if (next == first)
            break;
    }
    if (m < 3)
        return false;
    for (int i = 0; i < m; ++i)
        if (DistanceSquared(vertices[hull[i]], vertices[hull[(i + 1) % m]]) <= 1.4210855e-14f)
            return false;
    // The area as Box2D sums it: a fan of triangles relative to the first hull vertex, in single
    // precision, so far from the origin the same rounding decides.
    const Vector2f origin = vertices[hull[0]];
    float area = 0;
    for (int i = 0; i < m; ++i)
    {
        const Vector2f e1 = vertices[hull[i]] - origin;
        const Vector2f e2 = (i + 1 < m ? vertices[hull[i + 1]] : origin) - origin;
        area += 0.5f * (e1.x * e2.y - e1.y * e2.x);
    }
    return std::isfinite(area) && area > 1.1920929e-7f;
}

// Gives the convex pieces of the outline in the space of the matrix, with the scale applied first.
// The result is empty when the tessellator can't be made or fails, or when no piece survives the
// checks.
std::vector<b2PolygonShape> DecomposePolygon2D(const PolygonPaths2D& polygon, const Matrix4x4f& matrix,
                                               const Vector3f& scale)
{
    std::vector<b2PolygonShape> shapes;
    PolygonTessellatorState* tess = PolygonTessellator::Create();
    if (tess == nullptr)
        return shapes;
    int added = 0;
    std::vector<Vector2f> mapped;
    for (const std::vector<Vector2f>& path : polygon.paths)
    {
        if (path.size() < 3)
            continue;
        mapped.clear();
        bool valid = true;
        for (const Vector2f& local : path)
        {
            const Vector3f p = matrix.MultiplyPoint3(Vector3f(local.x * scale.x, local.y * scale.y, 0));
            // One point that is not finite, or lies more than 1e6 units from the origin, ends the
            // path, which then goes in as an empty contour. The other paths are still used.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.x * p.x + p.y * p.y + p.z * p.z > 1e12f)
            {
                valid = false;
                break;
            }
            const Vector2f q(p.x, p.y);
            // The comparison is with the last kept point: of x = 0, 0.003 and 0.006 the second is
            // merged, while the third is 0.006 from the first and stays.
            if (!mapped.empty() && DistanceSquared(mapped.back(), q) <= kWeldDistanceSquared)
                continue;
            mapped.push_back(q);
        }
        if (!valid)
            mapped.clear();
        PolygonTessellator::AddContour(tess, 2, mapped.data(), sizeof(Vector2f), (int)mapped.size());
        ++added;
    }
    if (added > 0 && PolygonTessellator::Tessellate(tess, 0, 0, b2_maxPolygonVertices, 2, nullptr) != 0)
    {
        const int count = PolygonTessellator::GetElementCount(tess);
        const int* elements = PolygonTessellator::GetElements(tess);
        const float* vertices = PolygonTessellator::GetVertices(tess);
        shapes.reserve(count);
        for (int e = 0; e < count; ++e)
        {
            Vector2f piece[b2_maxPolygonVertices];
            int n = 0;
            for (int k = 0; k < b2_maxPolygonVertices; ++k)
            {
                // Each element takes b2_maxPolygonVertices index slots, and a negative index ends
                // a piece with fewer corners.
                const int index = elements[e * b2_maxPolygonVertices + k];
                if (index < 0)
                    break;
                const Vector2f v(vertices[index * 2], vertices[index * 2 + 1]);
                // Welded again because tessellation can bring output vertices close together that
                // were apart in the input.
                if (n > 0 && DistanceSquared(piece[n - 1], v) <= kWeldDistanceSquared)
                    continue;
                piece[n++] = v;
            }
            if (n < 3 || !IsValidPolygonPiece2D(piece, n))
                continue;
            b2Vec2 points[b2_maxPolygonVertices];
            for (int k = 0; k < n; ++k)
                points[k] = b2Vec2(piece[k].x, piece[k].y);
            shapes.emplace_back();
            shapes.back().Set(points, n);
            shapes.back().m_radius = 0.01f;
        }
    }
    PolygonTessellator::Destroy(tess);
    return shapes;
}

// Replaces all paths with one, starting at the top and going clockwise. With count 5, radii 1 and
// centre (0, 0) the first points are (0, 1) and about (0.951, 0.309).
void MakeRegularPolygon2D(int count, float radiusX, float radiusY, float centreX, float centreY, PolygonPaths2D& polygon)
{
    polygon.paths.assign(1, std::vector<Vector2f>());
    for (int i = 0; i < count; ++i)
    {
        const float angle = i * 2 * (float)M_PI / count;
        polygon.paths[0].push_back(Vector2f(centreX + radiusX * std::sin(angle), centreY + radiusY * std::cos(angle)));
    }
}

void PolygonColliderBase2D::Create()
{
    b2Body* body;
    Matrix4x4f matrix;
    Vector3f scale;
    if (!BeginCreate(body, matrix, scale))
        return;
    const PolygonPaths2D& polygon = GetPolygon();
    // Only the first path is tested here; later paths that are too short are skipped one by one in
    // the decomposition.
    if (polygon.paths.empty() || polygon.paths[0].size() < 3)
        return;
    std::vector<b2PolygonShape> pieces = DecomposePolygon2D(polygon, matrix, scale);
    if (pieces.empty())
        return;
    std::vector<b2Shape*> shapes;
    shapes.reserve(pieces.size());
    // These pointers go into the pieces vector, so it must neither grow nor go away before
    // CreateFixtures has returned.
    for (b2PolygonShape& piece : pieces)
        shapes.push_back(&piece);
    b2FixtureDef definition;
    InitDefinition(definition);
    CreateFixtures(definition, body, &shapes);
}

void PolygonCollider2D::ResetDefaults()
{
    Super::ResetDefaults();
    MakeRegularPolygon2D(5, 1, 1, 0, 0, m_Poly);
}

namespace
{
// The outline of the sprite the game object's sprite renderer shows; false (the paths untouched)
// when there is no such sprite or its outline has no path.
bool TraceShownSprite(Quarn::GameObject& gameObject, PolygonPaths2D& polygon)
{
    SpriteRenderer* renderer = static_cast<SpriteRenderer*>(Quarn::FindComponentOfClass(gameObject, SpriteRenderer::kClassID));
    Sprite* sprite = renderer != nullptr ? renderer->GetSprite().Dereference() : nullptr;
    if (sprite == nullptr)
        return false;
    Polygon2D traced;
    traced.TraceSprite(sprite->GetOutlineRecord(), Vector2f(0, 0), 0.25f, 200, true);
    if (traced.GetPathCount() == 0)
        return false;
    // Cleared only after the trace has given a path, so a failed trace leaves the caller's outline
    // as it was.
    polygon.paths.clear();
    for (size_t i = 0; i < traced.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = traced.GetPath(i);
        polygon.paths.emplace_back(path.begin(), path.end());
    }
    return true;
}
}  // namespace

void PolygonCollider2D::Reset()
{
    Super::Reset();
    // The sprite's outline when the game object shows one, else a pentagon fitting the bounds.
    AABB bounds;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && TraceShownSprite(*gameObject, m_Poly))
        return;
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        float radius = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        // Flat bounds of zero size, and NaN, fail this test and get radius 1. Half extents of 2
        // and 0.5 give radius 2.
        if (!(radius > 0))
            radius = 1;
        MakeRegularPolygon2D(5, radius, radius, bounds.m_Center.x, bounds.m_Center.y, m_Poly);
    }
    else
        MakeRegularPolygon2D(5, 1, 1, 0, 0, m_Poly);
}

QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(PolygonColliderBase2D, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_SERIALIZE(PolygonCollider2D)
QUARN_IMPLEMENT_ENGINE_CLASS(PolygonCollider2D, nullptr, nullptr, nullptr);
