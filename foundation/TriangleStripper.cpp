#include "foundation/TriangleStripper.h"

#include <algorithm>
#include <tuple>

namespace
{
// The number of the face's edge (v0 v1), (v0 v2) or (v1 v2) joining a and b in either order, the
// first that matches; -1 when none does.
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
    m_Faces.clear();
    m_StripIndices.clear();
    m_StripLengths.clear();
    if (faceCount > kFaceMask)
        return false;
    m_Faces.assign(faceCount, Face());
    // Edges as (larger, smaller, face): equal edges lie together, ordered by face.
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
            edges.emplace_back(std::max(p[0], p[1]), std::min(p[0], p[1]), f);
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
            m_Faces[f0].link[e0] = f1 | ((uint32_t)e1 << 30);
            m_Faces[f1].link[e1] = f0 | ((uint32_t)e0 << 30);
        }
        i = j;
    }
    m_Ready = true;
    return true;
}

uint32_t TriangleStripper::Track(uint32_t face, uint32_t oldest, uint32_t middle, int parity, uint32_t* strip,
                                 uint32_t* faces, std::vector<uint8_t>& tags) const
{
    uint32_t length = 0;
    strip[length++] = oldest;
    strip[length++] = middle;
    for (;;)
    {
        const Face& f = m_Faces[face];
        // The vertex opposite the edge (oldest, middle).
        const int across = EdgeOf(f.v, oldest, middle);
        if (across < 0)
            break;
        const uint32_t newest = f.v[2 - across];
        strip[length] = newest;
        faces[length - 2] = face;
        ++length;
        tags[face] = 1;
        const int edge = EdgeOf(f.v, middle, newest);
        const uint32_t link = edge < 0 ? kNone : f.link[edge];
        if (link == kNone)
            break;
        const uint32_t next = link & kFaceMask;
        parity ^= 1;
        const uint32_t* v = m_Faces[next].v;
        const bool continues =
            !tags[next] && (parity == 0 ? HasDirectedEdge(v, middle, newest) : HasDirectedEdge(v, newest, middle));
        if (!continues)
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

uint32_t TriangleStripper::BestStrip(uint32_t face)
{
    const Face& f = m_Faces[face];
    const uint32_t starts[3][2] = {{f.v[0], f.v[1]}, {f.v[2], f.v[0]}, {f.v[1], f.v[2]}};
    uint32_t lengths[3], firsts[3];
    for (int d = 0; d < 3; ++d)
    {
        uint32_t* strip = m_Strips[d].data();
        uint32_t* faces = m_StripFaces[d].data();
        std::fill(m_Strips[d].begin(), m_Strips[d].end(), kNone);
        std::fill(m_StripFaces[d].begin(), m_StripFaces[d].end(), kNone);
        m_Tags = m_Done;
        // Forward from the face; then reversed, so that the face's own triangle ends it, and on
        // backward through the face's other side from there.
        const uint32_t first = Track(face, starts[d][0], starts[d][1], 0, strip, faces, m_Tags);
        std::reverse(strip, strip + first);
        std::reverse(faces, faces + first - 2);
        const uint32_t second =
            Track(face, strip[first - 3], strip[first - 2], 1, strip + first - 3, faces + first - 3, m_Tags);
        firsts[d] = first;
        lengths[d] = first + second - 3;
    }
    int best = 0;
    for (int d = 1; d < 3; ++d)
        if (lengths[d] > lengths[best])  // an earlier direction wins ties
            best = d;
    uint32_t length = lengths[best];
    for (uint32_t i = 0; i + 2 < length; ++i)
        m_Done[m_StripFaces[best][i]] = 1;
    const uint32_t triangles = length - 2;
    uint32_t* strip = m_Strips[best].data();
    // An odd forward part leaves the face's own triangle in a window of the other parity: the
    // strip is turned round, and moved by one index when turning alone keeps every parity.
    if (firsts[best] & 1)
    {
        if (length <= 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip, strip + length);
            if ((length - firsts[best]) & 1)
            {
                std::copy_backward(strip, strip + length, strip + length + 1);
                ++length;
            }
        }
    }
    m_StripIndices.insert(m_StripIndices.end(), strip, strip + length);
    m_StripLengths.push_back(length);
    return triangles;
}

void TriangleStripper::ConnectAllStrips(std::vector<uint32_t>& joined) const
{
    joined.clear();
    size_t at = 0;
    for (size_t s = 0; s < m_StripLengths.size(); ++s)
    {
        const uint32_t* indices = m_StripIndices.data() + at;
        uint32_t length = m_StripLengths[s];
        at += length;
        if (s > 0)
        {
            // Two degenerate triangles from the previous strip's end to this one's start.
            const uint32_t last = joined.back();
            joined.push_back(last);
            joined.push_back(indices[0]);
        }
        // A strip starts at an even position to keep its winding.
        if (joined.size() & 1)
        {
            if (indices[0] != indices[1])
                joined.push_back(indices[0]);
            else
            {
                ++indices;
                --length;
            }
        }
        joined.insert(joined.end(), indices, indices + length);
    }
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
    for (int d = 0; d < 3; ++d)
    {
        m_Strips[d].assign((size_t)count + 5, kNone);
        m_StripFaces[d].assign((size_t)count + 2, kNone);
    }
    m_Done.assign(count, 0);
    m_StripIndices.clear();
    m_StripLengths.clear();
    uint32_t done = 0;
    for (size_t next = 0; done < count && next < order.size(); ++next)
        if (!m_Done[order[next]])
            done += BestStrip(order[next]);
    ConnectAllStrips(strip);
    m_StripIndices.clear();
    m_StripLengths.clear();
    return true;
}
