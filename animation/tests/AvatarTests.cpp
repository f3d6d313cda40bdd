/*
 * Checks that avatars survive being set, written and read back, and that damaged ones are refused
 * with a message naming the avatar and the fault. Most tests take a valid constant from the
 * generated human, write the avatar to bytes, then change either the constant or a chosen place in
 * the bytes and load the result. The byte offsets are worked out from the stream layout, so a
 * change to that layout breaks the patching helpers as well as the stored seed files. Avatars are
 * registered with the fixture, which deletes whatever is left after each test.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "animation/AnimationClipBytes.h"
#include "animation/Avatar.h"
#include "animation/BlobTransfer.h"
#include "animation/kinerva/Human.h"
#include "animation/kinerva/tests/HumanFixture.h"
#include "animation/tests/AnimationTestSupport.h"
#include "foundation/tests/ConsoleCapture.h"

using namespace kinerva;
using kinerva_test::HumanFixture;

namespace
{
class AvatarTest : public ClipTest
{
protected:
    void TearDown() override
    {
        for (Avatar* a : m_Avatars)
            DeleteObject(a);
        ClipTest::TearDown();
    }
    // The new avatar is always the last entry of m_Avatars, which the seed test relies on when it
    // deletes avatars early.
    Avatar* NewAvatar(const char* name)
    {
        auto* a = static_cast<Avatar*>(CreateObjectOfClass(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        a->SetName(name);
        m_Avatars.push_back(a);
        return a;
    }
    // The avatar's bytes with the int32 at `offset` replaced.
    static std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t offset, int32_t value)
    {
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    }
    // Where the avatar skeleton's node count sits: after the name and the stored size.
    static size_t NodeCountOffset(const char* name) { return 4 + ((std::strlen(name) + 3) & ~size_t(3)) + 4; }
    // The copy avoids an unaligned read. Like Patched, it uses the machine's own byte order.
    static int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        int32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }

    std::vector<Avatar*> m_Avatars;
};
}  // namespace

TEST_F(AvatarTest, AHumanoidRoundTripsInOneBlock)
{
    HumanFixture f;
    Avatar* avatar = NewAvatar("Body");
    // Only node 1 is named, which is enough to see that the hash table is kept.
    const std::map<uint32_t, std::string> names = {{f.skeleton->m_ID.Get()[1], f.paths[1]}};
    avatar->SetAsset(f.NewAvatarConstant(), names);
    const AvatarConstant* c = avatar->GetAsset();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotion());
    EXPECT_EQ(avatar->GetTOS(), names);
    // No second block means the whole constant was laid out in a single allocation.
    EXPECT_EQ(avatar->GetArena().GetFirstBlock()->next, nullptr);
    EXPECT_GT(avatar->GetAvatarSize(), 0u);
    const Human& human = *c->m_Human;
    EXPECT_EQ(human.m_HumanBoneIndex[kLeftHand], f.Node(kLeftHand));
    EXPECT_EQ(human.m_Skeleton->m_NodeCount, f.skeleton->m_NodeCount);
    EXPECT_EQ(human.m_Skeleton->AxesOf(f.Node(kLeftFoot))->m_Length, HumanFixture::kFootLength);
    EXPECT_EQ((*human.m_SkeletonPose)[f.Node(kHead)].t, (*f.defaultPose)[f.Node(kHead)].t);
    EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[0], -1);

    // A consistent index array stays as it is.
    const int32_t* indices = c->m_HumanSkeletonIndexArray.m_Data.Get();
    avatar->CheckConsistency();
    EXPECT_EQ(c->m_HumanSkeletonIndexArray.m_Data.Get(), indices);

    // The written bytes read back to the same bytes.
    const std::vector<uint8_t> bytes = WriteObjectBytes(*avatar);
    // The copy starts without a name, so equal bytes also prove that the name was read from the
    // stream.
    Avatar* copy = NewAvatar("");
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(WriteObjectBytes(*copy), bytes);
}

TEST_F(AvatarTest, CountsTosAndQueries)
{
    memory::ChainedAllocator arena(1u << 14);
    arena.Reserve(1u << 14);
    AvatarConstant* c = blob_detail::NewRecord<AvatarConstant>(arena, 16);
    Skeleton* five = blob_detail::NewRecord<Skeleton>(arena, 4);
    Node* nodes = blob_detail::NewArray<Node>(arena, 5, 4);
    uint32_t* ids = blob_detail::NewArray<uint32_t>(arena, 5, 4);
    for (int i = 0; i < 5; ++i)
    {
        // The nodes form a chain with parents -1, 0, 1, 2, 3. Each parent lies below its own node,
        // as the avatar's check demands.
        nodes[i].m_ParentId = i - 1;
        ids[i] = 100u + (uint32_t)i;
    }
    five->m_NodeCount = 5;
    five->m_Node.Set(nodes);
    five->m_ID.Set(ids);
    // Both skeleton fields point to the same record.
    c->m_AvatarSkeleton.Set(five);
    c->m_RootMotionSkeleton.Set(five);

    Avatar* avatar = NewAvatar("Five");
    avatar->SetAsset(c, {{1, "aa"}, {2, "bb"}});
    ASSERT_NE(avatar->GetAsset(), nullptr);
    const Skeleton& read = *avatar->GetAsset()->m_AvatarSkeleton;
    EXPECT_EQ(read.m_NodeCount, 5u);
    EXPECT_EQ(read.m_ID.Get()[4], 104u);
    const std::vector<uint8_t> bytes = WriteObjectBytes(*avatar);
    // For "Five" this is 4 for the name length, 4 for the name and 4 for the size, so 12. A name
    // of six letters is padded to 8, which gives 16.
    const size_t at = NodeCountOffset("Five");
    EXPECT_EQ(IntAt(bytes, at), 5);
    // Each node takes 8 bytes, so the ID count lies at 12 + 4 + 40 = 56.
    EXPECT_EQ(IntAt(bytes, at + 4 + 5 * 8), 5);  // the ID list carries the same count

    // No human: not humanoid; root-motion bone -1 despite a root-motion skeleton: no root motion.
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotion());
    // The same constant is edited in the test's arena and set again, so this also covers replacing
    // an asset the avatar already has.
    c->m_RootMotionBoneIndex = 2;
    c->m_Human.Set(blob_detail::NewRecord<Human>(arena, 16));
    c->m_Human->m_Skeleton.Set(blob_detail::NewRecord<Skeleton>(arena, 4));
    avatar->SetAsset(c, {});
    EXPECT_TRUE(avatar->HasRootMotion());
    EXPECT_FALSE(avatar->IsHuman());  // a human of 0 nodes

    // The same hash twice in the stream: the first string stays.
    std::vector<uint8_t> twice = bytes;
    const size_t last = twice.size() - 12;  // key 2, length 2, "bb" and padding
    ASSERT_EQ(IntAt(twice, last), 2);
    Avatar* dup = NewAvatar("");
    // Key 2 becomes 1, so the stream now holds 1 with "aa" and then 1 with "bb".
    ASSERT_TRUE(ReadObjectBytes(*dup, Patched(twice, last, 1)));
    ASSERT_EQ(dup->GetTOS().size(), 1u);
    EXPECT_EQ(dup->GetTOS().at(1), "aa");
}

TEST_F(AvatarTest, CheckConsistencyRebuildsAShortIndexArray)
{
    HumanFixture f;
    AvatarConstant* c = f.NewAvatarConstant();
    // The full array is copied before the count is cut, as the rebuilt one has to match it.
    std::vector<int32_t> expected(c->m_HumanSkeletonIndexArray.begin(), c->m_HumanSkeletonIndexArray.end());
    c->m_HumanSkeletonIndexArray.m_Count = 3;
    Avatar* avatar = NewAvatar("Short");
    avatar->SetAsset(c, {});
    ASSERT_NE(avatar->GetAsset(), nullptr);
    // Setting the asset accepts the short array as it is; only the consistency check rebuilds it.
    EXPECT_EQ(avatar->GetAsset()->m_HumanSkeletonIndexArray.m_Count, 3u);
    avatar->CheckConsistency();
    // Taken after the check, since rebuilding may give the array new storage.
    const OffsetArray<int32_t>& rebuilt = avatar->GetAsset()->m_HumanSkeletonIndexArray;
    EXPECT_EQ(std::vector<int32_t>(rebuilt.begin(), rebuilt.end()), expected);
}

// Each case spoils one field of an otherwise valid human, so the message can only come from that
// field.
TEST_F(AvatarTest, InconsistentConstantsAreRefusedNamingTheAvatar)
{
    ConsoleCapture console;
    struct Case
    {
        const char* name;
        // The first three cases edit the fixture's own skeleton or human, which the constant
        // refers to, and the last edits the constant itself.
        void (*spoil)(HumanFixture&, AvatarConstant&);
        const char* fault;
    } cases[] = {
        {"Parent", [](HumanFixture& f, AvatarConstant&) { f.skeleton->m_Node.Get()[3].m_ParentId = 3; },
         "a skeleton node's parent index is not below its own"},
        {"Axes", [](HumanFixture& f, AvatarConstant&) { f.skeleton->m_Node.Get()[2].m_AxesId = 99; },
         "a skeleton node's axes index is out of range"},
        {"Bone", [](HumanFixture& f, AvatarConstant&) { f.human->m_HumanBoneIndex[kJaw] = 40; },
         "a human bone index is out of range"},
        {"Map", [](HumanFixture&, AvatarConstant& c) { c.m_HumanSkeletonIndexArray[1] = 77; },
         "a skeleton index array entry is out of range"},
    };
    for (const Case& k : cases)
    {
        // A fresh human for each case keeps one case's damage out of the next.
        HumanFixture f;
        AvatarConstant* c = f.NewAvatarConstant();
        Avatar* good = NewAvatar(k.name);
        good->SetAsset(c, {});
        const std::vector<uint8_t> bytes = WriteObjectBytes(*good);
        k.spoil(f, *c);
        Avatar* avatar = NewAvatar(k.name);
        avatar->SetAsset(c, {});
        EXPECT_EQ(avatar->GetAsset(), nullptr) << k.name;
        // One console serves all the cases. The avatar's name in the text keeps their messages
        // apart.
        EXPECT_EQ(console.CountContaining(std::string("Avatar '") + k.name + "' can not be loaded: " + k.fault), 1u)
            << k.name;
    }

    // Different node and ID counts in a stream: refused, not read past the node list.
    HumanFixture f;
    Avatar* good = NewAvatar("Counts");
    good->SetAsset(f.NewAvatarConstant(), {});
    const std::vector<uint8_t> bytes = WriteObjectBytes(*good);
    const size_t at = NodeCountOffset("Counts");
    const int32_t n = IntAt(bytes, at);
    ASSERT_EQ(n, (int32_t)f.skeleton->m_NodeCount);
    ASSERT_EQ(IntAt(bytes, at + 4 + 8 * n), n);
    Avatar* counts = NewAvatar("");
    // With "Counts" the node count lies at 16, and the ID count follows at 16 + 4 + 8n. The
    // verdict is the null asset, so the result of the read is not looked at.
    ReadObjectBytes(*counts, Patched(bytes, at + 4 + 8 * n, n - 1));
    EXPECT_EQ(counts->GetAsset(), nullptr);
    EXPECT_EQ(console.CountContaining("Avatar 'Counts' can not be loaded: a skeleton's node and ID lists differ in length"),
              1u);
}

// A fixed array written with more elements than it holds: the extra ones are read and dropped,
// and the fields after it stay in step.
TEST_F(AvatarTest, ElementsPastAFixedArraysCapacityAreDropped)
{
    HumanFixture f;
    Avatar* avatar = NewAvatar("Long");
    avatar->SetAsset(f.NewAvatarConstant(), {});
    const std::vector<uint8_t> bytes = WriteObjectBytes(*avatar);
    // The bone index array: the count 24, then the 24 indices.
    std::vector<uint8_t> pattern(4 * 25);
    const int32_t capacity = kHumanBoneCount;
    std::memcpy(pattern.data(), &capacity, 4);
    std::memcpy(pattern.data() + 4, f.human->m_HumanBoneIndex, 4 * kHumanBoneCount);
    // Searching for the count and all the indices together, 100 bytes, finds the array without
    // knowing the layout before it.
    const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(found, bytes.end());
    const size_t at = (size_t)(found - bytes.begin());
    // The count now says 25, and the extra index goes in right behind the 24 real ones, at `at` +
    // 100. Raising the count alone would make the reader take the next field as an index.
    std::vector<uint8_t> longer = Patched(bytes, at, kHumanBoneCount + 1);
    const int32_t extra = 3;
    longer.insert(longer.begin() + (ptrdiff_t)(at + pattern.size()), reinterpret_cast<const uint8_t*>(&extra),
                  reinterpret_cast<const uint8_t*>(&extra) + 4);
    Avatar* read = NewAvatar("");
    ASSERT_TRUE(ReadObjectBytes(*read, longer));
    ASSERT_NE(read->GetAsset(), nullptr);
    EXPECT_EQ(read->GetAsset()->m_Human->m_HumanBoneIndex[kJaw], f.Node(kJaw));
    // If the extra element were not consumed, later fields would be read four bytes early.
    EXPECT_EQ(read->GetAsset()->m_Human->m_HumanBoneMass[kHead], f.human->m_HumanBoneMass[kHead]);
    // Writing again gives the original bytes, so the extra element is not kept anywhere.
    EXPECT_EQ(WriteObjectBytes(*read), bytes);
}

// The fuzz corpus seeds are the fixture's avatars as the writer lays them out (run with
// QUARN_WRITE_AVATAR_SEEDS=<folder> to write them again): each reads back to its own bytes, and
// every flipped byte and every cut-off stream reads without harm.
TEST_F(AvatarTest, TheFuzzCorpusSeedsReadBack)
{
    struct Seed
    {
        const char* file;
        bool withNeckAndChest;
    } seeds[] = {{"tpose.avatar", true}, {"tpose-no-neck-chest.avatar", false}};
    for (const Seed& seed : seeds)
    {
        HumanFixture f(seed.withNeckAndChest);
        Avatar* avatar = NewAvatar("Seed");
        avatar->SetAsset(f.NewAvatarConstant(), {{f.skeleton->m_ID.Get()[1], f.paths[1]}});
        const std::vector<uint8_t> bytes = WriteObjectBytes(*avatar);
        // Writing comes before the comparison, so when the folder is the corpus itself, the files
        // just written are the ones compared.
        if (const char* folder = std::getenv("QUARN_WRITE_AVATAR_SEEDS"))
        {
            std::ofstream out(std::string(folder) + "/" + seed.file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        }
        std::ifstream in(std::string(QUARN_AVATAR_FUZZ_CORPUS) + "/" + seed.file, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. A file that
        // can't be opened gives an empty vector and fails the comparison.
        const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, bytes) << seed.file;
        // Takes in the messages that the many damaged streams below may cause.
        ConsoleCapture quiet;
        // Offsets 0, 3, 6 and so on are tried, each on a fresh copy of the bytes.
        for (size_t at = 0; at < bytes.size(); at += 3)
        {
            std::vector<uint8_t> bad = bytes;
            // The 0x80 makes sure the byte changes whatever the offset is, while the low bits vary
            // the damage: offset 3 flips with 0x83, offset 258 with 0x82.
            bad[at] ^= (uint8_t)(0x80 | at);
            Avatar* read = NewAvatar("");
            // Damage may go unnoticed by the reader, for instance in a plain number. What it
            // accepts must then also stand a check and a write.
            if (ReadObjectBytes(*read, bad) && read->GetAsset() != nullptr)
            {
                read->CheckConsistency();
                WriteObjectBytes(*read);
            }
            // Deleted at once so that avatars don't pile up over the loop. The entry has to be
            // popped too, or TearDown would delete it a second time.
            DeleteObject(read);
            m_Avatars.pop_back();
        }
        // Lengths 0, 16, 32 and so on, all short of the full size, so a read must fail.
        for (size_t length = 0; length < bytes.size(); length += 16)
        {
            Avatar* read = NewAvatar("");
            EXPECT_FALSE(ReadObjectBytes(*read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + (ptrdiff_t)length)));
            DeleteObject(read);
            m_Avatars.pop_back();
        }
    }
}
