// Shader variant collections: the variants they list and their warm-up on the graphics device
// (once unless forced, inside a device frame, stopping on a device that cannot render).
#include <gtest/gtest.h>
#include <cstdint>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The null device, counting its frame brackets, whose validity a test sets.
class BracketCountingDevice : public NullGfxDevice
{
public:
    bool IsValidState() const override { return valid; }
    void BeginFrame() override
    {
        // The call is passed on after counting, because the base class keeps the inside-frame
        // state and the frame count that the tests also read.
        ++begins;
        NullGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        ++ends;
        NullGfxDevice::EndFrame();
    }

    // Set to false before a warm-up to play a device that cannot render; frame calls are still
    // counted then.
    bool valid = true;
    int begins = 0;
    int ends = 0;
};

// Runs each test on an engine without graphics, with m_Device installed as the graphics device so
// that a warm-up shows in its counters. The device is a member and each test gets a new fixture,
// so the counters start at 0.
class ShaderVariantCollectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The build does not register collections; the tests' own classes, this one among them,
        // are registered under "Tests".
        // This fixture brings the engine up itself: the tests' shared object model goes first.
        StopObjectModelForTests();
        EngineInitializationOptions options;
        options.linkedClassModule = "Tests";
        ASSERT_TRUE(InitializeEngineNoGraphics(options));
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The device belongs to the fixture, so the global pointer is taken off it before the
        // engine shuts down and the member is destroyed.
        SetGfxDevice(nullptr);
        CleanupEngine();
    }

    // The variants differ by pass type, from 0 to variants - 1, so a number above 15 would run
    // into the refused pass types. They share one shader, given by instance ID 7 alone; no shader
    // is made for it here.
    ShaderVariantCollection* MakeCollection(int variants)
    {
        ShaderVariantCollection* collection = CreateObjectFromCode<ShaderVariantCollection>();
        for (int i = 0; i < variants; ++i)
            EXPECT_TRUE(collection->AddVariant(PPtr<Shader>::FromInstanceID(7), {}, i));
        return collection;
    }

    BracketCountingDevice m_Device;
};
} // namespace

TEST_F(ShaderVariantCollectionTest, VariantsAreListedPerShaderAndPassTypesAreChecked)
{
    ShaderVariantCollection* collection = MakeCollection(0);
    std::bitset<ShaderVariantCollection::kKeywordCount> keywords;
    keywords.set(25);
    // A set cut down to 64 or 256 bits would lose this one, which the test of bit 319 below would
    // show.
    keywords.set(319);
    EXPECT_TRUE(collection->AddVariant(PPtr<Shader>::FromInstanceID(9), keywords, 14));
    EXPECT_TRUE(collection->AddVariant(PPtr<Shader>::FromInstanceID(4), {}, 0));
    EXPECT_TRUE(collection->AddVariant(PPtr<Shader>::FromInstanceID(9), {}, 4));
    LogCapture capture;
    // The neighbours of the valid range, whose ends 0 and 14 were both accepted above.
    for (int passType : {-1, 15})
        EXPECT_FALSE(collection->AddVariant(PPtr<Shader>::FromInstanceID(4), {}, passType)) << passType;
    EXPECT_TRUE(capture.Contains("pass type 15 is not a pass type")) << capture.Text();

    const ShaderVariantCollection::VariantMap& variants = collection->GetVariants();
    ASSERT_EQ(2u, variants.size());
    // Shader 9 was added first, yet 4 comes first: the map is ordered by instance ID and not by
    // insertion.
    EXPECT_EQ(4, variants.begin()->first.GetInstanceID()) << "in shader order";
    EXPECT_EQ(1u, variants.begin()->second.size());
    const std::vector<ShaderVariantCollection::ShaderVariant>& nine = variants.rbegin()->second;
    ASSERT_EQ(2u, nine.size());
    // Within one shader the variants stay in the order in which they were added, 14 before 4.
    EXPECT_EQ(14, nine[0].passType);
    EXPECT_TRUE(nine[0].keywords.test(319));
    EXPECT_EQ(2u, nine[0].keywords.count());
    EXPECT_EQ(4, nine[1].passType);
}

TEST_F(ShaderVariantCollectionTest, WarmsUpOnceInItsOwnFrameUnlessForced)
{
    ShaderVariantCollection* collection = MakeCollection(2);
    EXPECT_FALSE(collection->IsWarmedUp());
    collection->WarmUp(false);
    EXPECT_TRUE(collection->IsWarmedUp());
    // Two variants share one frame, so the count does not grow with the collection.
    EXPECT_EQ(1, m_Device.begins);
    EXPECT_EQ(1, m_Device.ends);
    EXPECT_FALSE(m_Device.IsInsideFrame());
    EXPECT_EQ(1u, m_Device.GetFrameCount());

    collection->WarmUp(false);
    EXPECT_EQ(1, m_Device.begins) << "warm already: nothing to do";
    collection->WarmUp(true);
    EXPECT_EQ(2, m_Device.begins) << "forced: again";
    EXPECT_EQ(2, m_Device.ends);
}

TEST_F(ShaderVariantCollectionTest, AFrameAlreadyOpenIsUsedAndLeftOpen)
{
    ShaderVariantCollection* collection = MakeCollection(1);
    m_Device.BeginFrame();
    collection->WarmUp(false);
    EXPECT_TRUE(collection->IsWarmedUp());
    // This 1 is the test's own BeginFrame, so the warm-up began no frame, and it left the open one
    // for its owner to end.
    EXPECT_EQ(1, m_Device.begins);
    EXPECT_EQ(0, m_Device.ends);
    EXPECT_TRUE(m_Device.IsInsideFrame());
}

TEST_F(ShaderVariantCollectionTest, ADeviceThatCannotRenderStopsTheWarmUp)
{
    m_Device.valid = false;
    ShaderVariantCollection* ownFrame = MakeCollection(1);
    ownFrame->WarmUp(false);
    EXPECT_TRUE(ownFrame->IsWarmedUp()) << "not tried again";
    EXPECT_EQ(1, m_Device.begins);
    EXPECT_EQ(1, m_Device.ends) << "the frame it began is ended";
    EXPECT_FALSE(m_Device.IsInsideFrame());

    // A frame someone else opened stays open.
    ShaderVariantCollection* theirFrame = MakeCollection(1);
    // Sets the state without going through BeginFrame, so the counters do not move and ends is
    // still 1 from the first half.
    m_Device.SetInsideFrame(true);
    theirFrame->WarmUp(false);
    EXPECT_EQ(1, m_Device.ends);
    EXPECT_TRUE(m_Device.IsInsideFrame());
}

TEST_F(ShaderVariantCollectionTest, NothingToPrepareOpensNoFrame)
{
    ShaderVariantCollection* empty = MakeCollection(0);
    empty->WarmUp(false);
    EXPECT_TRUE(empty->IsWarmedUp());
    EXPECT_EQ(0, m_Device.begins);

    // Without a device (a headless tool) a collection is marked warm and nothing is touched.
    SetGfxDevice(nullptr);
    ShaderVariantCollection* listed = MakeCollection(3);
    // Forcing makes no difference without a device: the call returns with the collection marked
    // warm.
    listed->WarmUp(true);
    EXPECT_TRUE(listed->IsWarmedUp());
    EXPECT_EQ(0, m_Device.begins);
}
