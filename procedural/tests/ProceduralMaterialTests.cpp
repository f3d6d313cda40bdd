/*
 * Checks how a procedural material takes in values, follows time, resolves its package and
 * outputs, survives a round trip through its binary form, and shares outputs with a clone. The
 * fixture's processor has no worker, so queued work stays queued and can be counted, and nothing
 * is generated behind a test's back. Tests build materials through the fixture, which resolves
 * their references, then call the material directly or step the processor by hand. Outputs that a
 * material makes itself during a rebuild are unknown to the fixture, so a test must hand them over
 * with Own.
 */
#include "core/PlayerTime.h"
#include "procedural/tests/ProceduralTestSupport.h"

namespace
{
class ProceduralMaterialTest : public ProceduralFixture
{
};

// Only the clamp flag is set here and the input type keeps its default, so a caller that wants an
// enumeration sets the type and items afterwards.
SubstanceInput RangedInput(const char* name, int internalType, float minimum, float maximum, bool clamp)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.minimum = minimum;
    input.maximum = maximum;
    input.flags = clamp ? SubstanceInput::kFlagClamp : 0;
    return input;
}
}

TEST(SubstanceInputClamp, RoundsClampsAndKeepsEnumerationsToTheirItems)
{
    SubstanceInput enumeration = RangedInput("e", 4, 0, 0, false);
    enumeration.type = SubstanceInput::kTypeEnum;
    enumeration.enumValues = {{3, "three"}, {7, "seven"}};
    struct Case
    {
        SubstanceInput input;
        float given[4];
        float expected[4];
    };
    // Internal type 0 has one component, 1 has two and 9 has three, so values past that count must
    // come back unchanged, such as the 9s and the 7.7. Types 4 and 9 are rounded even without the
    // clamp flag: 2.4 gives 2 and 2.5 gives 3. For i3 the bounds 0.9 and 5.7 act as 0 and 5, so -3
    // gives 0 and 99 gives 5. An enumeration value that matches no item, here 5, falls back to the
    // first item, 3. The image type is left alone.
    const Case cases[] = {
        {RangedInput("f", 0, 0, 1, true), {1.5f, 9, 9, 9}, {1, 9, 9, 9}},
        {RangedInput("f2", 1, 0, 1, true), {-0.5f, 0.25f, 9, 9}, {0, 0.25f, 9, 9}},
        {RangedInput("f", 0, 0, 1, false), {1.5f, 0, 0, 0}, {1.5f, 0, 0, 0}},
        {RangedInput("i", 4, 0, 10, false), {2.4f, 0, 0, 0}, {2, 0, 0, 0}},
        {RangedInput("i", 4, 0, 10, false), {2.5f, 0, 0, 0}, {3, 0, 0, 0}},
        {RangedInput("i3", 9, 0.9f, 5.7f, true), {-3, 2.6f, 99, 7.7f}, {0, 3, 5, 7.7f}},
        {enumeration, {5, 0, 0, 0}, {3, 0, 0, 0}},
        {enumeration, {7, 0, 0, 0}, {7, 0, 0, 0}},
        {RangedInput("image", 5, 0, 1, true), {4, 4, 4, 4}, {4, 4, 4, 4}},
    };
    for (const Case& c : cases)
    {
        // ClampValue works in place, so the const case is copied into a scratch array first.
        float v[4] = {c.given[0], c.given[1], c.given[2], c.given[3]};
        c.input.ClampValue(v);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(v[i], c.expected[i]) << c.input.name << " component " << i;
    }
}

TEST_F(ProceduralMaterialTest, ApplyInputStoresClampedValuesByEngineType)
{
    SubstanceInput color = RangedInput("color", 2, 0, 1, true);
    SubstanceInput image;
    image.name = "image";
    image.type = SubstanceInput::kTypeImage;
    image.internalType = 5;
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {1}, {color, image});
    // Each component is clamped by itself against the range 0 to 1: 2 becomes 1, 0.5 stays and -1
    // becomes 0.
    SubstanceInputValue value;
    value.scalar[0] = 2;
    value.scalar[1] = 0.5f;
    value.scalar[2] = -1;
    value.scalar[3] = 8;
    material->ApplyInput("color", value);
    const SubstanceInput& stored = *material->FindInput("color");
    EXPECT_FLOAT_EQ(stored.value.scalar[0], 1);
    EXPECT_FLOAT_EQ(stored.value.scalar[1], 0.5f);
    EXPECT_FLOAT_EQ(stored.value.scalar[2], 0);
    EXPECT_FLOAT_EQ(stored.value.scalar[3], 0);  // three components only
    EXPECT_TRUE(stored.flags & SubstanceInput::kFlagChanged);
    // An image input takes the texture's instance ID. The scalars left over from the color play no
    // part in the check.
    value.texture = 1234;
    material->ApplyInput("image", value);
    EXPECT_EQ(material->FindInput("image")->value.texture.GetInstanceID(), 1234);
    material->ApplyInput("missing", value);  // nothing
}

