// The Metal device's depth-stencil state cache over the recording Metal layer: one state per
// key, the descriptor each state was made with, growth past 16 keys with earlier states intact,
// a missing descriptor class remembered as a null state, and every reference given back.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLDeviceProfile.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/GfxDevice/GfxDeviceStateCache.h"
#include "Runtime/GfxDevice/metal/DepthStencilStateCacheMetal.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Every test starts with a new device under the default profile and its own set of interned depth
// and stencil states, so counts and pointers from one test cannot leak into another.
class DepthStencilStateCacheMetalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The profile is global, so it is reset before the device is created as well as in
        // TearDown; a test that hides a class must not affect the next one.
        MTLResetDeviceProfile();
        m_Device = MTLCreateSystemDefaultDevice();
        ASSERT_NE(nullptr, m_Device);
    }
    void TearDown() override
    {
        // Work deferred to the end of a frame, such as dropping tables that a growing cache
        // replaced, is run off here while the device is still alive. The growth test relies on the
        // same pair of triggers to see the old tables gone.
        EndOfFrameCallbacks::Trigger();
        EndOfFrameCallbacks::Trigger();
        m_Device->release();
        MTLResetDeviceProfile();
    }

    // Builds a key from pointers handed out by the state caches rather than from the settings
    // themselves. Equal settings give the same pointer, so building the key again later finds the
    // same entry. The projection-inversion byte keeps its default.
    DepthStencilKeyMetal Key(const GfxDepthState& depth, const GfxStencilState& stencil, bool hasStencil)
    {
        DepthStencilKeyMetal key;
        key.depthState = m_States.depth.Get(depth);
        key.stencilState = m_States.stencil.Get(stencil);
        key.hasDepth = 1;
        key.hasStencil = hasStencil ? 1 : 0;
        return key;
    }

    MTLDevice* m_Device = nullptr;
    // Keys point into these caches, so they have to outlive the keys and the state cache under
    // test. As a fixture member they do: the caches made in the tests are locals.
    GfxDeviceStateCaches m_States;
};
} // namespace

TEST_F(DepthStencilStateCacheMetalTest, OneStatePerKeyWithTheKeysSettings)
{
    NSAutoreleasePool pool;
    DepthStencilStateCacheMetal cache(m_Device);
    EXPECT_EQ(32u, cache.GetBucketCount()) << "the first table exists from the start";

    const DepthStencilKeyMetal key = Key(GfxDepthState(), GfxStencilState(), false);
    MTLDepthStencilState* state = cache.GetDepthStencilState(key);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(state, cache.GetDepthStencilState(key));
    EXPECT_EQ(1u, cache.GetCount());
    EXPECT_EQ("DepthState", state->label());
    const MTLDepthStencilValues& values = state->descriptor();
    EXPECT_EQ(MTLCompareFunctionGreaterEqual, values.depthCompareFunction) << "less-equal under reversed depth";
    EXPECT_TRUE(values.depthWriteEnabled);
    EXPECT_FALSE(values.hasFrontFaceStencil) << "the default stencil state on a format without stencil";
    EXPECT_FALSE(values.hasBackFaceStencil);

    // Only the stencil function is taken as is: 2 stays less. The depth function is mirrored, so
    // 5, greater, becomes less. Pass operation 3 is increment-clamp, and function 0 on face 1
    // leaves the back face without a descriptor.
    GfxStencilState stencil;
    stencil.enabled = 1;
    stencil.readMask = 0x3C;
    stencil.writeMask = 0x0F;
    stencil.func[0] = 2;
    stencil.pass[0] = 3;
    stencil.func[1] = 0;
    GfxDepthState greater;
    greater.depthFunc = 5;
    greater.depthWrite = 0;
    MTLDepthStencilState* stencilled = cache.GetDepthStencilState(Key(greater, stencil, true));
    ASSERT_NE(nullptr, stencilled);
    EXPECT_NE(state, stencilled);
    const MTLDepthStencilValues& sv = stencilled->descriptor();
    EXPECT_EQ(MTLCompareFunctionLess, sv.depthCompareFunction);
    EXPECT_FALSE(sv.depthWriteEnabled);
    ASSERT_TRUE(sv.hasFrontFaceStencil);
    EXPECT_FALSE(sv.hasBackFaceStencil);
    EXPECT_EQ(MTLCompareFunctionLess, sv.frontFaceStencil.stencilCompareFunction);
    EXPECT_EQ(MTLStencilOperationIncrementClamp, sv.frontFaceStencil.depthStencilPassOperation);
    EXPECT_EQ(0x3Cu, sv.frontFaceStencil.readMask);
    EXPECT_EQ(0x0Fu, sv.frontFaceStencil.writeMask);

    // Two keys apart only in the projection-inversion byte: two states, identical settings.
    DepthStencilKeyMetal inverted = key;
    // The byte changes nothing in the descriptor, but the cache compares whole keys, so it must
    // still lead to a separate state.
    inverted.invertProjection = 1;
    MTLDepthStencilState* other = cache.GetDepthStencilState(inverted);
    ASSERT_NE(nullptr, other);
    EXPECT_NE(state, other);
    EXPECT_EQ(
        0, memcmp(&values.depthCompareFunction, &other->descriptor().depthCompareFunction, sizeof(MTLCompareFunction)));
    EXPECT_EQ(values.depthWriteEnabled, other->descriptor().depthWriteEnabled);
    EXPECT_EQ(values.hasFrontFaceStencil, other->descriptor().hasFrontFaceStencil);
}

