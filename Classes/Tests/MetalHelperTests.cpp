// The shell's Metal display records over the recording Metal layer: choosing Metal, the buffers a
// record gets for its sizes, samples and depth setting, the drawable taken once per frame on first
// use, a secondary display's present on its own queue, and the release.
#include <gtest/gtest.h>
#include <cstdlib>
#include "Classes/RenderingAPISelection.h"
#include "Classes/ShellOptions.h"
#include "Classes/LibEntryPoint.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Classes/Tevra/MetalHelper.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFrameworkBundle.h"
#include "Platform/Metal/MTLProtocols.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace
{
// Each test starts with Metal selected and a live shell device. Tests get their records from
// NewRecord and leave the release to TearDown, which runs even after an ASSERT has ended the test
// body early.
class MetalHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The selection is process-wide, so it is reset before Metal is asked for; otherwise a
        // choice made by an earlier test could answer the check below.
        ResetRenderingAPISelection();
        SetShellGraphicsInterface(kShellGraphicsMetal);
        ASSERT_EQ(SelectShellRenderingAPI(), kTevraRenderingAPIMetal);
        ASSERT_NE(ShellMetalDevice(), nullptr);
    }
    void TearDown() override
    {
        const DisplaySurfaceBuilders& builders = GetMetalDisplaySurfaceBuilders();
        // The order matters: the engine wrappers refer to the record's textures, so they go before
        // the buffers, and the record's memory goes last because both release steps still read it.
        for (TevraDisplaySurfaceMTL* record : m_Records)
        {
            builders.releaseEngineWrappers(record);
            builders.releaseBuffers(record);
            free(record);
        }
        // The wait comes before the selection is reset, while the device that SetUp checked is
        // still the selected one, so command buffers a test has committed finish inside that test.
        static_cast<MTLDevice*>(ShellMetalDevice())->waitUntilIdle();
        ResetRenderingAPISelection();
        SetShellGraphicsInterface(kShellGraphicsNull);
    }
    // Makes a record the way a display would be set up: sizes, samples and depth setting first,
    // then the four builders, which read those fields. The system and target sizes start equal, so
    // at first only a sample count above 1 calls for an off-screen target. The fixture owns the
    // result; callers must not free it.
    TevraDisplaySurfaceMTL* NewRecord(uint32_t width, uint32_t height, int samples, bool memorylessDepth)
    {
        // Zeroed memory matters: the fields not set below, such as textures, queues and wrappers,
        // must read as null or 0 when the builders first see them. Memory from calloc also has to
        // go back through free, as TearDown does.
        TevraDisplaySurfaceMTL* record = static_cast<TevraDisplaySurfaceMTL*>(calloc(1, sizeof(TevraDisplaySurfaceMTL)));
        record->api = kTevraRenderingAPIMetal;
        record->systemWidth = record->targetWidth = width;
        record->systemHeight = record->targetHeight = height;
        record->sampleCount = samples;
        record->depthMemoryless = memorylessDepth;
        record->srgbFormat = 1;
        m_Records.push_back(record);
        const DisplaySurfaceBuilders& builders = GetMetalDisplaySurfaceBuilders();
        // The wrappers come last because they take over the textures made before them:
        // buildEngineWrappers copies the record's current depth and target textures into the
        // engine surfaces.
        builders.buildSystemBuffers(record);
        builders.buildTargetBuffers(record);
        builders.buildDepthBuffer(record);
        builders.buildEngineWrappers(record);
        return record;
    }

    // Constructed before SetUp and destroyed after TearDown, so the pool spans the whole life of
    // the records.
    NSAutoreleasePool m_Pool;
    std::vector<TevraDisplaySurfaceMTL*> m_Records;
};