TEST_F(ProceduralMaterialTest, TimeInputFollowsTheUpdateRate)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {1}, {MakeInput("$time", 3)});
    // Looks the input up again on each call, so it reads the value stored at that moment.
    auto sent = [&] { return material->FindInput("$time")->value.scalar[0]; };
    struct Step
    {
        float time;
        bool sends;
    };
    // What counts is the time since the last send, and the interval lies between 0.04 and 0.043
    // seconds. After the send at 0.05, 0.09 is 0.04 later and is held back, while 0.093 is 0.043
    // later and goes out. A time that runs backwards, 0.093 to 0.01, is sent at once and becomes
    // the new base, so 0.03 is again too early.
    const Step steps[] = {{0.02f, false}, {0.04f, false}, {0.05f, true}, {0.09f, false},
                          {0.093f, true}, {0.01f, true},  {0.03f, false}};
    float last = 0;
    for (const Step& step : steps)
    {
        material->UpdateTime(step.time);
        if (step.sends)
            last = step.time;
        EXPECT_FLOAT_EQ(sent(), last) << step.time;
        EXPECT_FLOAT_EQ(material->GetLastTime(), last) << step.time;
    }
    // A rate of 0 stops the updates altogether: even a jump to 5 seconds leaves the last sent
    // value in place.
    material->SetAnimationUpdateRate(0);
    material->UpdateTime(5);
    EXPECT_FLOAT_EQ(sent(), last);
}

TEST_F(ProceduralMaterialTest, AnimatedMaterialsAdvanceInIntegrate)
{
    struct Clock : PlayerTimeSource
    {
        double GetCurTime() const override { return 0.25; }
        int GetFrameCount() const override { return 0; }
    } clock;
    // The clock is a local object, so the previous source has to be put back before the test
    // returns or the global pointer would dangle.
    PlayerTimeSource* saved = GetPlayerTimeSource();
    SetPlayerTimeSource(&clock);
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {1}, {MakeInput("$time", 3)});
    material->SetFlags(ProceduralMaterial::kFlagAnimated);
    processor.AddAnimated(*material);
    // The argument must be false here, because a flushing step does not advance animated
    // materials.
    processor.Integrate(false);
    EXPECT_FLOAT_EQ(material->FindInput("$time")->value.scalar[0], 0.25f);
    SetPlayerTimeSource(saved);
}

TEST_F(ProceduralMaterialTest, AMaterialWithoutOutputsIsBrokenAndIgnoresInputs)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {}, {MakeInput("size", 3)});
    EXPECT_TRUE(material->IsBroken());
    // The value differs from the stored 0, so a change that slipped through would show. The idle
    // processor proves that the refused input queued nothing either.
    const float v[4] = {1, 0, 0, 0};
    material->SetInputVector("size", v);
    EXPECT_FLOAT_EQ(material->FindInput("size")->value.scalar[0], 0);
    EXPECT_TRUE(processor.IsIdle());
}

TEST_F(ProceduralMaterialTest, MissingPackageIsToleratedOnlyWhenBaked)
{
    ProceduralMaterial* material = MakeMaterial(nullptr, {1}, {});
    EXPECT_TRUE(material->IsBroken());
    // The first resolve marked the material broken. The flags are cleared so that the second
    // resolve decides afresh, this time with the baked loading behavior.
    material->SetFlags(0);
    material->SetLoadingBehavior(ProceduralMaterial::kLoadBaked);
    material->ResolveReferences(false);
    EXPECT_FALSE(material->IsBroken());
    ASSERT_EQ(material->GetTextures().size(), 1u);
    EXPECT_EQ(material->GetTextures()[0]->GetCachedMaterial(), material);
}

