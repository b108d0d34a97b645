/*
 * Drives the XR statistics store through its plug-in table: sources, definitions, values tied to a
 * frame, resets, the bounded queue and teardown. A value set through the table waits in a queue
 * until Drain, which applies those of the store's current frame, keeps later ones and drops
 * earlier ones. AdvanceStatFrame moves the writer's frame and Drain the store's, so a test makes a
 * value early or late by calling one without the other.
 */
#include <gtest/gtest.h>
#include <string>
#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Each test starts from no store and a main-thread frame of 0, through the table as a plug-in
// would call it.
class XRStatsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (XRStats::GetIfCreated() != nullptr)
            XRStats::Teardown();
        stats = static_cast<XRStatsInterface*>(
            GetPluginInterfaceRegistry()->FindInterfaceByHalves(kXRStatsInterfaceGUIDHigh, kXRStatsInterfaceGUIDLow));
        ASSERT_NE(stats, nullptr) << "filed at start-up";
        EXPECT_EQ(stats->AddStatSource(&source), 0u);
    }
    void TearDown() override
    {
        if (XRStats::GetIfCreated() != nullptr)
            XRStats::Teardown();
    }
    // One frame of the store: the drain, then the main thread moves on.
    void Frame()
    {
        // With writer and store both at frame 0, the drain applies the values of frame 0 and moves
        // the store to 1, then the advance moves the writer to 1. The two stay level as long as
        // tests use this pair.
        XRStats::Get().Drain();
        stats->AdvanceStatFrame();
    }
    // Reads what drains have applied; a value still queued does not show here.
    float Value(uint32_t id) { return XRStats::Get().GetValues().Get(id); }

    XRStatsInterface* stats = nullptr;
    // Only the addresses of these two matter, as source handles. SetUp adds the first; the second
    // stays unknown to the store until a test adds it.
    int source = 0;
    int other = 0;
};

TEST_F(XRStatsTest, DefinitionsCheckNameAndSource)
{
    LogCapture capture;
    // 127 characters is the longest name accepted and 128 the shortest refused.
    const std::string longest(127, 'n');
    EXPECT_EQ(stats->RegisterStatDefinition(&source, longest.c_str(), 0), 0u);
    EXPECT_EQ(stats->RegisterStatDefinition(&source, std::string(128, 'n').c_str(), 0), kXRInvalidStatId);
    EXPECT_TRUE(capture.Contains("XRStats::RegisterStatDefinition Failed. The name was invalid."));
    capture.Clear();
    EXPECT_EQ(stats->RegisterStatDefinition(&other, nullptr, 0), kXRInvalidStatId);
    EXPECT_TRUE(capture.Contains("The name was invalid.")) << "the name is checked before the handle";
    capture.Clear();
    EXPECT_EQ(stats->RegisterStatDefinition(&other, "Fps", 0), kXRInvalidStatId);
    EXPECT_TRUE(capture.Contains("XRStats::RegisterStatDefinition failed. Subsystem handle was invalid"));

    // The 127-letter name took id 0 and the refused calls used up none, so this one is 1.
    // Repeating it uses up no id either, which leaves 2 for the other source.
    EXPECT_EQ(stats->RegisterStatDefinition(&source, "Fps", 0), 1u);
    EXPECT_EQ(stats->RegisterStatDefinition(&source, "Fps", 0), 1u) << "the same name under one source";
    stats->AddStatSource(&other);
    EXPECT_EQ(stats->RegisterStatDefinition(&other, "Fps", 0), 2u) << "a new id under another source";
}

TEST_F(XRStatsTest, SetRefusesIdsNotIssued)
{
    // Id 0 is the first one to be issued, yet it is refused while no definition exists. Return
    // code 2 marks an id the store has not issued.
    EXPECT_EQ(stats->SetStatFloat(0, 1.0f), 2u) << "before any definition";
    for (int i = 0; i < 4; ++i)
        stats->RegisterStatDefinition(&source, ("S" + std::to_string(i)).c_str(), 0);
    // The four definitions hold ids 0 to 3, so 5 is out of range and 3 is the last good one.
    EXPECT_EQ(stats->SetStatFloat(5, 1.0f), 2u);
    EXPECT_EQ(stats->SetStatFloat(kXRInvalidStatId, 1.0f), 2u);
    EXPECT_EQ(stats->SetStatFloat(3, 1.0f), 0u);
}

TEST_F(XRStatsTest, ValuesApplyToTheFrameTheyWereSetIn)
{
    const uint32_t id = stats->RegisterStatDefinition(&source, "Gpu", 0);
    EXPECT_EQ(stats->SetStatFloat(id, 4.0f), 0u);
    Frame();
    EXPECT_EQ(Value(id), 4.0f);

    // Set one frame ahead: kept by the drain, applied by the next one.
    stats->AdvanceStatFrame();
    // Both sides stood at frame 1 and the extra advance put the writer at 2, so 9 belongs to frame
    // 2. The next drain handles frame 1 and keeps it; the one after handles frame 2 and applies
    // it.
    stats->SetStatFloat(id, 9.0f);
    XRStats::Get().Drain();
    EXPECT_EQ(Value(id), 4.0f);
    XRStats::Get().Drain();
    EXPECT_EQ(Value(id), 9.0f);

    // Set for a frame already drained: dropped.
    XRStats::Get().Drain();
    // The drains have taken the store to frame 4 while the writer is still at 2, so this value
    // comes two frames late and is neither applied nor kept.
    stats->SetStatFloat(id, 1.0f);
    XRStats::Get().Drain();
    EXPECT_EQ(Value(id), 9.0f);
    EXPECT_EQ(XRStats::Get().GetDeferredCount(), 0u);
}

