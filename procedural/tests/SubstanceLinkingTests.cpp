/*
 * Links materials with PackSubstances against a kit that records each call by name, counts its
 * live objects and can fail at a chosen step. A test builds a package and materials on it, packs
 * them, then looks at the identifiers given to inputs and outputs, the linked record and the calls
 * made. Materials packed together on one package share a reference-counted record, and the engine
 * handle behind it lives until the last of them lets go. That is why liveObjects is compared with
 * 0 after a release, a failure or a destruction.
 */
#include "procedural/tests/ProceduralTestSupport.h"

namespace
{
class SubstanceLinkingTest : public ProceduralFixture
{
};
}

TEST_F(SubstanceLinkingTest, AnEmptyListCreatesNoLinker)
{
    ProceduralMaterial::PackSubstances({});
    // An empty list returns before the kit is touched, so there is no context or handle to
    // release.
    EXPECT_TRUE(kit.calls.empty());
}

TEST_F(SubstanceLinkingTest, OneMaterialLinksItsInputsAndStartsAnEngineHandle)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({7, 8}), {1, 2}, {MakeInput("a", 7), MakeInput("b", 8)});
    ProceduralMaterial::PackSubstances({material});
    ASSERT_TRUE(material->IsLinked());
    EXPECT_FALSE(material->IsBroken());
    // Inputs follow the outputs in the linked numbering; the engine lists them in that order.
    EXPECT_EQ(material->FindInput("a")->linkedIdentifier, 1002u);
    // The two outputs take 1000 and 1001, which makes the first input 1002, while internalIndex
    // counts the inputs alone and starts at 0.
    EXPECT_EQ(material->FindInput("a")->internalIndex, 0u);
    EXPECT_EQ(material->FindInput("b")->internalIndex, 1u);
    // The output is still selected by its own graph identifier, 1; the number it received from the
    // link, 1000, is kept apart as the texture UID.
    EXPECT_EQ(material->GetTextures()[0]->GetSelectedIdentifier(), 1u);
    EXPECT_EQ(material->GetTextures()[0]->GetSubstanceTextureUID(), 1000u);
    // There is one copy for each of the two outputs, but selecting takes one call more than there
    // are outputs.
    EXPECT_EQ(kit.CountCalls("LinkerHandleCreateOutputCopy"), 2);
    EXPECT_EQ(kit.CountCalls("LinkerHandleSelectOutputs"), 3);
    EXPECT_EQ(kit.liveObjects, 1);  // the engine handle
    // The values sent to the engine go with its handle, so the input is marked to be sent again to
    // the next one.
    material->ReleaseLinkedData();
    EXPECT_EQ(kit.liveObjects, 0);
    EXPECT_TRUE(material->FindInput("a")->flags & SubstanceInput::kFlagMustSend);
}

TEST_F(SubstanceLinkingTest, TwoMaterialsOnOnePackagePushItsGraphOnceAndShareTheRecord)
{
    SubstanceArchive* package = MakePackage({7});
    ProceduralMaterial* a = MakeMaterial(package, {1}, {MakeInput("size", 7)});
    ProceduralMaterial* b = MakeMaterial(package, {1}, {MakeInput("size", 7)});
    ProceduralMaterial::PackSubstances({a, b});
    // Both materials use the same graph of the same package, so the linker needs its assembly only
    // once.
    EXPECT_EQ(kit.CountCalls("LinkerHandlePushAssemblyMemory"), 1);
    ASSERT_TRUE(a->IsLinked());
    EXPECT_EQ(a->GetLinkedData(), b->GetLinkedData());
    EXPECT_EQ(a->GetLinkedData()->referenceCount, 2);
    // The mark and the names describe the linker of one batch. Left behind, they would claim that
    // the graph is already in a linker that no longer exists.
    EXPECT_FALSE(package->pushed);
    EXPECT_TRUE(package->pushedNames.empty());
    // Destroying the first material only lowers the count from 2 to 1. The second brings it to 0,
    // and the engine handle goes with it.
    Destroy(a);
    EXPECT_EQ(b->GetLinkedData()->referenceCount, 1);
    Destroy(b);
    EXPECT_EQ(kit.liveObjects, 0);
}

TEST_F(SubstanceLinkingTest, PackageOwnedDataIsSavedOnceAndThenUsedWithoutLinking)
{
    SubstanceArchive* package = MakePackage({7});
    ProceduralMaterial* first = MakeMaterial(package, {1}, {MakeInput("size", 7)});
    first->SetFlags(ProceduralMaterial::kFlagPackageOwnsLinkedData);
    ProceduralMaterial::PackSubstances({first});
    ASSERT_TRUE(first->IsLinked());
    // The package keeps the linked data under the graph's name, which is how the second material
    // finds it.
    EXPECT_TRUE(package->HasLinkedData("graph"));
    EXPECT_EQ(first->GetLinkedData()->data, package->GetLinkedData("graph"));

    // Without a link the kit reports no input identifiers, so this one has none to look up.
    ProceduralMaterial* second = MakeMaterial(package, {1}, {});
    second->SetFlags(ProceduralMaterial::kFlagPackageOwnsLinkedData);
    // The first material has already linked, so the count is noted here and must not rise.
    const int links = kit.CountCalls("LinkerHandleLink");
    ProceduralMaterial::PackSubstances({second});
    EXPECT_EQ(kit.CountCalls("LinkerHandleLink"), links);
    ASSERT_TRUE(second->IsLinked());
    EXPECT_EQ(second->GetLinkedData()->data, package->GetLinkedData("graph"));
}