TEST_F(MetalHelperTest, RecordGetsItsLayerQueuesProxiesAndDepth)
{
    TevraDisplaySurfaceMTL* record = NewRecord(320, 240, 1, false);
    ASSERT_NE(record->commandQueue, nullptr);
    ASSERT_NE(record->drawableCommandQueue, nullptr);
    EXPECT_NE(record->commandQueue, record->drawableCommandQueue);
    CAMetalLayer* layer = static_cast<CAMetalLayer*>(static_cast<MTLObject*>(record->layer));
    EXPECT_EQ(layer->pixelFormat(), MTLPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(layer->drawableWidth(), 320u);
    EXPECT_TRUE(layer->drawsAsynchronously());
    EXPECT_EQ(record->colorFormat, static_cast<uint32_t>(MTLPixelFormatBGRA8Unorm_sRGB));
    for (void* proxy : record->drawableProxyRT)
    {
        // The record stores its Metal objects as untyped pointers. The cast goes to the common
        // base MTLObject first and only then down to the texture, so that the compiler can adjust
        // the address if the base does not sit at the start of the derived object.
        MTLTexture* texture = static_cast<MTLTexture*>(static_cast<MTLObject*>(proxy));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->label(), "DrawableProxy");
        EXPECT_EQ(texture->usage(), 5u);
    }
    EXPECT_EQ(record->targetColorRT, nullptr) << "the target is the screen's size: no off-screen target";
    MTLTexture* depth = static_cast<MTLTexture*>(static_cast<MTLObject*>(record->depthTexture));
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->pixelFormat(), MTLPixelFormatDepth32Float_Stencil8);
    // The format holds depth and stencil together, so one texture serves as both and the two
    // fields must be the same pointer.
    EXPECT_EQ(record->stencilTexture, record->depthTexture);
    // No drawable has been taken yet, so the first proxy stands in as the system colour texture.
    // NextDrawableTextureMTL later puts the real drawable's texture in this field.
    EXPECT_EQ(record->systemColorTexture, record->drawableProxyRT[0]);
    ASSERT_NE(record->engineColorBuffer, nullptr);
    EXPECT_EQ(record->engineColorBuffer->width, 320);
    EXPECT_EQ(record->engineColorBuffer->backBuffer, 1);
    EXPECT_EQ(record->engineDepthBuffer->colorSurface, 0);
}

// The engine surfaces keep their own texture pointers, so a depth buffer made anew is seen by the
// engine only after buildEngineWrappers has run again. The test follows that through a resize and
// through switching depth off.
TEST_F(MetalHelperTest, EngineDepthWrapperHoldsTheRecordsDepthTextureThroughRebuilds)
{
    TevraDisplaySurfaceMTL* record = NewRecord(320, 240, 1, false);
    const RenderSurfaceMetal* wrapper = AsMetalSurface(record->engineDepthBuffer);
    EXPECT_EQ(static_cast<void*>(wrapper->mainTexture), record->depthTexture);
    EXPECT_EQ(static_cast<void*>(wrapper->stencilTexture), record->depthTexture);
    EXPECT_NE(wrapper->depthFormat, 0);

    // A new size re-makes the depth buffer, then the wrappers.
    record->systemWidth = record->targetWidth = 160;
    record->systemHeight = record->targetHeight = 120;
    const DisplaySurfaceBuilders& builders = GetMetalDisplaySurfaceBuilders();
    builders.buildSystemBuffers(record);
    builders.buildTargetBuffers(record);
    builders.buildDepthBuffer(record);
    builders.buildEngineWrappers(record);
    // The surface is fetched from the record again, as the rebuild may have replaced the one read
    // earlier.
    wrapper = AsMetalSurface(record->engineDepthBuffer);
    ASSERT_NE(wrapper->mainTexture, nullptr);
    EXPECT_EQ(static_cast<void*>(wrapper->mainTexture), record->depthTexture);
    EXPECT_EQ(wrapper->mainTexture->width(), 160u);
    EXPECT_EQ(wrapper->width, 160);
    EXPECT_EQ(wrapper->height, 120);
    EXPECT_EQ(AsMetalSurface(record->engineColorBuffer)->mainTexture, nullptr) << "colour renders into the drawable";

    // Depth and stencil switched off: the wrapper has no depth texture.
    record->depthAndStencilDisabled = 1;
    // Colour is unchanged, so only the depth buffer and the wrappers are rebuilt. Without the
    // second call the depth wrapper would keep the texture it had before.
    builders.buildDepthBuffer(record);
    builders.buildEngineWrappers(record);
    EXPECT_EQ(AsMetalSurface(record->engineDepthBuffer)->mainTexture, nullptr);
}

