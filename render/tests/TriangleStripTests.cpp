#include <algorithm>
#include <array>

#include "render/tests/MeshTestSupport.h"

namespace
{
// Triangles with their winding, each rotated to start at its smallest index, sorted.
std::vector<std::array<UInt32, 3>> Canonical(const std::vector<UInt32>& list)
{
    std::vector<std::array<UInt32, 3>> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        std::array<UInt32, 3> t = {list[i], list[i + 1], list[i + 2]};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<UInt32> Grid(int columns, int rows)
{
    std::vector<UInt32> list;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const UInt32 a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            list.insert(list.end(), {a, d, b, b, d, e});
        }
    return list;
}
}  // namespace

TEST(TriangleStrips, StripsExpandSkippingDegenerateWindowsAndFlippingOddOnes)
{
    std::vector<UInt32> out;
    const UInt16 joined[6] = {0, 1, 2, 2, 3, 4};
    StripToTriangles(joined, 6, out);
    EXPECT_EQ((std::vector<UInt32>{0, 1, 2, 3, 2, 4}), out);
    out.clear();
    StripToTriangles(joined, 2, out);
    EXPECT_TRUE(out.empty());
}

// Exact strips: the first of equally long directions wins; an odd forward part turns the strip
// round (its second and third index swapped when it is that short); strips are joined through
// the last and first indices, one more first index when the joined length is odd.
TEST(TriangleStrips, SmallListsGiveTheseExactStrips)
{
    const struct
    {
        const char* what;
        std::vector<UInt32> list;
        std::vector<UInt32> strip;
    } cases[] = {
        {"one triangle", {0, 1, 2}, {2, 0, 1}},
        {"two with one winding", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"two wound against each other", {0, 1, 2, 1, 2, 3}, {2, 0, 1, 1, 3, 3, 3, 1, 2}},
        {"two apart", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
        {"two equal indices: linked to itself", {0, 0, 1}, {1, 0, 0}},
        {"three in a row: turned round", {0, 1, 2, 2, 1, 3, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"a closed fan: turned round, then one apart", {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1},
         {3, 4, 0, 1, 2, 2, 3, 3, 3, 0, 2}},
        {"four in a row: turned round and moved by one", {0, 3, 1, 4, 1, 3, 3, 0, 2, 2, 1, 4}, {2, 2, 4, 1, 3, 0, 2}},
        // The lone triangle comes first (no neighbours); the row's repeated first index is
        // dropped where the joined length is odd.
        {"a lone triangle, then four in a row", {0, 3, 1, 4, 1, 3, 3, 0, 2, 2, 1, 4, 5, 6, 7},
         {7, 5, 6, 6, 2, 2, 4, 1, 3, 0, 2}},
    };
    for (const auto& c : cases)
    {
        std::vector<UInt32> strip;
        ASSERT_TRUE(BuildTriangleStrip(c.list.data(), c.list.size(), strip)) << c.what;
        EXPECT_EQ(c.strip, strip) << c.what;
    }
    // Three triangles on one edge, and a triangle of one index three times, cannot be stripped.
    const std::vector<std::vector<UInt32>> refused = {{0, 1, 2, 1, 0, 3, 0, 1, 4}, {0, 0, 0}, {0, 1, 2, 3, 3, 3}};
    for (const std::vector<UInt32>& list : refused)
    {
        std::vector<UInt32> strip = {9};
        EXPECT_FALSE(BuildTriangleStrip(list.data(), list.size(), strip)) << list.size() << " indices";
        EXPECT_TRUE(strip.empty());
    }
}

TEST(TriangleStrips, OneStripCoversTheTrianglesWithTheirWinding)
{
    const std::vector<std::vector<UInt32>> lists = {
        {0, 1, 2},
        {0, 1, 2, 2, 1, 3},
        {0, 1, 2, 3, 4, 5},  // two separate triangles: joined by degenerate ones
        Grid(4, 3),
        Grid(7, 5),
        {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1},  // a fan
    };
    for (const std::vector<UInt32>& list : lists)
    {
        std::vector<UInt32> strip;
        ASSERT_TRUE(BuildTriangleStrip(list.data(), list.size(), strip)) << list.size();
        std::vector<UInt16> narrow(strip.begin(), strip.end());
        std::vector<UInt32> back;
        StripToTriangles(narrow.data(), narrow.size(), back);
        EXPECT_EQ(Canonical(list), Canonical(back)) << list.size() << " indices";
    }
    std::vector<UInt32> strip;
    EXPECT_FALSE(BuildTriangleStrip(nullptr, 0, strip));
    // An edge of three triangles cannot be stripped.
    const UInt32 fin[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(BuildTriangleStrip(fin, 9, strip));
    EXPECT_TRUE(strip.empty());
}

TEST(TriangleStrips, RandomListsAreCoveredOrRefused)
{
    uint32_t seed = 12345;
    const auto next = [&](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 500; ++round)
    {
        std::vector<UInt32> list;
        const uint32_t triangles = 1 + next(30);
        for (uint32_t t = 0; t < triangles; ++t)
        {
            UInt32 a = next(12), b = next(12), c = next(12);
            if (a == b || b == c || a == c)
                continue;
            list.insert(list.end(), {a, b, c});
        }
        std::vector<UInt32> strip;
        if (list.empty() || !BuildTriangleStrip(list.data(), list.size(), strip))
            continue;
        std::vector<UInt16> narrow(strip.begin(), strip.end());
        std::vector<UInt32> back;
        StripToTriangles(narrow.data(), narrow.size(), back);
        ASSERT_EQ(Canonical(list), Canonical(back)) << "round " << round;
    }
}
