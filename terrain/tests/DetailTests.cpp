// The detail generator, patch meshes, prototypes and atlas, and the checks on patches read from
// files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/GfxTestSupport.h"
#include "textures/Texture2D.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "terrain/DetailPatchMesh.h"
#include "terrain/DetailRandom.h"
#include "terrain/tests/DetailTestSupport.h"
#include "terrain/tests/TerrainDeviceTest.h"
#include "terrain/tests/TerrainTestSupport.h"

// Two generators reach the seed-zero state by different routes, the default constructor and
// Seed(0), and must agree word for word. Placement draws from this generator, so a changed state
// or step would move the objects of a patch.
TEST(DetailRandom, SeedZeroIsTheConstructorStateAndGivesTheKnownFirstValues)
{
    DetailRandom fresh, seeded;
    // A non-zero x proves that Seed writes every word of the state; if it left x alone, the loop
    // below would find 7 where 0 is due.
    seeded.x = 7;
    seeded.Seed(0);
    for (const DetailRandom* r : {&fresh, &seeded})
    {
        EXPECT_EQ(0u, r->x);
        EXPECT_EQ(1u, r->y);
        // Each word is the one before times 0x6C078965 plus 1, cut to 32 bits: 0 gives 1, 1 gives
        // 0x6C078966, and that gives 0x714ACB3F.
        EXPECT_EQ(0x6C078966u, r->z);
        EXPECT_EQ(0x714ACB3Fu, r->w);
    }
    // With x at 0 the first value depends on w alone: 0x714ACB3F ^ (0x714ACB3F >> 19) = 0x714ACB3F
    // ^ 0xE29 = 0x714AC516.
    EXPECT_EQ(0x714AC516u, fresh.Get());
    // This is also a first draw, made from the other generator, so both checks rest on the same
    // raw value. Its low 23 bits are 0x4AC516 = 4900118, and 4900118 / 8388607 is about 0.58414.
    EXPECT_FLOAT_EQ(0.58413965f, seeded.GetFloat());
    // Both ends of 0..1 are reachable: the low 23 bits all set give exactly 1.
    EXPECT_EQ(1.0f, (float)0x7FFFFFu * std::bit_cast<float>(0x34000001u));
}