// The target has the screen's 64x64 size, so the sample count alone causes the off-screen pair
// here: rendering goes into targetAAColorRT with 4 samples and is resolved into targetColorRT with
// 1.
TEST_F(MetalHelperTest, MultisampledRecordResolvesIntoASingleSampledTarget)
{
    TevraDisplaySurfaceMTL* record = NewRecord(64, 64, 8, true);
    MTLTexture* multisampled = static_cast<MTLTexture*>(static_cast<MTLObject*>(record->targetAAColorRT));
    MTLTexture* target = static_cast<MTLTexture*>(static_cast<MTLObject*>(record->targetColorRT));
    ASSERT_NE(multisampled, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(multisampled->sampleCount(), 4u) << "8 samples are not supported: 4";
    EXPECT_EQ(multisampled->label(), "targetAAColorRT");
    EXPECT_EQ(target->sampleCount(), 1u);
    MTLTexture* depth = static_cast<MTLTexture*>(static_cast<MTLObject*>(record->depthTexture));
    // Memoryless storage follows from the depthMemoryless flag passed as true: the contents exist
    // only during a render pass and take no system memory.
    EXPECT_EQ(depth->storageMode(), MTLStorageModeMemoryless);
    // Depth has to use the reduced count as well, not the 8 asked for, since Metal wants the
    // attachments of one pass to have equal sample counts.
    EXPECT_EQ(depth->sampleCount(), 4u);
}

// One record goes through all the cases, so each also checks that the textures of the case before
// are dropped or replaced. Colour is off-screen when the target differs from the 64x32 system size
// or has more than one sample: 32x16 with 1 sample gets a plain target, 64x32 with 4 gets a
// multisampled texture and a target.
TEST_F(MetalHelperTest, EngineColorRendersOffscreenForItsOwnSizeOrSamplesAndFollowsRebuilds)
{
    struct Case
    {
        const char* name;
        uint32_t targetWidth, targetHeight;
        int samples;
        bool offscreen, multisampled;
    };
    const Case cases[] = {
        {"the drawable's size, one sample", 64, 32, 1, false, false},
        {"half the drawable's size", 32, 16, 1, true, false},
        {"four samples", 64, 32, 4, true, true},
        {"another size and two samples", 48, 24, 2, true, true},
    };
    TevraDisplaySurfaceMTL* record = NewRecord(64, 32, 1, false);
    const DisplaySurfaceBuilders& builders = GetMetalDisplaySurfaceBuilders();
    for (const Case& c : cases)
    {
        // A new rendering size or sample count re-makes the target, the depth and the wrappers.
        record->targetWidth = c.targetWidth;
        record->targetHeight = c.targetHeight;
        record->sampleCount = c.samples;
        // The system size stays 64x32 throughout, so buildSystemBuffers need not run again.
        builders.buildTargetBuffers(record);
        builders.buildDepthBuffer(record);
        builders.buildEngineWrappers(record);
        const RenderSurfaceMetal* color = AsMetalSurface(record->engineColorBuffer);
        MTLTexture* target = static_cast<MTLTexture*>(static_cast<MTLObject*>(record->targetColorRT));
        MTLTexture* multisampled = static_cast<MTLTexture*>(static_cast<MTLObject*>(record->targetAAColorRT));
        EXPECT_EQ(target != nullptr, c.offscreen) << c.name;
        EXPECT_EQ(multisampled != nullptr, c.multisampled) << c.name;
        EXPECT_EQ(color->width, int(c.targetWidth)) << c.name;
        EXPECT_EQ(color->height, int(c.targetHeight)) << c.name;
        EXPECT_EQ(color->backBuffer, 1) << c.name;
        // With multisampling the engine draws into the multisampled texture and resolves into the
        // target. With one sample it draws straight into the target, or into the drawable if there
        // is none, and has nothing to resolve.
        EXPECT_EQ(color->mainTexture, c.multisampled ? multisampled : target) << c.name << ": null renders into the drawable";
        EXPECT_EQ(color->resolveTexture, c.multisampled ? target : nullptr) << c.name;
        EXPECT_EQ(color->samples, c.samples) << c.name;
        if (target != nullptr)
        {
            EXPECT_EQ(target->width(), c.targetWidth) << c.name;
            EXPECT_EQ(target->sampleCount(), 1u) << c.name;
        }
        const RenderSurfaceMetal* depth = AsMetalSurface(record->engineDepthBuffer);
        ASSERT_NE(depth->mainTexture, nullptr) << c.name;
        EXPECT_EQ(depth->mainTexture->width(), c.targetWidth) << c.name;
        EXPECT_EQ(depth->mainTexture->sampleCount(), uint64_t(c.samples)) << c.name << ": depth matches the colour";
    }
}

// Layers have few drawables to give, so a frame should hold one as briefly as possible. startFrame
// therefore takes none; the first NextDrawableTextureMTL of the frame does, and later calls return
// the same texture.
TEST_F(MetalHelperTest, DrawableIsTakenOncePerFrameOnFirstUse)
{
    TevraDisplaySurfaceMTL* record = NewRecord(32, 16, 1, false);
    CAMetalLayer* layer = static_cast<CAMetalLayer*>(static_cast<MTLObject*>(record->layer));
    const DisplaySurfaceBuilders& builders = GetMetalDisplaySurfaceBuilders();
    builders.startFrame(record);
    EXPECT_EQ(layer->drawablesHandedOut(), 0u) << "no drawable before the engine needs one";
    MTLTexture* first = NextDrawableTextureMTL(record);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NextDrawableTextureMTL(record), first);
    EXPECT_EQ(layer->drawablesHandedOut(), 1u);
    EXPECT_EQ(record->systemColorTexture, first);
    // Ending the frame lets go of the drawable. If it stayed in the record, the next frame would
    // render into one already used and the count below would stay at 1 instead of reaching 2.
    builders.endFrame(record);
    EXPECT_EQ(record->drawable, nullptr);
    builders.startFrame(record);
    ASSERT_NE(NextDrawableTextureMTL(record), nullptr);
    EXPECT_EQ(layer->drawablesHandedOut(), 2u);
    builders.endFrame(record);
    EXPECT_EQ(NextDrawableTextureMTL(nullptr), nullptr);
}