TEST_F(SubstanceLinkingTest, InputsNotInTheEngineBreakTheMaterialUnlessFixedSizeOrSeed)
{
    // The package's graph has only input 7, so identifier 99 cannot be found in the engine.
    ProceduralMaterial* missing = MakeMaterial(MakePackage({7}), {1}, {MakeInput("size", 7), MakeInput("gone", 99)});
    LogCapture log;
    ProceduralMaterial::PackSubstances({missing});
    EXPECT_TRUE(missing->IsBroken());
    EXPECT_FALSE(missing->IsLinked());
    EXPECT_EQ(log.Count("Failed to pack substances (SubstanceInputDesc)"), 1);
    // The failure shows up only after kit objects were made, so breaking the material must also
    // release them.
    EXPECT_EQ(kit.liveObjects, 0);

    // Identifier 99 is missing here too, but with the flag the seed is fixed in the linker and the
    // engine need not list it.
    ProceduralMaterial* fixed = MakeMaterial(MakePackage({7}), {1}, {MakeInput("size", 7), MakeInput("$randomseed", 99)});
    fixed->SetFlags(ProceduralMaterial::kFlagConstantSizeAndSeed);
    ProceduralMaterial::PackSubstances({fixed});
    EXPECT_FALSE(fixed->IsBroken());
    EXPECT_TRUE(fixed->IsLinked());
    // The calls are counted from the start of the test, so the single one also shows that the
    // first material fixed no input.
    EXPECT_EQ(kit.CountCalls("LinkerHandleSetConstantInput"), 1);
    // 0xFFFFFFFF marks an input that has no place in the engine, and must not be used as an index.
    EXPECT_EQ(fixed->FindInput("$randomseed")->internalIndex, 0xFFFFFFFFu);
}

TEST_F(SubstanceLinkingTest, ChangingAFixedSeedRelinks)
{
    ProceduralMaterial* material =
        MakeMaterial(MakePackage({7, 8}), {1}, {MakeInput("size", 7), MakeInput("$randomseed", 8, 4)});
    material->SetFlags(ProceduralMaterial::kFlagConstantSizeAndSeed);
    ProceduralMaterial::PackSubstances({material});
    ASSERT_TRUE(material->IsLinked());
    const int links = kit.CountCalls("LinkerHandleLink");
    SubstanceInputValue seed;
    // The value is rounded to a whole number on the way in: 41.6 is stored as 42.
    seed.scalar[0] = 41.6f;
    material->ApplyInput("$randomseed", seed);
    // A fixed seed is part of the linked data, so a new value needs one more link. The flag is
    // cleared as well, which leaves the seed an ordinary input afterwards.
    EXPECT_EQ(kit.CountCalls("LinkerHandleLink"), links + 1);
    EXPECT_FALSE(material->GetFlags() & ProceduralMaterial::kFlagConstantSizeAndSeed);
    EXPECT_TRUE(material->IsLinked());
    EXPECT_FLOAT_EQ(material->FindInput("$randomseed")->value.scalar[0], 42);
    // The relink replaces the engine handle; a count of 2 would mean that the old one was left
    // alive.
    EXPECT_EQ(kit.liveObjects, 1);
}

TEST_F(SubstanceLinkingTest, UnknownGraphIdentifiersComeFromAGraphLinkedAlone)
{
    // Graph identifier 0 means unknown. The index 1 is then the only clue to which input of the
    // graph this is.
    SubstanceInput input = MakeInput("size", 0);
    input.internalIndex = 1;
    ProceduralMaterial* material = MakeMaterial(MakePackage({7, 8}), {1}, {input});
    ProceduralMaterial::PackSubstances({material});
    // The lone link numbers the graph's inputs from 1000; the second of them is this input.
    EXPECT_EQ(material->FindInput("size")->internalIdentifier, 1001u);
    // One context and one engine handle serve the graph linked alone, and one of each the real
    // batch.
    EXPECT_EQ(kit.CountCalls("LinkerContextCreate"), 2);
    EXPECT_EQ(kit.CountCalls("HandleInit"), 2);
}

