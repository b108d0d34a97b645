/*
 * Checks how the Metal device's capabilities are derived from a device profile, the system version
 * and the command buffer splitting variable. Each test describes a device, passes it through
 * MetalCapsFor, which installs the profile, creates the device and fills the caps, and then
 * compares the caps or the captured console text. The profile and the environment variable are
 * shared by the whole process, so that helper sets both before creating the device and resets them
 * before returning.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFeatureSet.h"
#include "Runtime/GfxDevice/metal/MetalDeviceCaps.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Caps of a device made from a profile, with the splitting variable set to value (null: unset).
struct MetalCapsResult
{
    GraphicsCaps caps;
    std::string console;
};

MetalCapsResult MetalCapsFor(const MTLDeviceProfile& profile, const char* splitting = nullptr)
{
    // A null clears the variable instead of leaving it alone, so a value from the surrounding
    // environment cannot change a result.
    if (splitting != nullptr)
        setenv(kMetalSplittingVariable, splitting, 1);
    else
        unsetenv(kMetalSplittingVariable);
    // Has to come before the device is created, since the device takes its name, version and
    // feature sets from the profile.
    MTLSetDeviceProfile(profile);
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    MetalCapsResult result;
    {
        // The capture covers the caps setup alone, so console holds no output from creating the
        // device.
        LogCapture capture;
        InitializeGraphicsCapsMetal(result.caps, device);
        result.console = capture.Text();
    }
    device->release();
    unsetenv(kMetalSplittingVariable);
    MTLResetDeviceProfile();
    return result;
}

// Fields not given here keep the profile's defaults. Versions are plain integers, with 110000
// standing for iOS 11.
MTLDeviceProfile ProfileWith(uint32_t featureSets, int osVersion, const char* name = "Apple A9 GPU")
{
    MTLDeviceProfile profile;
    profile.featureSets = featureSets;
    profile.osVersion = osVersion;
    profile.name = name;
    return profile;
}

// The number in each name is the MTLFeatureSet value used as bit position, not a GPU family: kF5
// is bit 5, a family 1 set. Sets combine with |.
constexpr uint32_t kF5 = 1u << MTLFeatureSet_iOS_GPUFamily1_v3;
constexpr uint32_t kF1 = 1u << MTLFeatureSet_iOS_GPUFamily2_v1;
constexpr uint32_t kF4 = 1u << MTLFeatureSet_iOS_GPUFamily3_v1;
constexpr uint32_t kF7 = 1u << MTLFeatureSet_iOS_GPUFamily3_v2;

TEST(MetalDeviceCaps, PrintsTheDeviceNameAndFillsTheStrings)
{
    const MetalCapsResult result = MetalCapsFor(ProfileWith(kF5 | kF1, 110000, "Apple A10 GPU"));
    EXPECT_NE(result.console.find("Initializing Metal device caps: Apple A10 GPU\n"), std::string::npos) << result.console;
    EXPECT_EQ(result.caps.rendererName, "Apple A10 GPU");
    EXPECT_EQ(result.caps.vendorName, "Apple");
    EXPECT_EQ(result.caps.driverVersionText, "Metal");
    EXPECT_EQ(result.caps.apiVersionText, "Metal");
    EXPECT_TRUE(result.caps.usesGpuFences);
    EXPECT_TRUE(result.caps.reversedDepth);
    // The added 0x10 is not part of the first constant, so the expected value is 0x10CFFB.
    EXPECT_EQ(result.caps.shaderCapsFlags, 0x10CFEBu | 0x10u);
}

TEST(MetalDeviceCaps, TextureLimitsFollowTheFeatureSets)
{
    struct Case
    {
        uint32_t featureSets;
        int limit;
    };
    // Only family 1 without family 3 gets the lower limit. Family 3 lifts it even when both are
    // present, and a device with no listed set gets the higher one.
    const Case cases[] = {{kF5, 8192}, {0, 16384}, {kF5 | kF4, 16384}, {kF4, 16384}};
    for (const Case& c : cases)
    {
        const GraphicsCaps caps = MetalCapsFor(ProfileWith(c.featureSets, 120000)).caps;
        EXPECT_EQ(caps.maxTextureSize, c.limit) << c.featureSets;
        EXPECT_EQ(caps.maxCubemapSize, c.limit);
        EXPECT_EQ(caps.maxRenderTextureSize, c.limit);
    }
}

TEST(MetalDeviceCaps, IntelDevicesGet32BitIndicesOnlyAfter101303)
{
    struct Case
    {
        const char* name;
        int osVersion;
        bool has32BitIndices;
    };
    // The vendor is found in the name whatever its case. The bound is exclusive, so 101303 fails
    // and 101304 passes, and the Apple device at 90000 shows that the version counts only for
    // Intel.
    const Case cases[] = {{"Intel(R) Iris Pro", 101303, false}, {"INTEL HD", 101304, true},
                          {"Apple A9 GPU", 90000, true}, {"intel uhd", 100000, false}};
    for (const Case& c : cases)
    {
        const GraphicsCaps caps = MetalCapsFor(ProfileWith(kF5, c.osVersion, c.name)).caps;
        EXPECT_EQ(caps.has32BitIndexBuffer, c.has32BitIndices) << c.name << " " << c.osVersion;
        // Names without "pple" are the Intel ones in this table, which saves a column.
        EXPECT_EQ(caps.metalCaps.isIntel, std::string(c.name).find("pple") == std::string::npos);
    }
}

TEST(MetalDeviceCaps, SplittingVariablePrintsItsSettingAndSwitchesOnlyWhenNonZero)
{
    struct Case
    {
        const char* value;
        const char* printed;
        bool enabled;
    };
    // The printed digit is the resulting switch, not the text: 2 prints 1, and yes, which is no
    // number, counts as 0.
    const Case cases[] = {{"0", "Metal command buffer splitting enabled: 0\n", false},
                          {"2", "Metal command buffer splitting enabled: 1\n", true},
                          {"yes", "Metal command buffer splitting enabled: 0\n", false}};
    for (const Case& c : cases)
    {
        const MetalCapsResult result = MetalCapsFor(MTLDeviceProfile(), c.value);
        EXPECT_NE(result.console.find(c.printed), std::string::npos) << c.value << ": " << result.console;
        EXPECT_EQ(result.caps.metalCaps.splitCommandBufferCommits, c.enabled) << c.value;
    }
    // An unset variable prints nothing, unlike one set to 0.
    const MetalCapsResult unset = MetalCapsFor(MTLDeviceProfile());
    EXPECT_EQ(unset.console.find("splitting"), std::string::npos);
    EXPECT_FALSE(unset.caps.metalCaps.splitCommandBufferCommits);
}

TEST(MetalDeviceCaps, DepthClipModeKeepsItsDefaultBeforeIOS11)
{
    GraphicsCaps defaults;
    // Compared with a fresh GraphicsCaps, so the test holds whatever the default is. From 110000
    // on, the feature sets decide the flag in both directions.
    EXPECT_EQ(MetalCapsFor(ProfileWith(kF1, 100300)).caps.metalCaps.hasDepthClipMode, defaults.metalCaps.hasDepthClipMode);
    EXPECT_TRUE(MetalCapsFor(ProfileWith(kF1, 110000)).caps.metalCaps.hasDepthClipMode);
    EXPECT_FALSE(MetalCapsFor(ProfileWith(0, 110000)).caps.metalCaps.hasDepthClipMode);
}

TEST(MetalDeviceCaps, SystemVersionGatesFencesHeapsMemorylessAndProtocolFlags)
{
    // Both profiles have the same feature sets, so the differences below come from the version
    // alone.
    const GraphicsCaps old = MetalCapsFor(ProfileWith(kF5 | kF7, 90300)).caps;
    EXPECT_FALSE(old.metalCaps.hasFences);
    EXPECT_FALSE(old.metalCaps.hasHeaps);
    EXPECT_FALSE(old.hasMemorylessTargets);
    EXPECT_FALSE(old.metalCaps.hasFunctionLabels);
    EXPECT_FALSE(old.metalCaps.hasOptimizeForGPUAccess);
    const GraphicsCaps recent = MetalCapsFor(ProfileWith(kF5 | kF7, 120000)).caps;
    EXPECT_TRUE(recent.metalCaps.hasFences);
    EXPECT_TRUE(recent.metalCaps.hasHeaps);
    EXPECT_TRUE(recent.hasMemorylessMultisampleTargets);
    EXPECT_TRUE(recent.metalCaps.hasFunctionLabels);
    EXPECT_TRUE(recent.metalCaps.hasOptimizeForGPUAccess);
    EXPECT_TRUE(recent.metalCaps.hasStoreAndResolve);
    EXPECT_FALSE(recent.metalCaps.resolveOnTargetSwitch);
    // Same version as above but without kF7, which isolates the effect of the feature set.
    const GraphicsCaps family1 = MetalCapsFor(ProfileWith(kF5, 120000)).caps;
    EXPECT_TRUE(family1.metalCaps.resolveOnTargetSwitch) << "no store-and-resolve and not GPU family 3";
}

TEST(MetalDeviceCaps, LdrDefaultWithoutPlayerSettingsTakesTheGammaEntry)
{
    // No player settings in this test process: the colour space reads -1.
    const GraphicsCaps caps = MetalCapsFor(MTLDeviceProfile()).caps;
    // Entry 0 is the gamma format. A colour space of -1 is no valid index, and the default falls
    // back to that entry, giving 59 and not 57.
    EXPECT_EQ(caps.defaultLdrFormatByColorSpace[0], 59);
    EXPECT_EQ(caps.defaultLdrFormatByColorSpace[1], 57);
    EXPECT_EQ(caps.defaultFormats[kDefaultFormatLDR], 59);
}
} // namespace
