/*
 * Drives the fake kit through a full link and checks its numbering, its log and its object count.
 * LinkOnce carries a status through the steps and skips the rest after a failure, but still
 * releases what was created. The first test checks a run without failures; the second repeats the
 * run with each step in turn made to fail.
 */
#include <gtest/gtest.h>

#include "platform/substance/RecordingSubstanceKit.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
    // Entries are (kind, (old, new)) and pile up across links, so a test that reads them clears
    // them first.
    std::vector<std::pair<unsigned, std::pair<uint32_t, uint32_t>>> g_Changes;
    void Record(void*, unsigned kind, uint32_t from, uint32_t to) { g_Changes.push_back({kind, {from, to}}); }

    // One whole link: context, callback, handle, graph, one output copy selected, link, engine
    // handle; every description read; everything released. The failing step's status, or 0.
    int LinkOnce(RecordingSubstanceKit& kit, std::vector<uint32_t>& described)
    {
        // A pointer still null at the end marks an object that was never created and needs no
        // release.
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* handle = nullptr;
        SubstanceEngineHandle* engine = nullptr;
        int status = kit.LinkerContextCreate(&context, 65537, 19);
        if (status == 0)
            status = kit.LinkerContextSetCallback(context, 4, &Record, nullptr);
        if (status == 0)
            status = kit.LinkerHandleCreate(&handle, context);
        const uint32_t graph[3] = {11, 12, 13};
        if (status == 0)
            status = kit.LinkerHandlePushAssemblyMemory(handle, graph, sizeof(graph));
        uint32_t output = 0;
        SubstanceChannelDescription channels[4];
        if (status == 0)
            status = kit.LinkerHandleCreateOutputCopy(handle, &output, 0, 0, 2, channels);
        // The selection is cleared before the copy is added, so the link reports that one output
        // alone.
        if (status == 0)
            status = kit.LinkerHandleSelectOutputs(handle, 2, 0);
        if (status == 0)
            status = kit.LinkerHandleSelectOutputs(handle, 1, output);
        const void* data = nullptr;
        size_t size = 0;
        if (status == 0)
            status = kit.LinkerHandleLink(handle, &data, &size);
        if (status == 0)
            status = kit.HandleInit(&engine, nullptr, data, size, nullptr);
        if (status == 0)
        {
            SubstanceInputDescription description;
            // A failing read ends the loop without touching status, because that is also how the
            // end of the inputs shows.
            for (unsigned i = 0; kit.HandleGetInputDescription(engine, i, &description) == 0; i++)
                described.push_back(description.identifier);
        }
        // Released in reverse order of creation: the linker handle points at the context, so the
        // context goes last.
        if (engine)
            kit.HandleRelease(engine);
        if (handle)
            kit.LinkerHandleRelease(handle);
        if (context)
            kit.LinkerContextRelease(context);
        return status;
    }
}

TEST(RecordingSubstanceKit, LinksReportsNewIdentifiersAndDescribesInputsUntilThePast)
{
    RecordingSubstanceKit kit;
    g_Changes.clear();
    std::vector<uint32_t> described;
    ASSERT_EQ(LinkOnce(kit, described), 0);
    EXPECT_EQ(kit.liveObjects, 0);
    // The selected output's copy (kind 0), then each input (kind 1), renumbered from 1000.
    ASSERT_EQ(g_Changes.size(), 4u);
    EXPECT_EQ(g_Changes[0].first, 0u);
    EXPECT_EQ(g_Changes[0].second.second, 1000u);
    EXPECT_EQ(g_Changes[1].first, 1u);
    EXPECT_EQ(g_Changes[1].second, std::make_pair(11u, 1001u));
    EXPECT_EQ(described, (std::vector<uint32_t>{1001, 1002, 1003}));
    EXPECT_EQ(kit.CountCalls("HandleGetInputDescription"), 4);  // the fourth read fails
}

TEST(RecordingSubstanceKit, FailsTheChosenStepAndReleasesWhatItGave)
{
    RecordingSubstanceKit counting;
    std::vector<uint32_t> described;
    LinkOnce(counting, described);
    // 16 calls with this graph: nine up to HandleInit, four reads for three inputs, and three
    // releases.
    const int steps = int(counting.calls.size());
    for (int step = 1; step <= steps; step++)
    {
        RecordingSubstanceKit kit;
        kit.failAtStep = step;
        std::vector<uint32_t> seen;
        int status = LinkOnce(kit, seen);
        // The failing call is logged as well, so entry step - 1 exists and names it.
        const std::string& role = kit.calls[size_t(step - 1)];
        // For these roles LinkOnce still returns 0: release results are ignored and a failed read
        // merely ends the loop.
        bool releaseOrRead = role.find("Release") != std::string::npos || role == "HandleGetInputDescription";
        if (!releaseOrRead)
        {
            EXPECT_NE(status, 0) << role;
        }
        // Holds for the excepted roles too, as a release that is told to fail still releases.
        EXPECT_EQ(kit.liveObjects, 0) << role;
    }
}