TEST_F(MetalHelperTest, SecondaryDisplayPresentsOnItsOwnQueueAtFrameEnd)
{
    TevraDisplaySurfaceMTL* record = NewRecord(32, 16, 1, false);
    CAMetalLayer* layer = static_cast<CAMetalLayer*>(static_cast<MTLObject*>(record->layer));
    MTLCommandQueue* queue = static_cast<MTLCommandQueue*>(static_cast<MTLObject*>(record->drawableCommandQueue));
    const DisplaySurfaceBuilders& builders = GetMetalDisplaySurfaceBuilders();
    builders.startFrame(record);
    // Calling present in a frame that drew nothing is allowed and must leave the queue untouched.
    builders.present(record);
    EXPECT_EQ(queue->commandBufferCount(), 0u) << "nothing to present without a drawable";
    ASSERT_NE(NextDrawableTextureMTL(record), nullptr);
    builders.present(record);
    EXPECT_EQ(queue->commandBufferCount(), 1u);
    ASSERT_NE(record->presentCommandBuffer, nullptr);
    // The command buffer made by present stays in the record until endFrame clears it, so a later
    // frame does not meet an old one.
    builders.endFrame(record);
    EXPECT_EQ(record->presentCommandBuffer, nullptr);
    // Presentation happens as the command buffer is carried out, not when present returns, so the
    // layer's count is read only after the device is idle.
    static_cast<MTLDevice*>(ShellMetalDevice())->waitUntilIdle();
    EXPECT_EQ(layer->presentedCount(), 1u);
}

// The device profile decides which selectors a protocol declares. Two setters are taken away, and
// InstallHeapDescriptorFallbacks has to supply both.
TEST_F(MetalHelperTest, HeapDescriptorGetsTheSettersItLacks)
{
    MTLDeviceProfile profile;
    profile.missingSelectors = {"MTLHeapDescriptor.setStorageMode:", "MTLHeapDescriptor.setSize:"};
    MTLSetDeviceProfile(profile);
    // Shows that the profile took effect; without this the two checks after the install would also
    // hold if nothing had been installed.
    EXPECT_FALSE(MTLProtocolDeclaresSelector("MTLHeapDescriptor", "setSize:"));
    InstallHeapDescriptorFallbacks();
    EXPECT_TRUE(MTLProtocolDeclaresSelector("MTLHeapDescriptor", "setSize:"));
    EXPECT_TRUE(MTLProtocolDeclaresSelector("MTLHeapDescriptor", "setStorageMode:"));
    // Later tests need the usual profile back. The checks above are EXPECTs, which do not end the
    // test, so this line is reached even when one fails.
    MTLResetDeviceProfile();
}

TEST(MetalShellOptions, GraphicsOptionTakesMetal)
{
    const char* argv[] = {"TevraPlayer", "--shell-graphics", "metal", "-batchmode", nullptr};
    // The parser takes an array of non-const pointers, so it gets a copy. The fifth entry is the
    // closing null of an argument list, which argc, set to 4, does not count.
    char* args[5];
    for (int i = 0; i < 5; ++i)
        args[i] = const_cast<char*>(argv[i]);
    int argc = 4;
    ShellOptions options;
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(argc, args, options));
    EXPECT_TRUE(options.metal);
    EXPECT_FALSE(options.openGLES);
    // Parsing does more than fill in the options: it also sets the process-wide graphics
    // interface, which is why the last line puts back the null one.
    EXPECT_EQ(GetShellGraphicsInterface(), kShellGraphicsMetal);
    SetShellGraphicsInterface(kShellGraphicsNull);
}
} // namespace
