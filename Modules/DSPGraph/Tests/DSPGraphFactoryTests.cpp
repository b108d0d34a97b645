/*
 * Checks a factory's handles and its shutdown. A handle from CreateGraph leads to its graph
 * through GetGraph until DestroyGraph, and from then on resolves to null, even after a later graph
 * has been created. A factory that goes out of scope with a graph left logs a warning and destroys
 * that graph, while one emptied first stays silent about it.
 */
#include <gtest/gtest.h>
#include "Modules/DSPGraph/DSPGraph.h"
#include "Modules/DSPGraph/DSPGraphFactory.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
class DSPGraphFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
};
} // namespace

TEST_F(DSPGraphFactoryTest, GraphsAreNamedByHandlesThatGoStaleWhenDestroyed)
{
    DSPGraphFactory factory;
    const DSPHandle first = factory.CreateGraph(), second = factory.CreateGraph();
    DSPGraph* graph = factory.GetGraph(first);
    ASSERT_NE(nullptr, graph);
    EXPECT_NE(graph, factory.GetGraph(second));
    ASSERT_TRUE(factory.DestroyGraph(first));
    EXPECT_EQ(nullptr, factory.GetGraph(first));
    LogCapture capture;
    EXPECT_FALSE(factory.DestroyGraph(first));
    EXPECT_TRUE(capture.Contains("Invalid DSPGraph handle when trying to destroy it"));
    const DSPHandle third = factory.CreateGraph();
    EXPECT_NE(nullptr, factory.GetGraph(third)) << "the freed place is used again";
    EXPECT_EQ(nullptr, factory.GetGraph(first)) << "without reviving the old handle";
    EXPECT_EQ(2u, factory.GetGraphCount());
    factory.DestroyGraph(second);
    factory.DestroyGraph(third);
}

TEST_F(DSPGraphFactoryTest, AFactoryDestroyedWithGraphsLeftSaysSoAndDestroysThem)
{
    LogCapture capture;
    {
        DSPGraphFactory factory;
        DSPGraph* graph = factory.GetGraph(factory.CreateGraph());
        // The node gives the graph's own destruction something to log, which shows that the graph
        // was really destroyed and not just reported.
        graph->QueueCreateNode(0);
    }
    EXPECT_TRUE(capture.Contains(
        "One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown"));
    EXPECT_TRUE(capture.Contains("Destroyed 1 DSPNodes that were not cleaned up.")) << "the graph went with it";
    // The first block's text contains "still exists" and would fail the last check if it stayed in
    // the capture.
    capture.Clear();
    {
        DSPGraphFactory factory;
        factory.DestroyGraph(factory.CreateGraph());
    }
    EXPECT_FALSE(capture.Contains("still exists")) << capture.Text();
}