TEST_F(SubstanceLinkingTest, ChannelsFollowTheUsageAndAlphaSource)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({7}), {1, 2}, {MakeInput("size", 7)});
    ProceduralTexture* diffuse = material->GetTextures()[0];
    ProceduralTexture* mask = material->GetTextures()[1];
    // The two outputs are tied together by the number 9: it is the type of the mask and the alpha
    // source of the diffuse output.
    mask->SetType(9);
    diffuse->SetAlphaSource(9);
    // The input names only output 2 as altered; output 1 has to be added by packing, which turns
    // {2} into {1, 2}.
    material->GetInputs()[0].alteredTexturesUID = {2};
    ProceduralMaterial::PackSubstances({material});
    ASSERT_TRUE(material->IsLinked());
    // An input that alters the alpha source alters the output that takes its alpha from it.
    EXPECT_TRUE(diffuse->GetFlags() & ProceduralTexture::kFlagAlteredByInput);
    EXPECT_TRUE(mask->GetFlags() & ProceduralTexture::kFlagAlteredByInput);
    EXPECT_EQ(material->GetInputs()[0].alteredTexturesUID, (std::set<uint32_t>{1, 2}));
}

// Every kit call of a two-material batch made to fail in turn: the materials it concerns are
// broken with the message of that step, the others link, and nothing the kit made outlives the
// materials.
TEST_F(SubstanceLinkingTest, AFailureAtEachKitStepBreaksItsMaterialsAndLeaksNothing)
{
    // The materials differ in name and in number of outputs, so a failing step can concern one of
    // them and leave the other to link.
    auto build = [&](SubstanceArchive* package) {
        std::vector<ProceduralMaterial*> materials;
        materials.push_back(MakeMaterial(package, {1}, {MakeInput("size", 7)}, "a"));
        materials.push_back(MakeMaterial(package, {1, 2}, {MakeInput("size", 7)}, "b"));
        return materials;
    };
    std::vector<std::string> roles;
    {
        SubstanceArchive* package = MakePackage({7});
        std::vector<ProceduralMaterial*> materials = build(package);
        ProceduralMaterial::PackSubstances(materials);
        ASSERT_TRUE(materials[0]->IsLinked());
        ASSERT_TRUE(materials[1]->IsLinked());
        // This undisturbed run gives the order of calls that the loop below relies on. It is
        // copied before the materials are destroyed, so the calls made by their destruction are
        // not among the steps.
        roles = kit.calls;
        for (ProceduralMaterial* material : materials)
            Destroy(material);
        ASSERT_EQ(kit.liveObjects, 0);
    }
    // Where only the opening words are given, the test asks for no more than that some failure was
    // logged.
    const std::map<std::string, std::string> messages = {
        {"LinkerContextCreate", "Failed to initialize substance linker"},
        {"LinkerContextSetCallback", "Failed to initialize substance linker"},
        {"LinkerHandleCreate", "Failed to initialize substance linker"},
        {"LinkerHandlePushAssemblyMemory", "Failed to"},
        {"LinkerHandleCreateOutputCopy", "Failed to pack substance (ShuffleOutputs)"},
        {"LinkerHandleSelectOutputs", "Failed to pack substance"},
        {"LinkerHandleLink", "Failed to"},
        {"HandleInit", "Failed to"},
        {"HandleGetInputDescription", "Failed to"},
    };
    // Steps count from 1, because 0 in failAtStep turns failing off.
    for (size_t step = 1; step <= roles.size(); ++step)
    {
        const std::string& role = roles[step - 1];
        if (role == "LinkerHandleRelease" || role == "LinkerContextRelease" || role == "HandleRelease")
            continue;  // releases do not fail
        // The record starts empty, as it did for the undisturbed run, so that the same step number
        // means the same call.
        kit.calls.clear();
        kit.failAtStep = (int)step;
        SubstanceArchive* package = MakePackage({7});
        std::vector<ProceduralMaterial*> materials = build(package);
        LogCapture log;
        ProceduralMaterial::PackSubstances(materials);
        // Turned off before anything is destroyed, so that the clean-up calls run normally.
        kit.failAtStep = 0;
        int broken = 0;
        for (ProceduralMaterial* material : materials)
        {
            // Not equal means exactly one of the two: no material may end up both broken and
            // linked, or neither.
            EXPECT_NE(material->IsBroken(), material->IsLinked()) << "step " << step << " " << role;
            broken += material->IsBroken() ? 1 : 0;
        }
        EXPECT_GE(broken, 1) << "step " << step << " " << role;
        // This stops the test before at() can throw for a name without an entry; a new kit call
        // that can fail needs a line in the table.
        ASSERT_TRUE(messages.count(role)) << role;
        EXPECT_GE(log.Count(messages.at(role)), 1) << "step " << step << " " << role;
        EXPECT_FALSE(package->pushed);
        for (ProceduralMaterial* material : materials)
            Destroy(material);
        Destroy(package);
        EXPECT_EQ(kit.liveObjects, 0) << "step " << step << " " << role;
    }
}
