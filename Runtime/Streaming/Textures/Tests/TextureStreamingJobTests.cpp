// The streaming job over stores built by hand: the level each camera asks of each linked
// texture, the limits every level is held in, the budget passes and the load order.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Streaming/Textures/TextureStreamingData.h"
#include "Runtime/Streaming/Textures/TextureStreamingJob.h"
#include "Runtime/Streaming/Textures/TextureStreamingResults.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
const MemLabelId kStreamingJobTestLabel{kMemTextureId};

// A store of textures 256 x 256 RGBA32, each linked to a renderer of its own at a distance the
// test gives along +z, and the results sized to it.
class StreamingJobFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Data = TextureStreamingData::Create(kStreamingJobTestLabel);
        m_Results = TextureStreamingResults::Create(kStreamingJobTestLabel);
    }
    void TearDown() override
    {
        if (m_Input.data != nullptr)
            TextureStreamingData::Release(m_Input.data);
        TextureStreamingData::Release(m_Data);
        TextureStreamingResults::Release(m_Results);
    }

    int AddTexture(int priority, float distance, bool linked = true, uint8_t requested = 255, uint8_t loaded = 0)
    {
        const int t = m_Data->AddTexture(256, 256, kTexFormatRGBA32, requested, priority, loaded);
        if (!linked)
            return t;
        const int r = m_Data->AddRenderer();
        StreamingRendererRecord& renderer = m_Data->GetRenderers()[size_t(r)];
        renderer.boundsCenter = Vector3f(0.0f, 0.0f, distance);
        renderer.boundsExtents = Vector3f(0.5f, 0.5f, 0.5f);
        renderer.scaleMetric = 1.0f;
        StreamingTextureLink* link = m_Data->AllocateLinks(renderer, 1);
        link->textureIndex = t;
        link->mipMetric = 1.0f;
        m_Data->GetTextures()[size_t(t)].loadedMip |= 0x80;
        m_Data->GetInUseFlags()[size_t(t)] = 1;
        return t;
    }
    void AddCamera(float fieldOfView = 60.0f, int height = 1080)
    {
        m_Input.cameras.push_back(StreamingCameraRecord{Vector3f(0.0f, 0.0f, 0.0f), fieldOfView, height, 0.0f, 1.0f});
    }
    void Run(uint64_t budget, int maxReduction = 6, int masterLimit = 0, int loadOrder = 8)
    {
        m_Results->maxLevelReduction = uint8_t(maxReduction);
        m_Results->masterTextureLimit = uint8_t(masterLimit);
        m_Results->Resize(int(m_Data->GetTextures().size()), int(m_Data->GetRenderers().size()));
        m_Results->SetRenderersPerSlice(512);
        m_Results->ResizeLoadOrder(loadOrder);
        m_Input.sliceIndex = 0;
        m_Input.budget = budget;
        m_Input.maxLevelReduction = maxReduction;
        m_Input.masterTextureLimit = masterLimit;
        TextureStreamingData::Retain(m_Data);
        m_Input.data = m_Data;
        m_Input.results = m_Results;
        TextureStreamingJob(&m_Input);
    }
    const StreamingResultEntry& Final(int t) { return m_Results->GetFinal()[size_t(t)]; }
    int64_t Size(int t, int level) const { return m_Data->GetTextures()[size_t(t)].sizes[level]; }

    TextureStreamingData* m_Data = nullptr;
    TextureStreamingResults* m_Results = nullptr;
    TextureStreamingJobInput m_Input;
};

TEST_F(StreamingJobFixture, UnlinkedTexturesKeepFullQualityAndUnseenOnesDropToTheMaximumReduction)
{
    const int unlinked = AddTexture(0, 0.0f, false);
    const int unseen = AddTexture(0, 10.0f);
    Run(UINT64_MAX, 5, 1);
    EXPECT_EQ(1, Final(unlinked).desiredMip) << "the master texture limit";
    EXPECT_EQ(5, Final(unseen).desiredMip) << "no camera: the maximum reduction";
}

TEST_F(StreamingJobFixture, TheLevelFollowsTheDistanceAndACameraInsideTheBoundsAsksForLevel0)
{
    const int inside = AddTexture(0, 0.0f);
    const int near = AddTexture(0, 2.0f);
    const int far = AddTexture(0, 400.0f);
    AddCamera();
    Run(UINT64_MAX, 6, 1);
    EXPECT_EQ(1, Final(inside).desiredMip) << "level 0, held at the master texture limit";
    EXPECT_LE(Final(near).desiredMip, Final(far).desiredMip);
    EXPECT_EQ(6, Final(far).desiredMip);
    EXPECT_EQ(0.0f, Final(inside).squaredDistance);
}