TEST_F(XRStatsTest, ClearedStatsReadZeroInFramesNobodySetThem)
{
    const uint32_t kept = stats->RegisterStatDefinition(&source, "Kept", 0);
    const uint32_t cleared = stats->RegisterStatDefinition(&source, "Cleared", kXRStatFlagClearOnUpdate);
    stats->SetStatFloat(kept, 2.0f);
    stats->SetStatFloat(cleared, 3.0f);
    Frame();
    EXPECT_EQ(Value(cleared), 3.0f);
    // No value is set in this frame: the flagged stat falls from 3 to 0, the unflagged one holds
    // its 2.
    Frame();
    EXPECT_EQ(Value(cleared), 0.0f);
    EXPECT_EQ(Value(kept), 2.0f);
    stats->SetStatFloat(cleared, 5.0f);
    Frame();
    EXPECT_EQ(Value(cleared), 5.0f) << "a value set for the frame wins over its reset";
}

TEST_F(XRStatsTest, TheQueueHolds2047ValuesBetweenDrains)
{
    const uint32_t id = stats->RegisterStatDefinition(&source, "Many", 0);
    for (int i = 0; i < 2047; ++i)
        ASSERT_EQ(stats->SetStatFloat(id, static_cast<float>(i)), 0u) << i;
    LogCapture capture;
    // The values 0 to 2046 fill the queue. This call returns 1 and its value is lost, so the drain
    // ends on 2046.
    EXPECT_EQ(stats->SetStatFloat(id, 1.0f), 1u);
    EXPECT_TRUE(capture.Contains("XRStats::SetStatFloat failed. Stats queue full! Stats for this frame will be lost."));
    Frame();
    EXPECT_EQ(Value(id), 2046.0f) << "the last value queued wins";
}

// A drain that keeps a full queue's worth of next-frame values, and resets besides, loses none of
// them and applies each once, while the writers get the whole ring again at once.
TEST_F(XRStatsTest, DeferredRecordsSurviveAFullQueueWithoutLossOrDuplication)
{
    const uint32_t cleared = stats->RegisterStatDefinition(&source, "Cleared", kXRStatFlagClearOnUpdate);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 30; ++i)
        ids.push_back(stats->RegisterStatDefinition(&source, ("V" + std::to_string(i)).c_str(), 0));
    stats->AdvanceStatFrame(); // the writer runs one frame ahead of the store
    for (int i = 0; i < 2047; ++i)
        ASSERT_EQ(stats->SetStatFloat(ids[i % ids.size()], static_cast<float>(i)), 0u);
    // The store is at frame 0 and every queued value belongs to frame 1, so this drain applies
    // none of them. It moves them out of the ring and adds the flagged stat's reset for the next
    // frame.
    XRStats::Get().Drain();
    EXPECT_EQ(XRStats::Get().GetDeferredCount(), 2048u) << "2047 waiting values and one reset";
    for (uint32_t id : ids)
        EXPECT_EQ(Value(id), 0.0f);
    // The ring is free for the next frame's writers.
    for (int i = 0; i < 2047; ++i)
        ASSERT_EQ(stats->SetStatFloat(cleared, 7.0f), 0u);
    // This drain handles frame 1: the kept values, the reset and the new sevens meet here, and 7
    // wins over the reset.
    XRStats::Get().Drain();
    EXPECT_EQ(XRStats::Get().GetDeferredCount(), 1u) << "only the next reset";
    for (size_t k = 0; k < ids.size(); ++k)
    {
        // The last value written to each id, once.
        int last = -1;
        // Finds the highest i that was written to this id. With 30 ids, 2046 % 30 is 6, so index 6
        // ends on 2046 and index 7 on 2017.
        for (int i = 0; i < 2047; ++i)
            if (i % static_cast<int>(ids.size()) == static_cast<int>(k))
                last = i;
        EXPECT_EQ(Value(ids[k]), static_cast<float>(last)) << k;
    }
    EXPECT_EQ(Value(cleared), 7.0f);
}

TEST_F(XRStatsTest, RemovingTheLastSourceResetsIds)
{
    stats->RegisterStatDefinition(&source, "A", 0);
    stats->RegisterStatDefinition(&source, "B", 0);
    EXPECT_EQ(stats->RemoveStatSource(&other), 2u);
    EXPECT_EQ(stats->RemoveStatSource(&source), 0u);
    EXPECT_EQ(XRStats::GetIfCreated(), nullptr) << "torn down";
    // Id 0 belonged to "A" until the teardown; without a store it is refused like an id never
    // issued.
    EXPECT_EQ(stats->SetStatFloat(0, 1.0f), 2u);
    stats->AddStatSource(&source);
    // Numbering starts over with the new store, so "C" gets the id "A" had. An id kept from before
    // a teardown must not be used again.
    EXPECT_EQ(stats->RegisterStatDefinition(&source, "C", 0), 0u);
}
} // namespace
