/*
 * Follows a material through the processor, from a changed input to a texture on the device.
 * Changes to a linked material gather in a pending set, a request moves that set to the requested
 * list, and finished images come back as results that Integrate uploads. The tests take the
 * worker's part themselves: they push results, set the current work item and take queued
 * materials, on a second thread where waiting is the subject. IsIdle and IsGenerationDone sum up
 * whether anything is left in these lists.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/tests/WaitUntil.h"
#include "procedural/tests/ProceduralTestSupport.h"

namespace
{
class SubstanceProcessorTest : public ProceduralFixture
{
protected:
    // A material linked through the kit, with a float input "size" of graph identifier 7.
    ProceduralMaterial* MakeLinkedMaterial()
    {
        ProceduralMaterial* material = MakeMaterial(MakePackage({7}), {1}, {MakeInput("size", 7)});
        ProceduralMaterial::PackSubstances({material});
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(material->IsLinked());
        return material;
    }
};
}

TEST_F(SubstanceProcessorTest, IntegrateWithNothingQueuedChangesNothing)
{
    processor.Integrate(false);
    // With no result to integrate there is no reason to wake either, so the count stays at 0.
    EXPECT_EQ(processor.GetWakeCount(), 0);
    EXPECT_TRUE(processor.IsIdle());
    EXPECT_TRUE(TestDevice().uploads.empty());
}

TEST_F(SubstanceProcessorTest, IntegrateUploadsAtMostFortyResults)
{
    std::vector<ProceduralTexture*> outputs;
    for (int i = 0; i < 50; ++i)
    {
        outputs.push_back(MakeOutput(100 + i));
        // The processor takes over the result when it is pushed; the test must not delete it or
        // free its image.
        auto* result = new SubstanceProcessor::Result();
        result->images[outputs.back()] = MakeImage(4, 4, 0xFF00FF00u);
        processor.PushResult(result);
    }
    // Making the 50 outputs uploaded 50 placeholders, which must not be counted among the results.
    TestDevice().ClearRecords();
    processor.Integrate(false);
    EXPECT_EQ(processor.GetWakeCount(), 1);
    // 50 results less the 40 of one call leave 10. They are taken in the order they were pushed,
    // so index 39 is the last one uploaded and index 40 still shows its placeholder.
    EXPECT_EQ(processor.GetResultCount(), 10u);
    EXPECT_EQ(TestDevice().uploads.size(), 40u);
    EXPECT_EQ(outputs[39]->GetState(), ProceduralTexture::kStateGenerated);
    EXPECT_EQ(outputs[40]->GetState(), ProceduralTexture::kStatePlaceholder);
    processor.Integrate(false);
    EXPECT_EQ(processor.GetResultCount(), 0u);
    EXPECT_EQ(outputs[49]->GetState(), ProceduralTexture::kStateGenerated);
}

TEST_F(SubstanceProcessorTest, InputsOfUnlinkedMaterialsApplyAtOnceAndOfLinkedOnesWaitInOneSet)
{
    ProceduralMaterial* unlinked = MakeMaterial(MakePackage({7}), {1}, {MakeInput("size", 7)});
    const float half[4] = {0.5f, 0, 0, 0};
    unlinked->SetInputVector("size", half);
    EXPECT_FLOAT_EQ(unlinked->FindInput("size")->value.scalar[0], 0.5f);
    EXPECT_EQ(processor.GetPendingCount(), 0u);

    ProceduralMaterial* linked = MakeLinkedMaterial();
    const float first[4] = {1, 0, 0, 0}, second[4] = {2, 0, 0, 0};
    linked->SetInputVector("size", first);
    linked->SetInputVector("size", second);
    // The second change overwrites the first in the same set. The material itself keeps 0 until
    // the set is applied, so reading the input back does not give the pending value.
    ASSERT_EQ(processor.GetPendingCount(), 1u);
    const SubstanceProcessor::InputSet* set = processor.FindPendingSet(*linked);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->values.size(), 1u);
    EXPECT_FLOAT_EQ(set->values.at("size").scalar[0], 2.0f);
    EXPECT_FLOAT_EQ(linked->FindInput("size")->value.scalar[0], 0.0f);

    // A request moves the pending set to the requested list; a later change joins it there.
    processor.QueueForGeneration(*linked);
    EXPECT_EQ(processor.GetPendingCount(), 0u);
    ASSERT_EQ(processor.GetRequestedCount(), 1u);
    const float third[4] = {3, 0, 0, 0};
    linked->SetInputVector("size", third);
    EXPECT_FLOAT_EQ(processor.FindRequestedSet(*linked)->values.at("size").scalar[0], 3.0f);
    EXPECT_FALSE(processor.IsGenerationDone());
    // Both checks matter, as a set still on the requested list would keep IsGenerationDone false.
    processor.Integrate(true);
    EXPECT_EQ(processor.GetRequestedCount(), 0u);
    EXPECT_TRUE(processor.IsGenerationDone());
}

TEST_F(SubstanceProcessorTest, PendingSetsNobodyRequestedAreDroppedByIntegrate)
{
    ProceduralMaterial* linked = MakeLinkedMaterial();
    const float v[4] = {1, 0, 0, 0};
    linked->SetInputVector("size", v);
    // A pending set lasts only until the next Integrate, so a change meant to be generated has to
    // be followed by QueueForGeneration before then.
    processor.Integrate(false);
    EXPECT_EQ(processor.GetPendingCount(), 0u);
}

TEST_F(SubstanceProcessorTest, UnlinkedMaterialsQueueOnceWithTheirPendingValues)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({7}), {1}, {MakeInput("size", 7)});
    processor.QueueForGeneration(*material);
    // The second request finds the material already in the queue and adds nothing.
    processor.QueueForGeneration(*material);
    EXPECT_EQ(processor.GetQueuedCount(), 1u);
    EXPECT_EQ(processor.TakeQueuedMaterial(), material);
}

TEST_F(SubstanceProcessorTest, BrokenMaterialsIgnoreInputsAndRequests)
{
    ProceduralMaterial* material = MakeLinkedMaterial();
    // The material is linked as well as broken here, which shows that the broken flag wins.
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagBroken);
    const float v[4] = {1, 0, 0, 0};
    material->SetInputVector("size", v);
    processor.QueueForGeneration(*material);
    processor.ApplyPendingAndQueue(*material);
    EXPECT_TRUE(processor.IsIdle());
}

TEST_F(SubstanceProcessorTest, CancelWaitsForTheWorkerToLeaveTheMaterial)
{
    ProceduralMaterial* material = MakeLinkedMaterial();
    // The material is now in three places, as a request, in a finished result and as the current
    // work item, and Cancel has to clear them all.
    processor.QueueForGeneration(*material);
    auto* result = new SubstanceProcessor::Result();
    result->material = material;
    result->images[MakeOutput(9)] = MakeImage(2, 2, 0);
    processor.PushResult(result);
    processor.SetCurrentWorkItem(material);
    std::atomic<bool> left{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Set before the work item is cleared. The other way round, Cancel could return in between
        // and the test would find it still false.
        left = true;
        processor.SetCurrentWorkItem(nullptr);
    });
    processor.Cancel(*material);
    EXPECT_TRUE(left.load());
    worker.join();
    EXPECT_TRUE(processor.IsIdle());
}

TEST_F(SubstanceProcessorTest, DestroyingAMaterialRemovesItsSetsAndAnimation)
{
    ProceduralMaterial* material = MakeLinkedMaterial();
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagAnimated);
    processor.AddAnimated(*material);
    // Adding a material twice keeps one entry, so a single removal is enough when it is destroyed.
    processor.AddAnimated(*material);
    EXPECT_EQ(processor.GetAnimatedCount(), 1u);
    const float v[4] = {1, 0, 0, 0};
    material->SetInputVector("size", v);
    Destroy(material);
    EXPECT_EQ(processor.GetAnimatedCount(), 0u);
    EXPECT_TRUE(processor.IsIdle());
}

TEST_F(SubstanceProcessorTest, PriorityPicksTheThreadLevel)
{
    // Priorities 2 and 3 give level 2. The others, 4 included, give level 0.
    const std::pair<unsigned, int> cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 0}};
    for (const auto& c : cases)
    {
        processor.SetPriority(c.first);
        EXPECT_EQ(processor.GetThreadPriorityLevel(), c.second) << c.first;
    }
}

TEST_F(SubstanceProcessorTest, WaitForGenerationReturnsOnceQueuedWorkIsDone)
{
    class Progress : public SubstanceWaitProgress
    {
    public:
        void AddToTotal(int steps) override { total += steps; }
        void StepsDone(int steps) override { done += steps; }
        // Atomic because the second thread polls it while the wait adds to it; done is read only
        // after the join.
        std::atomic<int> total{0};
        int done = 0;
    } progress;
    ProceduralMaterial* material = MakeMaterial(MakePackage({7}), {1}, {MakeInput("size", 7)});
    processor.QueueForGeneration(*material);
    // The worker takes the material only once the wait has begun and counted it, so the wait is
    // known to block on it; the 60 s give-up is a hang guard for a wait that never counts.
    std::atomic<bool> taking{false};
    std::thread worker([&] {
        WaitUntil([&] { return progress.total.load() != 0; });
        // Set before the material is taken, so a wait that ends because the queue became empty is
        // certain to find it true.
        taking = true;
        processor.TakeQueuedMaterial();
    });
    processor.WaitForGeneration(&progress);
    EXPECT_TRUE(taking.load()) << "the wait returned while the material was still queued";
    worker.join();
    EXPECT_EQ(progress.total.load(), 1);
    // The wait may end with or without reporting its last step, so both 0 and 1 are accepted.
    EXPECT_LE(progress.done, 1);
    EXPECT_TRUE(processor.IsGenerationDone());
}