TEST_F(ProceduralMaterialTest, FieldsRoundTripAndAnEmptyPrototypeReadsAsTheName)
{
    SubstanceInput input = RangedInput("size", 4, 1, 12, true);
    input.label = "Size";
    input.group = "Base";
    input.internalIdentifier = 77;
    input.alteredTexturesUID = {1, 2};
    input.enumValues = {{1, "one"}};
    // The not-sent flag is expected to be gone after reading, with the must-send flag in its
    // place, while the clamp flag survives.
    input.flags |= SubstanceInput::kFlagNotSent;
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {1}, {input}, "");
    material->SetName("Bricks");
    // One flag that reading drops and one that it keeps, so the comparison below shows both
    // outcomes.
    material->SetFlags(ProceduralMaterial::kFlagReadCleared | ProceduralMaterial::kFlagKeepReadable);
    material->SetAnimationUpdateRate(30);
    const std::vector<uint8_t> bytes = WriteObject(*material);

    ProceduralMaterial* copy = Own(ProceduralMaterial::Create(kInstantiateOrCreateFromCodeAwakeFromLoad));
    ASSERT_TRUE(ReadObject(*copy, bytes));
    EXPECT_EQ(copy->GetPrototypeName(), "Bricks");
    EXPECT_EQ(copy->GetFlags(), (UInt32)ProceduralMaterial::kFlagKeepReadable);
    EXPECT_EQ(copy->GetAnimationUpdateRate(), 30);
    EXPECT_EQ(copy->GetTextureReferences().size(), 1u);
    ASSERT_EQ(copy->GetInputs().size(), 1u);
    const SubstanceInput& read = copy->GetInputs()[0];
    EXPECT_EQ(read.label, "Size");
    EXPECT_EQ(read.internalIdentifier, 77u);
    EXPECT_EQ(read.alteredTexturesUID, (std::set<uint32_t>{1, 2}));
    ASSERT_EQ(read.enumValues.size(), 1u);
    EXPECT_EQ(read.enumValues[0].text, "one");
    EXPECT_EQ(read.flags, (uint32_t)(SubstanceInput::kFlagClamp | SubstanceInput::kFlagMustSend));
}

TEST_F(ProceduralMaterialTest, CloneSharesOutputsUntilItsFirstRebuildMakesItsOwn)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {1}, {MakeInput("size", 3)});
    material->SetFlags(ProceduralMaterial::kFlagConstantSizeAndSeed | ProceduralMaterial::kFlagKeepReadable);
    material->SetLoadingBehavior(ProceduralMaterial::kLoadNothing);
    ProceduralMaterial* clone = Own(material->Clone());
    // The exact comparison also proves what is not inherited: the source's constant-size-and-seed
    // flag is missing from the clone.
    EXPECT_EQ(clone->GetFlags(), (UInt32)(ProceduralMaterial::kFlagKeepReadable | ProceduralMaterial::kFlagRecreateOutputs |
                                          ProceduralMaterial::kFlagPackageOwnsLinkedData));
    EXPECT_EQ(clone->GetTextures(), material->GetTextures());
    // The pending recreate flag makes this call replace the shared outputs with the clone's own.
    // It is cleared in the process, so the rebuild happens once.
    clone->RequestRegeneration();
    ASSERT_EQ(clone->GetTextures().size(), 1u);
    ProceduralTexture* own = clone->GetTextures()[0];
    Own(own);
    EXPECT_NE(own, material->GetTextures()[0]);
    EXPECT_EQ(own->GetCachedMaterial(), clone);
    EXPECT_TRUE(clone->GetFlags() & ProceduralMaterial::kFlagGenerateOnPlay);
    EXPECT_FALSE(clone->GetFlags() & ProceduralMaterial::kFlagRecreateOutputs);
    EXPECT_EQ(processor.GetQueuedCount(), 1u);
}

TEST_F(ProceduralMaterialTest, OutputsOutlivingTheirMaterialForgetIt)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {1}, {});
    ProceduralTexture* first = material->GetTextures()[0];
    // Setting the flag by hand forces the same rebuild that a clone goes through.
    material->SetFlags(ProceduralMaterial::kFlagRecreateOutputs);
    material->RequestRegeneration();  // the outputs are replaced; the first is no longer listed
    ProceduralTexture* rebuilt = Own(material->GetTextures()[0]);
    ASSERT_NE(rebuilt, first);
    // Being replaced does not cut the link: the old output still points at the material, though
    // the material no longer lists it. Destroying the material must therefore clear the pointer in
    // unlisted outputs too, or it would dangle.
    EXPECT_EQ(first->GetCachedMaterial(), material);
    Destroy(material);
    EXPECT_EQ(first->GetCachedMaterial(), nullptr);
    EXPECT_EQ(rebuilt->GetCachedMaterial(), nullptr);
    Destroy(first);
}

TEST_F(ProceduralMaterialTest, AClonesSharedOutputDestroyedMeanwhileIsDroppedBeforeUse)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({7}), {1}, {MakeInput("size", 7)});
    ProceduralMaterial* clone = Own(material->Clone());
    ASSERT_EQ(clone->GetTextures()[0], material->GetTextures()[0]);
    // Material and clone both list this output, so its destruction affects two lists.
    Destroy(material->GetTextures()[0]);
    // This has to run before the clone's outputs are used. The slot is set to null, not removed,
    // so the list keeps its length and positions.
    clone->DropDeadOutputs();
    EXPECT_EQ(clone->GetTextures()[0], nullptr);
    EXPECT_EQ(material->GetTextures()[0], nullptr);
    ProceduralMaterial::PackSubstances({clone});
    // Linking the clone must skip the null slot, so the kit records no output copy.
    EXPECT_EQ(kit.CountCalls("LinkerHandleCreateOutputCopy"), 0);
}