TEST_F(StreamingJobFixture, ARequestedMipOverridesTheDistanceAndSortsLastOfItsPriority)
{
    const int requested = AddTexture(0, 1.0f, true, 3);
    const int plain = AddTexture(0, 300.0f);
    AddCamera();
    Run(UINT64_MAX);
    EXPECT_EQ(3, Final(requested).desiredMip);
    const dynamic_array<int32_t>& sorted = m_Results->GetSortedIndices();
    ASSERT_EQ(2u, sorted.size());
    EXPECT_EQ(plain, sorted[0]);
    EXPECT_EQ(requested, sorted[1]);
}

TEST_F(StreamingJobFixture, UnderBudgetPressurePriority10LosesNoLevel)
{
    const int important = AddTexture(10, 1.0f);
    const int lesser = AddTexture(0, 1.0f);
    const int other = AddTexture(0, 1.0f);
    AddCamera();
    // Room for the important texture whole and the two others from level 1.
    const uint64_t budget = uint64_t(Size(important, 0) + Size(lesser, 1) + Size(other, 1));
    Run(budget);
    EXPECT_EQ(0, Final(important).desiredMip);
    EXPECT_EQ(0, Final(important).budgetedMip) << "the higher priority kept every level";
    EXPECT_EQ(1, Final(lesser).budgetedMip);
    EXPECT_EQ(1, Final(other).budgetedMip);
    EXPECT_LE(m_Input.statTarget, budget);
    EXPECT_EQ(uint64_t(3 * Size(important, 0)), m_Input.statDesired);
}

TEST_F(StreamingJobFixture, TheReductionNeverPassesTheMaximumReductionNorLevel8)
{
    const int a = AddTexture(0, 1.0f);
    const int b = AddTexture(5, 1.0f);
    AddCamera();
    Run(1, 4);
    EXPECT_EQ(4, Final(a).budgetedMip);
    EXPECT_EQ(4, Final(b).budgetedMip) << "higher priorities give levels once the lower ones have none left";
}

// Mend: a camera of no height or no field of view, or a texture without texels, makes the level
// infinite or not a number; it is held inside the limits before it becomes a whole level.
TEST(StreamingJobLevel, LevelsThatAreNotFiniteAreClampedLikeTheOthers)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float d2, texels, metric, factor, bias;
        int expected;
    } cases[] = {
        {100.0f, 65536.0f, 1.0f, 0.0f, 0.0f, 6}, // no height: infinitely far
        {100.0f, 0.0f, 1.0f, 1e6f, 0.0f, 1},     // no texels: minus infinity
        {100.0f, 65536.0f, 1.0f, inf, 0.0f, 1},  // no field of view
        {100.0f, 65536.0f, 1.0f, 1e6f, nan, 6},  // not a number
        {100.0f, 65536.0f, 1.0f, 1e6f, -inf, 1}, // a bias of minus infinity
        {0.0f, 65536.0f, 1.0f, 1e6f, 0.0f, 1},   // inside the bounds
        {1e8f, 65536.0f, 1.0f, 1.0f, 0.0f, 6},   // far
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ComputeStreamingMipLevel(c.d2, c.texels, c.metric, c.factor, c.bias, 6, 1))
            << c.d2 << " " << c.texels << " " << c.factor << " " << c.bias;
    StreamingCameraRecord flat = {Vector3f(0, 0, 0), 0.0f, 1080, 0.0f, 1.0f};
    EXPECT_TRUE(std::isinf(ComputeStreamingCameraFactor(flat)));
}

TEST_F(StreamingJobFixture, TheLoadOrderTakesImprovementsMostImportantFirstWithinTheMemory)
{
    // Loaded at level 4, wanted whole: improvements; the budget covers only the nearer one.
    const int nearer = AddTexture(0, 1.0f, true, 255, 4);
    const int farther = AddTexture(0, 1.5f, true, 255, 4);
    AddCamera();
    const uint64_t current = uint64_t(Size(nearer, 4) + Size(farther, 4));
    const uint64_t budget = current + uint64_t(Size(nearer, 0) - Size(nearer, 4)) + 16;
    Run(budget);
    ASSERT_GE(m_Input.loadOrderCount, 1);
    EXPECT_EQ(nearer, m_Results->GetLoadOrder()[0]);
    EXPECT_EQ(current, m_Input.statCurrent);
}
} // namespace