// The retain counts are the real check here: a table that kept or lost a reference while growing
// would shift them, even if each lookup still returned the right pointer.
TEST_F(DepthStencilStateCacheMetalTest, StatesSurviveGrowthAndAreReleasedWithTheCache)
{
    MTLDepthStencilState* first = nullptr;
    {
        DepthStencilStateCacheMetal cache(m_Device);
        std::vector<MTLDepthStencilState*> states;
        for (int n = 0; n < 40; ++n)
        {
            // A pool per iteration drops autoreleased references at once, so none is left to
            // disturb the exact retain counts further down.
            NSAutoreleasePool pool;
            GfxStencilState stencil;
            // The read mask makes the 40 keys distinct, and it also identifies each state when its
            // descriptor is read back.
            stencil.readMask = static_cast<uint8_t>(n);
            states.push_back(cache.GetDepthStencilState(Key(GfxDepthState(), stencil, true)));
            if (n == 15)
            {
                EXPECT_EQ(32u, cache.GetBucketCount()) << "16 keys fit in 32 buckets";
            }
            if (n == 16)
            {
                EXPECT_EQ(64u, cache.GetBucketCount()) << "the 17th key grows the table";
            }
        }
        // The table doubles when it would become more than half full: 32 buckets hold 16 keys, 64
        // hold 32, so the 33rd key brings it to 128, where 40 keys fit.
        EXPECT_EQ(128u, cache.GetBucketCount());
        first = states[0];
        // The extra reference keeps the state readable after the cache is destroyed at the end of
        // this scope.
        first->retain();
        EndOfFrameCallbacks::Trigger();
        EndOfFrameCallbacks::Trigger(); // the replaced tables are gone with their references
        for (int n = 0; n < 40; ++n)
        {
            NSAutoreleasePool pool;
            GfxStencilState stencil;
            stencil.readMask = static_cast<uint8_t>(n);
            EXPECT_EQ(states[n], cache.GetDepthStencilState(Key(GfxDepthState(), stencil, true))) << n;
            EXPECT_EQ(static_cast<uint32_t>(n), states[n]->descriptor().frontFaceStencil.readMask);
        }
        EXPECT_EQ(2u, first->retainCount()) << "the current table's reference and the test's";
    }
    EXPECT_EQ(1u, first->retainCount()) << "the cache gave back its reference";
    first->release();
}

TEST_F(DepthStencilStateCacheMetalTest, AMissingDescriptorClassGivesANullStateOnce)
{
    // The profile is changed after SetUp made the device but before the cache is asked for
    // anything, so the class is missing when the descriptor is needed.
    MTLDeviceProfile profile;
    profile.missingClasses.push_back("MTLDepthStencilDescriptor");
    MTLSetDeviceProfile(profile);
    LogCapture log;
    NSAutoreleasePool pool;
    DepthStencilStateCacheMetal cache(m_Device);
    const DepthStencilKeyMetal key = Key(GfxDepthState(), GfxStencilState(), false);
    EXPECT_EQ(nullptr, cache.GetDepthStencilState(key));
    // A null result has to count as a stored value. If null were read as not found, this call
    // would make the state again and log a second report.
    EXPECT_EQ(nullptr, cache.GetDepthStencilState(key));
    EXPECT_EQ(1u, cache.GetCount()) << "the null state is cached";
    int reports = 0;
    for (const LogCapture::Print& print : log.Prints())
        reports += print.text.find("MTLDepthStencilDescriptor") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, reports) << "made once, so reported once";
}
