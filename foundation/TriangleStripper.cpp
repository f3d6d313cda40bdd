#include "foundation/TriangleStripper.h"

#include <algorithm>
#include <tuple>

namespace
{
int EdgeOf(const uint32_t v[3], uint32_t a, uint32_t b)
{
    const auto is = [&](uint32_t x, uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
    if (is(v[0], v[1]))
        return 0;
    if (is(v[0], v[2]))
        return 1;
    if (is(v[1], v[2]))
        return 2;
    return -1;
}

// True when the face's winding holds the directed edge a → b.
bool HasDirectedEdge(const uint32_t v[3], uint32_t a, uint32_t b)
{
    return (v[0] == a && v[1] == b) || (v[1] == a && v[2] == b) || (v[2] == a && v[0] == b);
}
}  // namespace

bool TriangleStripper::Init(const uint32_t* indices, uint32_t faceCount)
{
    m_Ready = false;
    m_Faces.assign(faceCount, Face());
    // Edges as (smaller, larger, face), sorted so equal edges lie together ordered by face.
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> edges;
    edges.reserve((size_t)faceCount * 3);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        Face& face = m_Faces[f];
        for (int k = 0; k < 3; ++k)
        {
            face.v[k] = indices[3 * f + k];
            face.link[k] = kNone;
        }
        const uint32_t pairs[3][2] = {{face.v[0], face.v[1]}, {face.v[0], face.v[2]}, {face.v[1], face.v[2]}};
        for (const auto& p : pairs)
            edges.emplace_back(std::min(p[0], p[1]), std::max(p[0], p[1]), f);
    }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size();)
    {
        size_t j = i + 1;
        while (j < edges.size() && std::get<0>(edges[j]) == std::get<0>(edges[i]) &&
               std::get<1>(edges[j]) == std::get<1>(edges[i]))
            ++j;
        if (j - i > 2)
            return false;
        if (j - i == 2)
        {
            const uint32_t a = std::get<0>(edges[i]), b = std::get<1>(edges[i]);
            const uint32_t f0 = std::get<2>(edges[i]), f1 = std::get<2>(edges[i + 1]);
            const int e0 = EdgeOf(m_Faces[f0].v, a, b), e1 = EdgeOf(m_Faces[f1].v, a, b);
            if (e0 < 0 || e1 < 0)
                return false;
            m_Faces[f0].link[e0] = f1;
            m_Faces[f1].link[e1] = f0;
        }
        i = j;
    }
    m_Ready = true;
    return true;
}

uint32_t TriangleStripper::Track(uint32_t face, uint32_t oldest, uint32_t middle, int parity,
                                 std::vector<uint32_t>& strip, std::vector<uint32_t>& faces,
                                 std::vector<uint8_t>& tags) const
{
    uint32_t length = 2;
    strip.push_back(oldest);
    strip.push_back(middle);
    for (;;)
    {
        const Face& f = m_Faces[face];
        uint32_t newest = f.v[0];
        for (uint32_t v : f.v)
            if (v != oldest && v != middle)
                newest = v;
        strip.push_back(newest);
        ++length;
        faces.push_back(face);
        tags[face] = 1;
        const int edge = EdgeOf(f.v, middle, newest);
        const uint32_t next = edge < 0 ? kNone : f.link[edge];
        if (next == kNone)
            break;
        parity ^= 1;
        const bool continues = !tags[next] && (parity == 0 ? HasDirectedEdge(m_Faces[next].v, middle, newest)
                                                           : HasDirectedEdge(m_Faces[next].v, newest, middle));
        if (!continues)
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

uint32_t TriangleStripper::BestStrip(uint32_t face, std::vector<uint32_t>& out)
{
    const Face& f = m_Faces[face];
    const uint32_t starts[3][2] = {{f.v[0], f.v[1]}, {f.v[2], f.v[0]}, {f.v[1], f.v[2]}};
    std::vector<uint32_t> best, bestFaces;
    for (const auto& start : starts)
    {
        // Forward from the face, then reversed, then on backward through the face's other side:
        // the reversed forward part ends with the face's own triangle, where the backward part
        // starts again.
        std::vector<uint32_t> strip, faces;
        std::vector<uint8_t> tags = m_Done;
        const uint32_t first = Track(face, start[0], start[1], 0, strip, faces, tags);
        std::reverse(strip.begin(), strip.end());
        std::reverse(faces.begin(), faces.end());
        std::vector<uint32_t> back, backFaces;
        Track(face, strip[first - 3], strip[first - 2], 1, back, backFaces, tags);
        strip.resize(first - 3);
        strip.insert(strip.end(), back.begin(), back.end());
        faces.pop_back();  // the face starts the backward part as well
        faces.insert(faces.end(), backFaces.begin(), backFaces.end());
        if (strip.size() > best.size())  // an earlier direction wins ties
        {
            best.swap(strip);
            bestFaces.swap(faces);
        }
    }
    for (uint32_t ff : bestFaces)
        m_Done[ff] = 1;
    const uint32_t triangles = (uint32_t)best.size() - 2;
    // The strip's first window must have its face's winding; when it does not, repeating the first
    // index moves every window to the other parity.
    if (!HasDirectedEdge(m_Faces[bestFaces[0]].v, best[0], best[1]) ||
        !HasDirectedEdge(m_Faces[bestFaces[0]].v, best[1], best[2]))
        best.insert(best.begin(), best.front());
    out.swap(best);
    return triangles;
}

bool TriangleStripper::Compute(std::vector<uint32_t>& strip)
{
    strip.clear();
    if (!m_Ready)
        return false;
    const uint32_t count = (uint32_t)m_Faces.size();
    std::vector<uint32_t> order(count);
    std::vector<int> connectivity(count);
    for (uint32_t f = 0; f < count; ++f)
    {
        order[f] = f;
        for (uint32_t l : m_Faces[f].link)
            connectivity[f] += l != kNone;
    }
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return connectivity[a] < connectivity[b]; });
    m_Done.assign(count, 0);
    uint32_t done = 0;
    bool firstStrip = true;
    for (uint32_t f : order)
    {
        if (done >= count)
            break;
        if (m_Done[f])
            continue;
        std::vector<uint32_t> one;
        done += BestStrip(f, one);
        if (!firstStrip)
        {
            strip.push_back(strip.back());
            strip.push_back(one.front());
        }
        if (strip.size() & 1)
        {
            if (one.size() >= 2 && one[0] != one[1])
                strip.push_back(one.front());
            else
                one.erase(one.begin());
        }
        strip.insert(strip.end(), one.begin(), one.end());
        firstStrip = false;
    }
    return true;
}