TEST(DetailObjectCount, DensityZeroPlacesNothingDensityOnePlacesTheCountHalfFillsTheUpperDitherEntries)
{
    // Sixteen samples each way cover four whole dither blocks, so the two end densities are
    // checked at every dither entry and also where the pattern repeats.
    for (int k = 0; k < 16; ++k)
        for (int j = 0; j < 16; ++j)
        {
            EXPECT_EQ(0, DetailObjectCount(1, 0.0f, k, j));
            // At density 1 the dither must not add or drop an object, whatever the count: 1 is the
            // smallest that places something and 255 the largest a uint8_t sample can hold.
            for (int n : {1, 7, 255})
                EXPECT_EQ(n, DetailObjectCount(n, 1.0f, k, j));
        }
    // Every aligned 8 x 8 block: exactly 32 samples, those whose dither entry is 33 or more.
    const int dither[8][8] = {{1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32},
                              {9, 57, 5, 53, 12, 60, 8, 56},   {41, 25, 37, 21, 44, 28, 40, 24},
                              {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
                              {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22}};
    // The four blocks start at 0 and 8 on both axes. Finding the same 32 samples in each shows
    // that the pattern depends only on k and j modulo 8.
    for (int bk = 0; bk < 16; bk += 8)
        for (int bj = 0; bj < 16; bj += 8)
        {
            int placed = 0;
            for (int k = bk; k < bk + 8; ++k)
                for (int j = bj; j < bj + 8; ++j)
                {
                    const int n = DetailObjectCount(1, 0.5f, k, j);
                    placed += n;
                    // Rows of the table go with k and columns with j; swapping them would fail at
                    // once, since dither[0][1] is 49 (placed) and dither[1][0] is 33 (placed) but
                    // dither[0][2] is 13 and dither[2][0] is 9, while dither[1][2] is 45 and
                    // dither[2][1] is 57.
                    EXPECT_EQ(dither[k % 8][j % 8] >= 33 ? 1 : 0, n) << k << ", " << j;
                }
            EXPECT_EQ(32, placed);
        }
}

TEST(DetailColors, ModulationScalesEveryByteAlphaIncluded)
{
    const PackedColorRGBA prototype[2] = {PackedColorRGBA(0xA0, 0xA0, 0xA0, 0), PackedColorRGBA(255, 255, 255, 255)};
    PackedColorRGBA out[2];
    // Each byte is prototype × colour / 255, so 160 × 128 / 255 = 80.3 becomes 80, and 160 × 255 /
    // 255 stays 160. An alpha of 0 stays 0 under a full alpha, and a white prototype passes the
    // colour through unchanged.
    ModulateColors(prototype, PackedColorRGBA(0, 128, 255, 255), 2, out);
    EXPECT_EQ(PackedColorRGBA(0, 80, 160, 0), out[0]);
    EXPECT_EQ(PackedColorRGBA(0, 128, 255, 255), out[1]);
}

namespace
{
// Builds patch meshes straight from a DetailDatabase, without a device or textures. Each test
// fills in prototypes and patches by hand, then calls Build, which keeps the meshes for deletion.
// Googletest runs TearDown before the destructor, so the terrain data goes first and the meshes
// after it.
class DetailPatchTest : public ::testing::Test
{
protected:
    // The heights rise by 100 per step in x and 10 per step in z, so the surface slopes
    // differently on each axis and a mix-up of the two shows in the normals.
    void SetUp() override { m_Data = MakeTerrainData(0, [](int x, int z) { return x * 100 + z * 10; }); }
    void TearDown() override { DeleteObject(m_Data); }
    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    Mesh* Build(int x, int y, int mode, float density)
    {
        Mesh* mesh = Details().CreatePatchMesh(x, y, m_Data->GetHeightmap().GetSize(), mode, density);
        // A null result is a normal answer here, meaning that the patch has nothing to draw in
        // this mode, so it is returned to the caller but not kept for deletion.
        if (mesh != nullptr)
            m_Meshes.push_back(mesh);
        return mesh;
    }
    ~DetailPatchTest() override
    {
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
    }
    TerrainData* m_Data = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// Copies one vertex channel out of the interleaved data into a plain vector. T has to match the
// channel's stored format, because sizeof(T) bytes are read at every vertex; memcpy avoids any
// demand on the alignment of the source address.
template <class T>
std::vector<T> Channel(const Mesh& mesh, int channel)
{
    std::vector<T> out((size_t)mesh.GetVertexCount());
    const StridedPointer p = mesh.GetVertexData().GetChannel(channel);
    for (size_t i = 0; i < out.size(); ++i)
        std::memcpy(&out[i], p.address + i * p.stride, sizeof(T));
    return out;
}
}  // namespace

TEST_F(DetailPatchTest, DensityAndCountsDecideTheObjectsAndEmptySamplesAddNothing)
{
    Details().m_DetailPrototypes = {DetailQuadPrototype(2)};
    FillDetailPatches(Details(), 2, 8, 1, 1);
    int vertices = 0, indices = 0;
    // The reference stays valid through the test because the patch list is not resized after this
    // point; only counts inside another patch are changed.
    const DetailPatch& patch = Details().m_Patches[0];
    Details().CountPatchGeometry(patch, 2, 0.0f, vertices, indices);
    EXPECT_EQ(0, vertices);
    EXPECT_EQ(nullptr, Build(0, 0, 2, 0.0f));
    Details().CountPatchGeometry(patch, 2, 1.0f, vertices, indices);
    // A patch of 8 × 8 samples with one object each holds 64 quads, each with 4 vertices and 6
    // indices.
    EXPECT_EQ(64 * 4, vertices);
    EXPECT_EQ(64 * 6, indices);
    // The same two variables are passed in again while still holding 256 and 384. Getting 128
    // vertices shows that the function sets its totals rather than adding to them; 32 of the 64
    // samples pass the dither at density 0.5.
    Details().CountPatchGeometry(patch, 2, 0.5f, vertices, indices);
    EXPECT_EQ(32 * 4, vertices);
    // Three objects on one sample, none elsewhere.
    std::fill(Details().m_Patches[3].numberOfObjects.begin(), Details().m_Patches[3].numberOfObjects.end(), 0);
    // Patches are stored row by row, so index 3 is patch (1, 1) of the 2 × 2 grid, and sample 9 is
    // row 1, column 1, because 1 × 8 + 1 = 9.
    Details().m_Patches[3].numberOfObjects[9] = 3;
    Mesh* mesh = Build(1, 1, 2, 1.0f);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(12, mesh->GetVertexCount());
    // Every object stands inside its sample's cell (row 1, column 1 of patch (1, 1)).
    std::vector<Vector3f> positions(12);
    mesh->GetVertices(positions.data());
    // The second uv set holds each object's foot in terrain coordinates from 0 to 1. Patch (1, 1)
    // starts at 0.5, and a cell is 1 / (2 patches × 8 samples) = 1/16 wide, so the allowed range
    // is 0.5625 to 0.625 on both axes.
    const std::vector<Vector2f> cells = Channel<Vector2f>(*mesh, kVertexChannelUV2);
    for (const Vector2f& cell : cells)
    {
        EXPECT_GE(cell.x, 0.5f + 1.0f / 16.0f);
        EXPECT_LE(cell.x, 0.5f + 2.0f / 16.0f);
        EXPECT_GE(cell.y, 0.5f + 1.0f / 16.0f);
        EXPECT_LE(cell.y, 0.5f + 2.0f / 16.0f);
    }
    // A prototype of another render mode gives no mesh for this one.
    EXPECT_EQ(nullptr, Build(1, 1, 1, 1.0f));
}

TEST_F(DetailPatchTest, APatchBuiltTwiceGivesTheSameBytes)
{
    // Two layers of different render modes share the patch, so each build must pick its own layer
    // and pass over the other. The changed healthy colour makes the tint differ between the two
    // prototypes.
    Details().m_DetailPrototypes = {DetailQuadPrototype(0), DetailQuadPrototype(2)};
    Details().m_DetailPrototypes[0].healthyColor = ColorRGBAf(0, 1, 0, 1);
    FillDetailPatches(Details(), 2, 8, 2, 2);
    for (int mode : {0, 2})
    {
        // Density 0.7 brings the dither into play as well as the random placement, so anything
        // left over from the first build, such as generator state that is not seeded again, would
        // show up in the second.
        Mesh* first = Build(1, 0, mode, 0.7f);
        Mesh* second = Build(1, 0, mode, 0.7f);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        ASSERT_EQ(first->GetVertexCount(), second->GetVertexCount());
        const VertexData& a = first->GetVertexData();
        const VertexData& b = second->GetVertexData();
        // The sizes must agree before memcmp reads a.dataSize bytes from both buffers, hence
        // ASSERT and not EXPECT.
        ASSERT_EQ(a.dataSize, b.dataSize);
        EXPECT_EQ(0, std::memcmp(a.data, b.data, a.dataSize));
        EXPECT_EQ(first->GetIndexBuffer(), second->GetIndexBuffer());
        // Mode 0 has one more channel, bit 0x20, than mode 2. Mode 0 meshes carry their billboard
        // corner offsets in the tangent channel, as the bounds test below reads them.
        EXPECT_EQ(mode == 0 ? 0x3Fu : 0x1Fu, first->GetAvailableChannels());
    }
}

namespace
{
// The 64-bit FNV-1a step: xor a byte, then multiply, with unsigned wrap-around. The running hash
// goes in and comes out, so several buffers can be chained into one digest, and the order of the
// calls is part of the result.
uint64_t Fnv(uint64_t hash, const void* bytes, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}
}  // namespace

// Random terrains (sizes, heights, scales), prototypes of all three render modes (sizes, colours,
// noise spreads, mesh normals or none), counts and densities: every patch mesh's vertex bytes,
// indices and bounds hash to what the build gave before the placement read the surface through
// its own cell cache and wrote the rotation out (digests taken from that build).
TEST_F(DetailPatchTest, PatchMeshesHashToTheirEarlierBytesOverRandomTerrainsAndPrototypes)
{
    // Recorded from the build before the batched form, once per compiler: the two compile the
    // float arithmetic of the build to different last bits, each the same before and after.
    const uint64_t expected[24] = {
#if defined(__clang__)
        5570306677755496354ull, 379688839472573506ull, 3913273647187617524ull,
        14401349435857252373ull, 14067201339206525311ull, 10469045314810486785ull,
        8179639764241370715ull, 2275621919947015305ull, 15818628090258601778ull,
        4283022981779341987ull, 10960110913063982638ull, 1957910933590018307ull,
        14188061312529480765ull, 7080939325937869471ull, 15364913768757476941ull,
        4418523152707429266ull, 15123425721268199123ull, 1297134329441434914ull,
        4307190756368215894ull, 2096371818903058459ull, 7099531208213450920ull,
        14786030117742986651ull, 18051588207444830481ull, 299724480826041251ull,
#elif defined(__SANITIZE_ADDRESS__)
        // g++ with the sanitizers instruments the build's loops and compiles their float
        // arithmetic to other last bits again. These were recorded from the current build under
        // it, so here they only guard against a later change; the two above prove the sameness
        // with the earlier build.
        13465415829709297054ull, 18363849911165636675ull, 17757861583956078771ull,
        6215614589796589978ull, 9762873576871307231ull, 11867041619521663015ull,
        7399814481727137423ull, 10609205144334139913ull, 14573988064491179567ull,
        3796733318342661633ull, 3685600463052538358ull, 11814772080728158874ull,
        7792497872617054812ull, 18293083219348182394ull, 16656182927171617801ull,
        6379106077068955293ull, 16651797289826974110ull, 16214371518116734534ull,
        2726622636732147217ull, 766584542781233217ull, 13697321463314820689ull,
        6078111913425129727ull, 13942233424809447055ull, 555993862295943982ull,
#else
        680432177228186659ull, 17720052409661193078ull, 3190713629045938365ull,
        15024686145924744321ull, 6480849625312316750ull, 8984804451749991374ull,
        16752408399102490744ull, 17190427698017745903ull, 16564733740085241793ull,
        6597055370075151699ull, 3909237673108211069ull, 13486517018977126033ull,
        12003922790829040580ull, 11246289224518497844ull, 1320106053983282042ull,
        13440471209224719463ull, 9296967727367328583ull, 9229288032108434578ull,
        8708617599194909460ull, 16816298263351120589ull, 6387128904015461116ull,
        3934116259492517018ull, 8719002845076610208ull, 17448109838803504506ull,
#endif
    };
    // The seed is fixed, so every run sees the same terrains. All inputs come from this one
    // sequence: adding, removing or moving a draw shifts the ones after it and changes the digests
    // from that trial on.
    TerrainTestRandom next(4242);
    // Gives 0 to 0.99999 in steps of 0.00001; exactly 1 is not reached.
    auto unit = [&next] { return (float)(next() % 100000) / 100000.0f; };
    std::string actual;
    int meshes = 0;
    for (int trial = 0; trial < 24; ++trial)
    {
        const int levels = (int)(next() % 3);
        const uint32_t salt = next();
        const int bumps = 1 + (int)(next() % 2000);
        // The height is a pure function of x, z and the captured values and draws nothing from the
        // sequence, so the number and order of its calls do not matter. Before scaling it lies
        // between 5000 and 12999; with bumps at 1 the remainder is 0 and only the smooth wave is
        // left.
        TerrainData* data = MakeTerrainData(levels, [salt, bumps](int x, int z) {
            uint32_t h = (uint32_t)x * 73856093u ^ (uint32_t)z * 19349663u ^ salt;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            return (int)(8000 + 3000 * std::sin(x * 0.3 + z * 0.2) + (int)(h % (uint32_t)bumps));
        }, Vector3f(0.5f + 8.0f * unit(), 10.0f + 300.0f * unit(), 0.5f + 8.0f * unit()));
        DetailDatabase& details = data->GetDetailDatabase();
        const int layers = 1 + (int)(next() % 4);
        details.m_DetailPrototypes.clear();
        for (int i = 0; i < layers; ++i)
        {
            DetailPrototype prototype = DetailQuadPrototype((int)(next() % 3));
            // The maxima below are the minima plus a non-negative amount, so no size range is ever
            // reversed, though it can be empty when the draw is 0.
            prototype.minWidth = 0.1f + 2.0f * unit();
            prototype.maxWidth = prototype.minWidth + 3.0f * unit();
            prototype.minHeight = 0.1f + 2.0f * unit();
            prototype.maxHeight = prototype.minHeight + 3.0f * unit();
            // About one prototype in five has a noise spread of exactly 0, which makes that edge
            // case part of the digests; the others start at 0.01.
            prototype.noiseSpread = next() % 5 == 0 ? 0.0f : 0.01f + 40.0f * unit();
            prototype.healthyColor = ColorRGBAf(unit(), unit(), unit(), unit());
            prototype.dryColor = ColorRGBAf(unit(), unit(), unit(), unit());
            for (PackedColorRGBA& c : prototype.colors)
                c = PackedColorRGBA((uint8_t)next(), (uint8_t)next(), (uint8_t)next(), (uint8_t)next());
            if (prototype.renderMode == 1 && next() % 2 == 0)
                for (int v = 0; v < (int)(next() % 5); ++v)
                    prototype.normals.push_back(Normalize(Vector3f(unit() - 0.5f, unit() + 0.1f, unit() - 0.5f)));
            details.m_DetailPrototypes.push_back(prototype);
        }
        const int patchCount = 1 + (int)(next() % 4);
        // The counts start at 0 and are drawn one by one below. Patches have 1 to 12 samples a
        // side, so sizes that are not multiples of the 8-wide dither block occur too.
        FillDetailPatches(details, patchCount, 1 + (int)(next() % 12), layers, 0);
        for (DetailPatch& patch : details.m_Patches)
            for (uint8_t& count : patch.numberOfObjects)
                count = next() % 3 == 0 ? 0 : (uint8_t)(next() % (next() % 4 == 0 ? 255 : 12));
        details.m_Dirty = false;
        // Roughly a quarter of the trials use full density. The others range from 0 to just under
        // 1.2, so densities above 1 are covered as well.
        const float density = next() % 4 == 0 ? 1.0f : unit() * 1.2f;
        // The usual 64-bit FNV starting value. One digest covers all patches and modes of a trial,
        // so the loop order below must stay as it is.
        uint64_t hash = 14695981039346656037ull;
        for (int y = 0; y < patchCount; ++y)
            for (int x = 0; x < patchCount; ++x)
                for (int mode = 0; mode < 3; ++mode)
                {
                    Mesh* mesh = details.CreatePatchMesh(x, y, data->GetHeightmap().GetSize(), mode, density);
                    if (mesh == nullptr)
                    {
                        // A missing mesh also leaves a mark in the digest. Without it, a mesh that
                        // disappeared and another that appeared with no bytes of its own could not
                        // be told from the expected pattern of empty patches.
                        hash = Fnv(hash, &mode, sizeof(mode));
                        continue;
                    }
                    ++meshes;
                    const VertexData& vertices = mesh->GetVertexData();
                    hash = Fnv(hash, vertices.data, vertices.dataSize);
                    hash = Fnv(hash, mesh->GetIndexBuffer().data(), mesh->GetIndexBuffer().size());
                    const AABB bounds = mesh->GetBounds();
                    hash = Fnv(hash, &bounds, sizeof(bounds));
                    // These meshes do not go through Build, so the fixture does not know them and
                    // each is deleted as soon as it is hashed.
                    DeleteObject(mesh);
                }
        DeleteObject(data);
        // Collects the digests in the form of the table above, so that after a failure the message
        // printed at the end can be compared with it entry by entry.
        actual += std::to_string(hash) + "ull, ";
        EXPECT_EQ(expected[trial], hash) << "trial " << trial;
    }
    // Guards the test itself: if the random inputs gave almost nothing but empty patches, matching
    // digests would say little about the mesh build.
    EXPECT_GT(meshes, 100);
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "the digests now: " << actual;
}

TEST_F(DetailPatchTest, APatchPastTheVertexLimitIsCutAtTheCapAndLaterLayersGetNothing)
{
    Details().m_DetailPrototypes = {DetailQuadPrototype(2), DetailQuadPrototype(2)};
    // 64 samples × 255 objects × 4 vertices = 65280 per layer.
    FillDetailPatches(Details(), 1, 8, 2, 255);
    Mesh* mesh = Build(0, 0, 2, 1.0f);
    ASSERT_NE(nullptr, mesh);
    // The two layers ask for 130560 vertices. The count lands exactly on the limit, with no quad
    // cut in half, since every object here takes 4 vertices.
    EXPECT_EQ(kDetailPatchVertexLimit, mesh->GetVertexCount());
    // The index buffer is measured in bytes: one quad per 4 vertices, 6 indices per quad, 2 bytes
    // per index.
    EXPECT_EQ((size_t)(kDetailPatchVertexLimit / 4 * 6 * 2), mesh->GetIndexBuffer().size());
    // Only the first layer's samples are placed: the last vertex is still in layer 0's cells.
    const std::vector<Vector2f> cells = Channel<Vector2f>(*mesh, kVertexChannelUV2);
    EXPECT_LT(cells.back().y, 1.0f);
}

TEST_F(DetailPatchTest, BillboardBoundsGrowByTheLargestCornerAndMeshNormalsTurnWithoutRenormalising)
{
    // Each size has a wide gap between minimum and maximum, so objects differ and the bounds have
    // to follow the largest one actually placed.
    DetailPrototype billboard = DetailQuadPrototype(0);
    billboard.minWidth = 1.0f;
    billboard.maxWidth = 3.0f;
    billboard.minHeight = 0.5f;
    billboard.maxHeight = 4.0f;
    DetailPrototype turned = DetailQuadPrototype(1);
    // Normals of length 2 lying flat along x make two things visible at once: a normalising step
    // would bring the length to 1, and a turn about any axis but the vertical would give some of
    // them a y part.
    turned.normals.assign(4, Vector3f(2.0f, 0.0f, 0.0f));
    Details().m_DetailPrototypes = {billboard, turned};
    FillDetailPatches(Details(), 2, 8, 2, 1);

    Mesh* grass = Build(0, 1, 0, 1.0f);
    ASSERT_NE(nullptr, grass);
    std::vector<Vector3f> positions((size_t)grass->GetVertexCount());
    grass->GetVertices(positions.data());
    // In a billboard mesh the position is the object's foot, and the tangent channel holds the
    // corner's offset from it: x is the signed half width, y the height.
    const std::vector<Vector4f> corners = Channel<Vector4f>(*grass, kVertexChannelTangent);
    Vector3f low = positions[0], high = positions[0];
    float hmax = 0.0f, hw = 0.0f;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        for (int a = 0; a < 3; ++a)
        {
            low[a] = std::min(low[a], positions[i][a]);
            high[a] = std::max(high[a], positions[i][a]);
        }
        hmax = std::max(hmax, corners[i].y);
        hw = std::max(hw, std::fabs(corners[i].x));
        // Corner i % 4 of the list (-hw, 0), (-hw, h), (hw, h), (hw, 0).
        const Vector4f& c = corners[i];
        // The first two corners are the left side and the middle two the top. Bottom corners have
        // a height of exactly 0, so the test for y > 0 is false for them.
        EXPECT_EQ(i % 4 < 2, c.x < 0.0f);
        EXPECT_EQ(i % 4 == 1 || i % 4 == 2, c.y > 0.0f);
    }
    // Sideways, the box grows by the larger of half width and height: a half width of 1.5 and a
    // height of 4 give 4 on either side.
    const float r = std::max(hw, hmax);
    const AABB& bounds = grass->GetBounds();
    // Upwards, the box grows on one side only, because billboards stand on their feet. With feet
    // from 0 to 10 and a height of 4, centre and extent are both 5 + 2 = 7, so the box spans 0 to
    // 14.
    EXPECT_NEAR((low.y + high.y) * 0.5f + hmax * 0.5f, bounds.m_Center.y, 1e-3f);
    EXPECT_NEAR((high.x - low.x) * 0.5f + r, bounds.m_Extent.x, 1e-3f);
    EXPECT_NEAR((high.y - low.y) * 0.5f + hmax * 0.5f, bounds.m_Extent.y, 1e-3f);
    EXPECT_NEAR((high.z - low.z) * 0.5f + r, bounds.m_Extent.z, 1e-3f);

    // The normals are the height map's at each object's foot (this terrain slopes).
    const std::vector<Vector3f> surface = Channel<Vector3f>(*grass, kVertexChannelNormal);
    const std::vector<Vector2f> feet = Channel<Vector2f>(*grass, kVertexChannelUV2);
    for (size_t i = 0; i < surface.size(); ++i)
        ASSERT_EQ(m_Data->GetHeightmap().GetInterpolatedNormal(feet[i].x, feet[i].y), surface[i]) << i;

    Mesh* rocks = Build(0, 1, 1, 1.0f);
    ASSERT_NE(nullptr, rocks);
    const std::vector<Vector3f> normals = Channel<Vector3f>(*rocks, kVertexChannelNormal);
    bool turnedSome = false;
    for (const Vector3f& n : normals)
    {
        // Length 2 and y 0 survive only if the turn is purely about the vertical axis and nothing
        // rescales the result afterwards.
        EXPECT_NEAR(2.0f, std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1e-4f);
        EXPECT_NEAR(0.0f, n.y, 1e-6f);
        // Comparing against the first normal shows that the turn differs between objects; without
        // this, a build that left every normal unturned would pass the two checks above.
        turnedSome |= std::fabs(n.x - normals[0].x) > 1e-3f;
    }
    EXPECT_TRUE(turnedSome);
}

TEST_F(DetailPatchTest, BillboardPrototypesWithoutFourVerticesAreSkipped)
{
    DetailPrototype triangle = DetailQuadPrototype(0);
    // All per-vertex lists lose their last entry together, and the index list drops the triangle
    // that used vertex 3, so the prototype is consistent in itself and differs from a usable one
    // only in its vertex count.
    triangle.vertices.pop_back();
    triangle.uvs.pop_back();
    triangle.colors.pop_back();
    triangle.triangles = {0, 1, 2};
    Details().m_DetailPrototypes = {triangle, DetailQuadPrototype(0)};
    FillDetailPatches(Details(), 1, 8, 1, 1);
    EXPECT_EQ(nullptr, Build(0, 0, 0, 1.0f));
    // Pointing the same patch at the second prototype gives a full mesh, which shows that the null
    // above came from the three-vertex prototype and not from the patch, mode or density.
    Details().m_Patches[0].layerIndices[0] = 1;
    Mesh* quads = Build(0, 0, 0, 1.0f);
    ASSERT_NE(nullptr, quads);
    EXPECT_EQ(64 * 4, quads->GetVertexCount());
}

// Counts that do not match the layers and samples, and layer indices past the prototypes, make
// the patch empty with one error each; a patch list that does not fill the grid turns the details
// off with one error.
TEST_F(DetailPatchTest, PatchesThatDoNotMatchTheirLayersOrPrototypesAreEmptyWithOneError)
{
    Details().m_DetailPrototypes = {DetailQuadPrototype(2)};
    FillDetailPatches(Details(), 2, 8, 1, 1);
    // Patch 1 is (1, 0): it now has 63 counts where one layer of 8 × 8 samples needs 64. Patch 2
    // is (0, 1): its layer index 1 is past the single prototype, index 0.
    Details().m_Patches[1].numberOfObjects.pop_back();
    Details().m_Patches[2].layerIndices[0] = 1;
    ConsoleCapture console;
    Details().ReportBadPatches();
    EXPECT_EQ(2u, console.size());
    EXPECT_EQ(1u, console.CountContaining("Detail patch (1, 0) of terrain"));
    EXPECT_EQ(1u, console.CountContaining("Detail patch (0, 1) of terrain"));
    EXPECT_FALSE(Details().IsPatchEmpty(0, 0));
    EXPECT_TRUE(Details().IsPatchEmpty(1, 0));
    EXPECT_TRUE(Details().IsPatchEmpty(0, 1));
    // The build applies the same check as IsPatchEmpty, so a bad patch gives no mesh and its short
    // lists are not read.
    EXPECT_EQ(nullptr, Build(1, 0, 2, 1.0f));
    EXPECT_EQ(nullptr, Build(0, 1, 2, 1.0f));
    // A sample count whose square times the layers is past 64 bits (a fuzzed file).
    const int samples = Details().m_PatchSamples;
    // The square, 4 × 10^18, still fits in 64 bits, but times the 201 layers made below it is
    // about 8 × 10^20, past the 1.8 × 10^19 limit. A wrapped product must not pass for a match
    // with the 64 counts present.
    Details().m_PatchSamples = 2000000000;
    for (int i = 0; i < 200; ++i)
        Details().m_Patches[0].layerIndices.push_back(0);
    EXPECT_TRUE(Details().IsPatchEmpty(0, 0));
    // The layer list and sample count go back to their earlier values, so that later checks on
    // this patch test the missing grid and not this change.
    Details().m_Patches[0].layerIndices.resize(1);
    Details().m_PatchSamples = samples;
    // Coordinates outside the grid count as empty on either side, so callers may ask about a
    // neighbour without checking the range first.
    EXPECT_TRUE(Details().IsPatchEmpty(-1, 0));
    EXPECT_TRUE(Details().IsPatchEmpty(2, 0));

    console.clear();
    Details().m_Patches.pop_back();
    Details().ReportBadPatches();
    // Patches 1 and 2 are still bad, yet only one error comes out: a wrong patch total is reported
    // once in place of the errors for single patches.
    EXPECT_EQ(1u, console.size());
    EXPECT_EQ(1u, console.CountContaining("has 3 detail patches where 2 patches a side need 4"));
    EXPECT_FALSE(Details().HasPatchGrid());
    // Patch (0, 0) has matching counts and a valid layer index, but without a full grid even a
    // good patch counts as empty.
    EXPECT_TRUE(Details().IsPatchEmpty(0, 0));
    EXPECT_EQ(nullptr, Build(0, 0, 2, 1.0f));
}

namespace
{
// Prototypes and the atlas need textures and a device.
// Random sample sizes (large ones included), count lists and layer lists: a patch is usable
// exactly when its counts are samples² for each layer, by the arithmetic of whole numbers.
TEST_F(DetailPatchTest, PatchUsabilityMatchesTheCountsBySamplesSquaredOverRandomSizes)
{
    Details().m_DetailPrototypes = {DetailQuadPrototype(2), DetailQuadPrototype(2)};
    FillDetailPatches(Details(), 1, 1, 1, 1);
    DetailPatch& patch = Details().m_Patches[0];
    TerrainTestRandom next(99);
    // The list mixes sizes that can match with ones whose square is far larger than any count list
    // here, and with zero and a negative size, which can never be usable.
    const int samples[] = {1, 2, 3, 7, 8, 16, 65536, 2000000000, -3, 0};
    int usable = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        const int s = samples[next() % 10];
        Details().m_PatchSamples = s;
        const size_t layers = next() % 5;
        // One index is drawn and given to all layers. About one time in seven it is 2, which is
        // past the two prototypes and makes the patch unusable even if the counts match.
        patch.layerIndices.assign(layers, (uint8_t)(next() % 7 == 0 ? 2 : next() % 2));
        const unsigned long long square = s > 0 ? (unsigned long long)s * (unsigned long long)s : 0;
        // Mostly the matching size or one off it, else anything small.
        size_t counts = next() % 64;
        // Capping the square at 4096 keeps the lists short: the largest size that passes is 16, so
        // at most 256 × 4 + 1 = 1025 counts. For size 8 and 3 layers the draw gives 191, 192 or
        // 193, a match and its two neighbours.
        if (square > 0 && square <= 4096 && layers > 0 && next() % 2 == 0)
            counts = (size_t)(square * layers) + (size_t)(next() % 3) - 1;
        patch.numberOfObjects.assign(counts, 1);
        // Dividing the count avoids the product of square and layers, which could overflow for the
        // huge sizes. The order matters: s > 0 is tested before the modulo, since square is 0
        // otherwise. A patch with no counts is unusable even when it has no layers.
        bool expected = counts > 0 && s > 0 && counts % square == 0 && counts / square == layers;
        for (uint8_t layer : patch.layerIndices)
            expected = expected && layer < 2;
        ASSERT_EQ(!expected, Details().IsPatchEmpty(0, 0)) << s << " " << layers << " " << counts;
        usable += expected;
    }
    // Most trials are unusable, so this makes sure that the accepting side of the check was really
    // exercised and not only the refusals.
    EXPECT_GT(usable, 150);
}

// Sets up prototypes that refer to real textures and game objects, for tests of the refresh and
// the atlas. Objects are referenced by instance id through PPtr, so each has to exist before its
// prototype is made; those given to Keep or m_Objects are left to the base fixture, as is the
// terrain data.
class DetailDatabaseTest : public TerrainDeviceTest
{
protected:
    void SetUp() override
    {
        TerrainDeviceTest::SetUp();
        m_Data = Keep(MakeTerrainData(0, [](int, int) { return 0; }));
    }
    DetailPrototype TexturePrototype(Texture2D* texture)
    {
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>(texture->GetInstanceID());
        return prototype;
    }
    // A game object with a mesh filter over a two-triangle mesh (colours and normals optional)
    // and a mesh renderer with `materials` material slots.
    GameObject* MeshObject(const char* name, int materials, bool colors, bool normals, Texture2D* texture)
    {
        Mesh* mesh = Keep(static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        const Vector3f v[4] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
        const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        mesh->SetVertices(v, 4);
        mesh->SetUV(0, uv, 4);
        // Colours and normals are left out on request, so that a test can see what the refresh
        // fills in for a mesh that lacks them.
        if (colors)
        {
            const PackedColorRGBA c[4] = {PackedColorRGBA(10, 20, 30, 40), PackedColorRGBA(10, 20, 30, 40),
                                          PackedColorRGBA(10, 20, 30, 40), PackedColorRGBA(10, 20, 30, 40)};
            mesh->SetColors32(c, 4);
        }
        if (normals)
        {
            const Vector3f n[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
            mesh->SetNormals(n, 4);
        }
        const UInt32 triangles[6] = {0, 1, 2, 2, 3, 0};
        mesh->SetIndices(triangles, 6, 0, 0);
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_Objects.push_back(go);
        go->SetName(name);
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        MeshFilter* filter =
            static_cast<MeshFilter*>(Quarn::AddComponentByClassID(*go, MeshFilter::kClassID, nullptr, nullptr, 0));
        filter->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(Quarn::AddComponentByClassID(*go, MeshRenderer::kClassID, nullptr, nullptr, 0));
        // The slots are made first because the loop below assigns materials by slot index. A count
        // other than 1 gives the object that the refresh is expected to refuse.
        renderer->SetMaterialCount(materials);
        // The shader is made on the first call and shared by every later object of the same test.
        // Its _MainTex property is where the materials below put the texture that the refresh
        // looks up.
        if (m_TexturedShader == nullptr)
        {
            m_TexturedShader = Keep(static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
            m_TexturedShader->SetScriptText(
                "Shader \"Tests/Textured\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } "
                "SubShader { Pass { Color (1,1,1,1) } } }");
            m_TexturedShader->OnAfterLoad(kDidLoadFromDisk);
        }
        for (int i = 0; i < materials; ++i)
        {
            Material* material = Keep(Material::CreateMaterial(m_TexturedShader, 0));
            if (texture != nullptr)
                material->SetTexture(FastPropertyName("_MainTex"), texture);
            renderer->SetMaterial(PPtr<Material>(material->GetInstanceID()), i);
        }
        return go;
    }
    DetailPrototype MeshPrototype(GameObject* go)
    {
        DetailPrototype prototype;
        prototype.prototype = PPtr<GameObject>(go->GetInstanceID());
        prototype.usePrototypeMesh = 1;
        prototype.renderMode = 1;
        return prototype;
    }
    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    TerrainData* m_Data = nullptr;
    Shader* m_TexturedShader = nullptr;
};

// The edges belong to the rectangle, and the small tolerance absorbs rounding in the uv
// arithmetic.
bool Inside(const Vector2f& uv, float x0, float y0, float x1, float y1)
{
    return uv.x >= x0 - 1e-6f && uv.x <= x1 + 1e-6f && uv.y >= y0 - 1e-6f && uv.y <= y1 + 1e-6f;
}
}  // namespace

TEST_F(DetailDatabaseTest, TexturePrototypesAreQuadsInsideTheirAtlasRectanglesAndOneTextureSharesOne)
{
    Texture2D* red = Solid(8, 255, 0, 0);
    Texture2D* blue = Solid(16, 0, 0, 255);
    // The first and third prototypes use the same texture, so the atlas should hold two
    // rectangles, not three, and those two prototypes should get equal uvs.
    Details().m_DetailPrototypes = {TexturePrototype(red), TexturePrototype(blue), TexturePrototype(red)};
    Details().RefreshIfDirty();
    EXPECT_FALSE(Details().m_Dirty);
    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(13, atlas->GetHideFlags());
    const std::vector<DetailPrototype>& prototypes = Details().m_DetailPrototypes;
    for (const DetailPrototype& p : prototypes)
    {
        ASSERT_EQ(4u, p.vertices.size());
        ASSERT_EQ(6u, p.triangles.size());
        // Vertex 0 is a bottom corner and vertex 1 a top one: the generated quad is darker at the
        // foot, with alpha 0 there and 255 at the top.
        EXPECT_EQ(PackedColorRGBA(0xA0, 0xA0, 0xA0, 0), p.colors[0]);
        EXPECT_EQ(PackedColorRGBA(255, 255, 255, 255), p.colors[1]);
    }
    // The uvs span each texture's rectangle: its texels are the texture's colour.
    const int w = atlas->PixelDataWidth(), h = atlas->PixelDataHeight();
    const uint8_t* texels = atlas->GetRawImageData();
    auto texel = [&](const Vector2f& uv) {
        // A uv of exactly 1 would give an index one past the last texel, so both coordinates are
        // limited to the last column and row.
        const int x = std::min((int)(uv.x * w), w - 1), y = std::min((int)(uv.y * h), h - 1);
        return texels + 4 * ((size_t)y * w + x);  // alpha, red, green, blue
    };
    for (size_t i = 0; i < 2; ++i)
    {
        const std::vector<Vector2f>& uv = prototypes[i].uvs;
        // Corners 0 and 2 are opposite each other, so their mean is the middle of the rectangle,
        // well away from the edges where a neighbouring texture's texels could be met.
        const Vector2f centre((uv[0].x + uv[2].x) * 0.5f, (uv[0].y + uv[2].y) * 0.5f);
        EXPECT_EQ(i == 0 ? 255 : 0, texel(centre)[1]);
        EXPECT_EQ(i == 0 ? 0 : 255, texel(centre)[3]);
        for (const Vector2f& corner : uv)
            EXPECT_TRUE(Inside(corner, uv[0].x, uv[0].y, uv[2].x, uv[2].y));
        // The textures go into the atlas at their own size: 8 texels across for the red one and 16
        // for the blue one, divided by the atlas width.
        EXPECT_NEAR(i == 0 ? 8.0f / w : 16.0f / w, uv[2].x - uv[0].x, 1e-6f);
    }
    EXPECT_EQ(prototypes[0].uvs, prototypes[2].uvs);
    EXPECT_NE(prototypes[0].uvs, prototypes[1].uvs);
}

TEST_F(DetailDatabaseTest, MeshPrototypesCopyTheMeshAndABadOneIsRejectedWithItsReason)
{
    Texture2D* green = Solid(4, 0, 255, 0);
    GameObject* twoMaterials = MeshObject("Rock", 2, true, true, green);
    GameObject* bare = MeshObject("Pebble", 1, false, false, green);
    GameObject* coloured = MeshObject("Flower", 1, true, true, green);
    Details().m_DetailPrototypes = {MeshPrototype(twoMaterials), MeshPrototype(bare), MeshPrototype(coloured)};
    ConsoleCapture console;
    std::vector<Texture2D*> textures;
    // Fills `textures` with one entry per prototype, in the same order. A rejected prototype keeps
    // its place with a null texture, so the indices of the two lists still agree.
    Details().RefreshPrototypes(textures);
    EXPECT_EQ(1u, console.size());
    EXPECT_EQ(1u, console.CountContaining("Rock must have exactly one material."));
    const std::vector<DetailPrototype>& prototypes = Details().m_DetailPrototypes;
    // The rejected prototype is left with no geometry, and the ones after it are still processed.
    EXPECT_TRUE(prototypes[0].vertices.empty());
    EXPECT_TRUE(prototypes[0].triangles.empty());
    EXPECT_EQ(nullptr, textures[0]);
    ASSERT_EQ(4u, prototypes[1].vertices.size());
    EXPECT_EQ(6u, prototypes[1].triangles.size());
    for (size_t v = 0; v < 4; ++v)
    {
        // A mesh without colours gets white, which leaves a tint unchanged, and one without
        // normals gets straight up. A mesh that has them keeps its own, as the third prototype
        // shows.
        EXPECT_EQ(PackedColorRGBA(255, 255, 255, 255), prototypes[1].colors[v]);
        EXPECT_EQ(Vector3f(0, 1, 0), prototypes[1].normals[v]);
        EXPECT_EQ(PackedColorRGBA(10, 20, 30, 40), prototypes[2].colors[v]);
        EXPECT_EQ(Vector3f(0, 0, -1), prototypes[2].normals[v]);
    }
    EXPECT_EQ(green, textures[1]);
    EXPECT_EQ(green, textures[2]);
    // A prototype without game object or texture.
    Details().m_DetailPrototypes.push_back(DetailPrototype());
    console.clear();
    Details().RefreshPrototypes(textures);
    // The refresh goes through all prototypes again, so the two-material object is reported a
    // second time beside the new entry, which has neither a game object nor a texture.
    EXPECT_EQ(2u, console.size());
    EXPECT_EQ(1u, console.CountContaining("Missing prototype\n"));
}

// The loading thread packs the preload textures into an atlas outside the object map; the main
// thread's refresh registers it, maps the prototypes into it and uploads it.
TEST_F(DetailDatabaseTest, AThreadedLoadPacksOnTheLoadingThreadAndRegistersAndUploadsOnTheMainThread)
{
    Texture2D* red = Solid(8, 255, 0, 0);
    Texture2D* blue = Solid(8, 0, 0, 255);
    Details().m_DetailPrototypes = {TexturePrototype(red), TexturePrototype(blue)};
    Details().m_PreloadTextureAtlasData = {PPtr<Texture2D>(red->GetInstanceID()), PPtr<Texture2D>(blue->GetInstanceID())};
    // This half of the load runs first and works from the preload list alone. An instance id of 0
    // and no upload show that it left both steps to OnAfterLoad.
    m_Data->OnAfterLoadThreaded();
    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(0, atlas->GetInstanceID());
    EXPECT_FALSE(atlas->IsUploaded());
    ASSERT_EQ(2u, Details().m_PreloadAtlasRects.size());
    ConsoleCapture quiet;
    m_Data->OnAfterLoad(kDidLoadThreaded);
    // The same texture object is kept: the refresh takes over the packed atlas and does not pack a
    // second one.
    EXPECT_EQ(atlas, Details().GetAtlasTexture());
    EXPECT_NE(0, atlas->GetInstanceID());
    EXPECT_EQ(atlas, PPtr<Texture2D>(atlas->GetInstanceID()).Dereference());
    EXPECT_TRUE(atlas->IsUploaded());
    EXPECT_FALSE(Details().m_Dirty);
    const Rectf& second = Details().m_PreloadAtlasRects[1];
    // The second rectangle belongs to the second preload texture and reaches the prototype that
    // uses it: corner 0 of the quad takes the rectangle's origin and corner 2 the opposite corner.
    EXPECT_EQ(Vector2f(second.x, second.y), Details().m_DetailPrototypes[1].uvs[0]);
    EXPECT_EQ(Vector2f(second.x + second.width, second.y + second.height), Details().m_DetailPrototypes[1].uvs[2]);

    // A preload whose textures do not all resolve is skipped.
    TerrainData* other = Keep(MakeTerrainData(0, [](int, int) { return 0; }));
    // One entry resolves and one is empty. No atlas is made from the part that resolves, since the
    // rectangles are matched to the preload list entry by entry.
    other->GetDetailDatabase().m_PreloadTextureAtlasData = {PPtr<Texture2D>(red->GetInstanceID()), PPtr<Texture2D>()};
    other->OnAfterLoadThreaded();
    EXPECT_EQ(nullptr, other->GetDetailDatabase().GetAtlasTexture());
}
