/*
 * Checks how the results are cut into slices and sized: every slice holds an entry for each
 * texture, the slice count follows the renderer count, and a shrunk copy carries the settings
 * over.
 */
#include <gtest/gtest.h>
#include "Runtime/Streaming/Textures/TextureStreamingResults.h"

namespace
{
const MemLabelId kResultsLabel{kMemTextureStreamingId};
} // namespace

namespace
{
TEST(TextureStreamingResults, RenderersAreSlicedAndNewEntriesStartFarAwayAtTheMaximumReduction)
{
    TextureStreamingResults* results = TextureStreamingResults::Create(kResultsLabel);
    // Set before Resize, because the entries Resize adds start at this level: the 2 read back
    // below as mip, desiredMip and budgetedMip.
    results->maxLevelReduction = 2;
    results->Resize(10, 1200);
    EXPECT_EQ(3, results->GetSliceCount()) << "1200 renderers at 512 a slice";
    for (int s = 0; s < 3; ++s)
    {
        ASSERT_EQ(10u, results->GetSlice(s).size());
        EXPECT_EQ(TextureStreamingResults::kFarAway, results->GetSlice(s)[9].squaredDistance);
        EXPECT_EQ(2, results->GetSlice(s)[9].mip);
    }
    EXPECT_EQ(2, results->GetFinal()[0].desiredMip);
    EXPECT_EQ(2, results->GetFinal()[0].budgetedMip);
    EXPECT_EQ(10u, results->GetSortedIndices().size());

    // The 1200 renderers are sliced anew without another Resize: 1200 / 1000 rounds up to 2.
    results->SetRenderersPerSlice(1000);
    EXPECT_EQ(2, results->GetSliceCount());
    results->Resize(4, 0);
    EXPECT_EQ(1, results->GetSliceCount()) << "always one slice";
    EXPECT_EQ(4u, results->GetFinal().size());
    EXPECT_TRUE(results->NeedsShrink());
    results->ResizeLoadOrder(8);
    TextureStreamingResults* shrunk = TextureStreamingResults::ShrinkCopy(results);
    EXPECT_EQ(4u, shrunk->GetFinal().size());
    EXPECT_EQ(8u, shrunk->GetLoadOrder().size());
    EXPECT_EQ(2, shrunk->maxLevelReduction);
    EXPECT_EQ(1000, shrunk->GetRenderersPerSlice());
    // The shrunk copy is an object of its own, so both are released.
    TextureStreamingResults::Release(results);
    TextureStreamingResults::Release(shrunk);
}
} // namespace
