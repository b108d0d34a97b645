// Render surfaces and render passes on the Metal device: levels and slices, clear values, store
// actions, empty clear passes, sample counts and scaled surfaces.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLDeviceProfile.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/ImmediateModeData.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/metal/MetalRenderPass.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Adds surfaces that clean up after themselves: the two helpers record what they create, and
// TearDown destroys it, so a test may leave early through an ASSERT without losing a surface.
class MetalPassesTest : public MetalDeviceTest
{
protected:
    // The order matters. The back buffer is made the target first, so that no surface is destroyed
    // while it is still attached, and the base fixture is taken down last because the calls before
    // it need the device.
    void TearDown() override
    {
        m_Device->SetRenderTargets(BackBufferTargets());
        for (RenderSurfaceBase*& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        MetalDeviceTest::TearDown();
    }
    // Returns the surface even when its texture could not be made, so a test checks mainTexture or
    // the flags itself. The pointer stays valid until TearDown.
    RenderSurfaceMetal* PassesColorSurface(int width, int height, int samples, GraphicsFormat format, uint32_t flags = 0)
    {
        RenderSurfaceBase* surface =
            m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), width, height, samples, 1, -1, 2, format, flags);
        m_Surfaces.push_back(surface);
        return AsMetalSurface(surface);
    }
    RenderSurfaceMetal* PassesDepthSurface(int width, int height, int samples)
    {
        // The first argument is 0, where the colour helper passes a newly allocated texture ID.
        RenderSurfaceBase* surface = m_Device->CreateRenderDepthSurface(0, width, height, samples, 1, 2, 2, 0);
        m_Surfaces.push_back(surface);
        return AsMetalSurface(surface);
    }
    // Asks the device for its back buffer surfaces at the time of the call. Load and store actions
    // keep the defaults of the setup, and a test that needs others changes the returned copy.
    GfxRenderTargetSetup BackBufferTargets()
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.depth = m_Device->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        return setup;
    }
    // Either surface may be null. Without a colour surface the count becomes 0, giving a setup
    // with depth alone, so that count and array agree.
    static GfxRenderTargetSetup Targets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = color != nullptr ? 1 : 0;
        return setup;
    }

    // Filled by the two helpers and emptied of live surfaces by TearDown; the tests do not destroy
    // these surfaces themselves.
    std::vector<RenderSurfaceBase*> m_Surfaces;
};

// Calls GenerateMips three times and counts the mipmap commands in the device's journal. One is
// expected: a null surface and a surface made without the mipmap flag must pass through without a
// blit.
TEST_F(MetalPassesTest, GenerateMipsBlitsOnlySurfacesMadeWithMipmaps)
{
    NSAutoreleasePool pool;
    RenderSurfaceMetal* mipmapped = PassesColorSurface(32, 32, 1, kFormatRGBA8_UNorm, kSurfaceCreateMipmap);
    RenderSurfaceMetal* plain = PassesColorSurface(32, 32, 1, kFormatRGBA8_UNorm);
    ASSERT_NE(mipmapped->mainTexture, nullptr);
    // Turned on after both surfaces exist, so that what is counted comes from the three calls that
    // follow.
    m_Shell.device->setJournalEnabled(true);
    m_Device->GenerateMips(nullptr);
    m_Device->GenerateMips(plain);
    m_Device->GenerateMips(mipmapped);
    int generated = 0;
    for (const MTLCall& call : m_Shell.device->journal())
        generated += call.selector == "generateMipmapsForTexture:" ? 1 : 0;
    EXPECT_EQ(generated, 1) << MTLFormatCalls(m_Shell.device->journal());
}

// Runs SetAttachmentLevelAndSlice over a table of surface dimensions. The rows show where the
// index goes: dimension 4 takes its slice from the face, held to 0 to 5, so face 7 gives 5 and
// face -1 gives 0; dimension 5 takes it from the slice argument; dimension 3 turns the slice
// argument into the depth plane and keeps slice 0; dimension 2 ignores a face of -1.
TEST_F(MetalPassesTest, AttachmentsRenderTheClampedLevelAndTheirSlice)
{
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 16, 16, true);
    // A full chain for 16 x 16 has five levels, down to 1 x 1. Cutting it to four makes 3 the last
    // level, so mip 9 must come out as 3 and mip -2 as 0.
    descriptor->mipmapLevelCount = 4;
    MTLTexture* texture = m_Shell.device->newTextureWithDescriptor(descriptor);
    struct Case
    {
        uint32_t dimension;
        int mip, face, slice;
        uint64_t level, expectedSlice, plane;
    } cases[] = {
        {4, 0, 7, 0, 0, 5, 0}, {4, 0, -1, 0, 0, 0, 0}, {2, 9, -1, 3, 3, 0, 0}, {2, -2, 0, 0, 0, 0, 0},
        {5, 1, 0, 3, 1, 3, 0}, {3, 0, 0, 2, 0, 0, 2},  {6, 0, 0, -4, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        RenderSurfaceBase surface = {};
        surface.dimension = c.dimension;
        MTLRenderPassAttachment attachment;
        // A value that no row expects, so a path that forgets to write the slice fails instead of
        // passing on a leftover zero.
        attachment.slice = 9;
        SetAttachmentLevelAndSlice(attachment, surface, c.mip, c.face, c.slice, texture);
        EXPECT_EQ(attachment.level, c.level) << "dimension " << c.dimension << " mip " << c.mip;
        EXPECT_EQ(attachment.slice, c.expectedSlice) << "dimension " << c.dimension << " face " << c.face;
        EXPECT_EQ(attachment.depthPlane, c.plane) << "dimension " << c.dimension;
    }
    texture->release();
}

// Shows how the requested store, the storage mode and a pending resolve combine. Without a resolve
// the request is passed on. With one, the resolve happens in every row, even for DontCare, and the
// samples are kept as well only for a plain store to private storage. Memoryless samples have no
// memory to be stored in, so Store shrinks to the resolve.
TEST_F(MetalPassesTest, StoreActionsFollowTheSetupAndTheResolve)
{
    // The caps are shared state, so the test sets the value it depends on instead of taking what
    // the device reported.
    GetGraphicsCaps().metalCaps.hasStoreAndResolve = true;
    struct Case
    {
        uint8_t store;
        uint32_t renderFlags;
        uint32_t storage;
        bool resolve;
        MTLStoreAction expected;
    } cases[] = {
        {kStoreActionStore, 0, MTLStorageModePrivate, false, MTLStoreActionStore},
        {kStoreActionDontCare, 0, MTLStorageModePrivate, false, MTLStoreActionDontCare},
        {kStoreActionStore, 0, MTLStorageModePrivate, true, MTLStoreActionStoreAndMultisampleResolve},
        {kStoreActionResolve, 0, MTLStorageModePrivate, true, MTLStoreActionMultisampleResolve},
        {kStoreActionStore, 0, MTLStorageModeMemoryless, true, MTLStoreActionMultisampleResolve},
        {kStoreActionDontCare, 0, MTLStorageModePrivate, true, MTLStoreActionMultisampleResolve},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStoreActionMetal(c.store, c.renderFlags, c.storage, c.resolve, 0), c.expected)
            << "store " << int(c.store) << " resolve " << c.resolve;
    // Without the combined action only one of the two can be done, and the resolve wins over
    // keeping the samples.
    GetGraphicsCaps().metalCaps.hasStoreAndResolve = false;
    EXPECT_EQ(ChooseStoreActionMetal(kStoreActionStore, 0, MTLStorageModePrivate, true, 0),
              MTLStoreActionMultisampleResolve);
}

// Opens a pass on a multisampled pair and reads its descriptor. The clear was recorded before the
// encoder existed, so it must show up as the load action.
TEST_F(MetalPassesTest, DepthClearsReverseAndDeferredStoresKeepTheResolveTexture)
{
    GetGraphicsCaps().metalCaps.hasDeferredStoreActions = true;
    NSAutoreleasePool pool;
    RenderSurfaceMetal* color = PassesColorSurface(8, 8, 4, kFormatRGBA8_UNorm);
    RenderSurfaceMetal* depth = PassesDepthSurface(8, 8, 4);
    ASSERT_NE(color->mainTexture, nullptr);
    ASSERT_NE(color->resolveTexture, nullptr);
    ASSERT_NE(depth->mainTexture, nullptr);
    m_Device->BeginFrame();
    m_Device->SetRenderTargets(Targets(color, depth));
    const ColorRGBAf black(0, 0, 0, 1);
    m_Device->Clear(3, &black, 1.0f, 0);
    MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    const MTLRenderPassDescriptor& pass = encoder->passDescriptor();
    // Depth is reversed on this device: a clear to the far value 1.0 reaches Metal as 0.0.
    EXPECT_EQ(pass.depthAttachment.clearDepth, 0.0);
    EXPECT_EQ(pass.depthAttachment.loadAction, MTLLoadActionClear);
    // With deferred store actions the choice is left open when the encoder is made and has to be
    // set before encoding ends. The resolve texture cannot be added later, so it must be in the
    // descriptor from the start, as the next check asks.
    EXPECT_EQ(pass.colorAttachments[0].storeAction, MTLStoreActionUnknown);
    EXPECT_EQ(pass.colorAttachments[0].resolveTexture(), color->resolveTexture);
    EXPECT_EQ(pass.colorAttachments[0].texture(), color->mainTexture);
    m_Device->PresentFrame();
}

// A clear on its own opens no encoder. Leaving the target without having drawn must still carry it
// out, so the test switches targets and then reads the pixels back.
TEST_F(MetalPassesTest, ARecordedClearWithoutDrawRunsAsAnEmptyPass)
{
    RenderSurfaceMetal* color = PassesColorSurface(4, 4, 1, kFormatRGBA8_UNorm);
    ASSERT_NE(color->mainTexture, nullptr);
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        m_Device->SetRenderTargets(Targets(color, nullptr));
        const ColorRGBAf red(1, 0, 0, 1);
        m_Device->Clear(1, &red, 1.0f, 0);
        EXPECT_EQ(m_Device->GetCommandContext().GetRenderEncoder(), nullptr) << "the clear is only recorded";
        // The switch away from the surface is the point where the recorded clear has to turn into
        // a pass, since nothing else will open one for it.
        m_Device->SetRenderTargets(BackBufferTargets());
        m_Device->PresentFrame();
    }
    // The texels may be read once the device has finished the frame's work; before that the clear
    // may not have run.
    m_Shell.device->waitUntilIdle();
    uint8_t texels[64] = {};
    // A row of 4 texels at 4 bytes is 16 bytes, and 4 rows fill the 64-byte array. The array
    // starts as zeros, so a red of 255 must come from the texture.
    ASSERT_TRUE(color->mainTexture->getBytes(texels, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(texels[4 * i], 255) << "texel " << i;
        EXPECT_EQ(texels[4 * i + 1], 0) << "texel " << i;
        EXPECT_EQ(texels[4 * i + 3], 255) << "texel " << i;
    }
}

// Two sets of formats that differ in depth get neighbouring indices, and asking again for the
// first returns its old index. The numbering belongs to one device and starts again with the next.
TEST_F(MetalPassesTest, EqualAttachmentFormatsShareAnIndexFromZero)
{
    MetalAttachmentFormats a;
    a.color[0] = 80;
    a.colorCount = 1;
    MetalAttachmentFormats b = a;
    b.depth = 252;
    // The value is kept instead of being taken as 0, because the fixture's device may have
    // numbered other formats before.
    const uint16_t first = m_Device->InternAttachmentFormats(a);
    EXPECT_EQ(m_Device->InternAttachmentFormats(b), first + 1);
    EXPECT_EQ(m_Device->InternAttachmentFormats(a), first);
    // A fresh device starts at 0.
    TEVRA_DELETE(m_Device, kMemGfxDevice);
    // Stored in the fixture's member, so TearDown works on the new device and not on the deleted
    // one.
    m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    ASSERT_NE(m_Device, nullptr);
    EXPECT_EQ(m_Device->InternAttachmentFormats(b), 0u);
}

// A request is raised to the next count the GPU renders, and one beyond the largest falls back to
// the largest. On a GPU with 1 and 4 samples, 2 and 3 become 4, 8 and 16 also become 4, and 0
// becomes 1.
TEST_F(MetalPassesTest, SampleCountsAreThoseTheDeviceRenders)
{
    // A GPU that renders 1 and 4 samples only.
    MTLDeviceProfile profile = MTLGetDeviceProfile();
    // Bit n stands for n samples, so bits 1 and 4 give the mask 18.
    profile.sampleCounts = (1u << 1) | (1u << 4);
    MTLDevice* fourOnly = new MTLDevice(profile);
    struct Case
    {
        int asked, expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 4}, {3, 4}, {4, 4}, {8, 4}, {16, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSupportedSampleCount(fourOnly, c.asked), c.expected) << c.asked;
    fourOnly->release();
    EXPECT_EQ(GetSupportedSampleCount(m_Shell.device, 2), m_Shell.device->supportsTextureSampleCount(2) ? 2 : 4);
    RenderSurfaceMetal* surface = PassesColorSurface(4, 4, 8, kFormatRGBA8_UNorm);
    // The record must hold the count that was used, not the 8 asked for, and agree with the
    // texture's own count below.
    EXPECT_EQ(surface->samples, 4);
    ASSERT_NE(surface->mainTexture, nullptr);
    EXPECT_EQ(surface->mainTexture->sampleCount(), 4u);
}

// Scales a 1000 x 500 surface by 0.75, which gives 750 x 375 and a new texture, then asks for the
// same scale again and expects the texture to stay.
TEST_F(MetalPassesTest, ScaledSurfacesAreRecreatedOncePerSize)
{
    RenderSurfaceMetal* surface = PassesColorSurface(1000, 500, 1, kFormatRGBA8_UNorm);
    ASSERT_NE(surface->mainTexture, nullptr);
    m_Device->SetSurfaceScale(surface, 0.75f, 0.75f);
    EXPECT_EQ(surface->scaledWidth, 750);
    EXPECT_EQ(surface->scaledHeight, 375);
    ASSERT_NE(surface->mainTexture, nullptr);
    EXPECT_EQ(surface->mainTexture->width(), 750u);
    EXPECT_EQ(surface->mainTexture->height(), 375u);
    // The pixels do not survive the new texture, and the surface says so.
    EXPECT_EQ(surface->contentsLost, 1);
    MTLTexture* scaled = surface->mainTexture;
    m_Device->SetSurfaceScale(surface, 0.75f, 0.75f);
    EXPECT_EQ(surface->mainTexture, scaled) << "the same scale changes nothing";
    // The unscaled size is kept, and a scale applies to it and not to the current size. Taken from
    // 750, the second call would have come to about 562 and made another texture.
    EXPECT_EQ(surface->width, 1000);
}

// A surface that gets no texture is still returned, with the failure flag set, so callers can test
// the flag instead of a null pointer.
TEST_F(MetalPassesTest, SurfacesWithoutAMainTextureReportFailure)
{
    LogCapture capture;
    RenderSurfaceMetal* surface = PassesColorSurface(4, 4, 1, kFormatNone);
    EXPECT_NE(surface->flags & kSurfaceCreateFailed, 0u);
    EXPECT_EQ(surface->mainTexture, nullptr);
    RenderSurfaceMetal* srgb = PassesColorSurface(4, 4, 1, kFormatRGBA8_SRGB);
    EXPECT_EQ(srgb->colorFormat, kFormatRGBA8_UNorm) << "sRGB targets render linear unless asked to keep it";
}
} // namespace

namespace
{
// Setting targets that are already bound must not break up the pass, since a new encoder would
// mean an extra store and load. The merged state is then checked field by field.
TEST_F(MetalPassesTest, TheSameTargetsKeepTheirEncoderAndDiscardsStay)
{
    NSAutoreleasePool pool;
    RenderSurfaceMetal* color = PassesColorSurface(4, 4, 1, kFormatRGBA8_UNorm);
    m_Device->BeginFrame();
    m_Device->SetRenderTargets(Targets(color, nullptr));
    MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    // DiscardContents takes a reference to a base pointer, to which a RenderSurfaceMetal pointer
    // cannot bind, so a variable of the base type is passed.
    RenderSurfaceBase* discarded = color;
    m_Device->DiscardContents(discarded);
    GfxRenderTargetSetup again = Targets(color, nullptr);
    again.colorLoadAction[0] = kLoadActionLoad;
    m_Device->SetRenderTargets(again);
    EXPECT_EQ(m_Device->GetCommandContext().GetRenderEncoder(), encoder) << "one encoder for the same targets";
    // The discard outlasts the second setup, although that setup does not ask for DontCare, while
    // its load action is taken over.
    EXPECT_EQ(m_Device->GetActiveTargets().colorStoreAction[0], kStoreActionDontCare);
    EXPECT_EQ(m_Device->GetActiveTargets().colorLoadAction[0], kLoadActionLoad) << "the new set-up is recorded";
    m_Device->PresentFrame();
}

// Replacing the back buffer surfaces in the middle of a pass must end that pass and leave the back
// buffer as the target without opening an encoder for it yet.
TEST_F(MetalPassesTest, NewBackBufferSurfacesEndTheOpenPassAndMakeTheBackBufferPending)
{
    NSAutoreleasePool pool;
    RenderSurfaceMetal* color = PassesColorSurface(4, 4, 1, kFormatRGBA8_UNorm);
    m_Device->BeginFrame();
    m_Device->SetRenderTargets(Targets(color, nullptr));
    MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    // Keeps the encoder alive after the device has let go of it, so that its recorded calls can
    // still be read. The release below balances this.
    encoder->retain();
    m_Device->SetBackBufferColorDepthSurface(&m_Shell.color, &m_Shell.depth);
    EXPECT_EQ(encoder->calls().count("endEncoding"), 1u);
    EXPECT_EQ(m_Device->GetCommandContext().GetRenderEncoder(), nullptr);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), m_Device->GetBackBufferColorSurface());
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface(), m_Device->GetBackBufferDepthSurface());
    encoder->release();
    m_Device->PresentFrame();
}

// The key holds sixteen hex digits: the left eight map colour outputs, the right eight map inputs,
// first one leftmost, and an unused place keeps its own number. An attachment behind the depth
// moves down by one, because depth takes no colour slot: output 2 with depth at 1 becomes 1. An
// input that is the depth itself gets 6. A depth of -1 means that there is none.
TEST_F(MetalPassesTest, SubPassesRemapAttachmentsAroundTheDepthAttachment)
{
    struct Case
    {
        std::vector<int> colors;
        std::vector<int> inputs;
        int depth;
        uint64_t key;
    } cases[] = {
        {{}, {}, -1, 0x0123456701234567ull},
        {{2}, {}, 1, 0x1123456701234567ull},
        {{0, 2}, {1}, 1, 0x0123456761234567ull},
        // Output 3 after depth 0 is 2; inputs 0 (the depth: 7, then 6) and 2 (1).
        {{3}, {0, 2}, 0, 0x2123456761234567ull},
    };
    for (const Case& c : cases)
    {
        RenderPassSetup::SubPass subPass = {};
        subPass.colorCount = static_cast<int>(c.colors.size());
        for (size_t i = 0; i < c.colors.size(); ++i)
            subPass.colors[i] = c.colors[i];
        subPass.inputCount = static_cast<int>(c.inputs.size());
        for (size_t i = 0; i < c.inputs.size(); ++i)
            subPass.inputs[i] = c.inputs[i];
        EXPECT_EQ(MakeSubPassRemapKeyMetal(subPass, c.depth), c.key) << std::hex << c.key;
    }

    // Through the device: three attachments, depth at 1; the draw's key leaves with the pass.
    RenderSurfaceMetal* first = PassesColorSurface(4, 4, 1, kFormatRGBA8_UNorm);
    RenderSurfaceMetal* second = PassesColorSurface(4, 4, 1, kFormatRGBA8_UNorm);
    RenderSurfaceMetal* depth = PassesDepthSurface(4, 4, 1);
    RenderPassSetup setup;
    RenderPassSetup::Attachment attachment = {};
    // The order matters: the depth stands between the two colours, so the second colour has
    // attachment index 2 but colour slot 1.
    for (RenderSurfaceBase* surface : {static_cast<RenderSurfaceBase*>(first), static_cast<RenderSurfaceBase*>(depth),
                                       static_cast<RenderSurfaceBase*>(second)})
    {
        attachment.surface = surface;
        setup.attachments.push_back(attachment);
    }
    setup.depthAttachment = 1;
    RenderPassSetup::SubPass subPass = {};
    subPass.colorCount = 1;
    subPass.colors[0] = 2;
    setup.subPasses.push_back(subPass);
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    m_Device->BeginRenderPass(setup);
    // The same value as the second row of the table, now worked out by the device from its setup.
    EXPECT_EQ(m_Device->GetRemapKey(), 0x1123456701234567ull);
    // Both colours are bound, although the subpass writes just one of them.
    EXPECT_EQ(m_Device->GetActiveTargets().colorCount, 2u);
    EXPECT_EQ(m_Device->GetActiveTargets().depth, depth);
    m_Device->EndRenderPass();
    // Back to the identity mapping, so draws after the pass are not remapped.
    EXPECT_EQ(m_Device->GetRemapKey(), 0x0123456701234567ull);
    m_Device->PresentFrame();
}

// A fence counts as passed when the completion handler of its frame has run, not when the frame is
// presented. Holding back completions makes both states visible in a fixed order.
TEST_F(MetalPassesTest, FencesPassOnceTheirFramesHandlerRan)
{
    // The manager is shared, so the test creates one only if there is none and cleans up only what
    // it created.
    const bool ownManager = GPUFenceManager::Get() == nullptr;
    if (ownManager)
        GPUFenceManager::Initialize();
    GPUFence* fence = GPUFenceManager::Get()->CreateFence(0);
    ASSERT_NE(fence, nullptr);
    m_Shell.device->setCompletionsHeld(true);
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        m_Device->InsertGPUFence(fence, 0, 0);
        m_Device->EndFrame();
        m_Device->PresentFrame();
    }
    const uint64_t handle = fence->GetHandle();
    EXPECT_FALSE(m_Device->HasGPUFencePassed(handle)) << "the frame's completion is held";
    // Must be lifted before the wait, so that the frame's handler has run by the time the fence is
    // asked again.
    m_Shell.device->setCompletionsHeld(false);
    m_Shell.device->waitUntilIdle();
    EXPECT_TRUE(m_Device->HasGPUFencePassed(handle));
    GPUFenceManager::Get()->Poll(*m_Device);
    if (ownManager)
        GPUFenceManager::Cleanup();
}
} // namespace

namespace
{
// Once an encoder is open, a clear can no longer be a load action, so the device draws a quad in
// the same pass. The test expects one more draw, the same encoder, and the stencil value as the
// reference.
TEST_F(MetalPassesTest, AClearDuringAPassDrawsInThatPassAndRestoresItsStates)
{
    NSAutoreleasePool pool;
    RenderSurfaceMetal* color = PassesColorSurface(4, 4, 1, kFormatRGBA8_UNorm);
    RenderSurfaceMetal* depth = PassesDepthSurface(4, 4, 1);
    m_Device->BeginFrame();
    m_Device->SetRenderTargets(Targets(color, depth));
    MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    const auto countDraws = [encoder] {
        size_t draws = 0;
        for (const MTLCall& call : encoder->calls().calls())
            draws += call.selector.rfind("draw", 0) == 0 ? 1 : 0;
        return draws;
    };
    const size_t drawsBefore = countDraws();
    const ColorRGBAf green(0, 1, 0, 1);
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, &green, 0.25f, 7);
    EXPECT_EQ(m_Device->EnsureRenderEncoder(), encoder) << "the pass goes on";
    EXPECT_EQ(encoder->calls().count("endEncoding"), 0u);
    EXPECT_EQ(countDraws(), drawsBefore + 1) << MTLFormatCalls(encoder->calls().calls());
    // find gives the position of the call or -1, so the assertion has to come before the value is
    // used as an index.
    const long reference = encoder->calls().find("setStencilReferenceValue:");
    ASSERT_NE(reference, -1) << MTLFormatCalls(encoder->calls().calls());
    EXPECT_EQ(encoder->calls().calls()[static_cast<size_t>(reference)].arguments, "7") << "the stencil value asked for";

    // The quad lies at the eye depth that the clear's projection (near -1, far 100) maps to the
    // depth asked for, the far plane only when the far plane is asked for.
    const struct
    {
        float depth, z;
    } depthCases[] = {{0.25f, -24.25f}, {1.0f, -100.0f}, {0.0f, 1.0f}};
    // The expected z is minus the point that lies the given part of the way from -1 to 100. For
    // 0.25 that is -1 + 0.25 * 101 = 24.25, so z is -24.25; depth 1 gives -100, and depth 0 gives
    // 1.
    for (const auto& c : depthCases)
    {
        m_Device->Clear(kGfxClearDepth, &green, c.depth, 0);
        // Read straight after the clear, while the last chunk is still the quad that it wrote.
        const DynamicVBOChunkDescription& chunk = m_Device->GetDynamicVBO().GetLastChunk();
        const BufferMetal* vertices = static_cast<const BufferMetal*>(chunk.vertexBuffer);
        ASSERT_NE(vertices, nullptr);
        ASSERT_NE(vertices->GetMTLBuffer(), nullptr);
        // The vertices start at the sum of two offsets: that of this buffer inside its Metal
        // buffer, and that of the chunk inside this buffer.
        const uint8_t* bytes =
            static_cast<const uint8_t*>(vertices->GetMTLBuffer()->contents()) + vertices->GetBaseOffset() + chunk.vertexOffset;
        ImmediateModeData::VertexRecord first;
        // Copied out, so the record may lie at any alignment in the buffer.
        memcpy(&first, bytes, sizeof(first));
        EXPECT_FLOAT_EQ(first.position[2], c.z) << c.depth;
        EXPECT_FLOAT_EQ(first.color[1], 1.0f) << c.depth;
    }
    EXPECT_EQ(m_Device->EnsureRenderEncoder(), encoder);
    m_Device->PresentFrame();
}
} // namespace

namespace
{
// Clears a multisampled surface to blue, resolves it into a single-sampled one and reads the
// result back, then checks the labels that follow from the names.
TEST_F(MetalPassesTest, ResolvesCopyTheResolvedPixelsAndNamesLabelBothTextures)
{
    RenderSurfaceMetal* msaa = PassesColorSurface(4, 4, 4, kFormatRGBA8_UNorm);
    RenderSurfaceMetal* single = PassesColorSurface(4, 4, 1, kFormatRGBA8_UNorm);
    ASSERT_NE(msaa->resolveTexture, nullptr);
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        m_Device->SetRenderTargets(Targets(msaa, nullptr));
        const ColorRGBAf blue(0, 0, 1, 1);
        m_Device->Clear(1, &blue, 1.0f, 0);
        // Opens the pass, so that the blue is in the samples before they are resolved.
        m_Device->EnsureRenderEncoder();
        m_Device->ResolveColorSurface(msaa, single);
        m_Device->SetRenderTargets(BackBufferTargets());
        m_Device->PresentFrame();
    }
    m_Shell.device->waitUntilIdle();
    uint8_t texels[64] = {};
    ASSERT_TRUE(single->mainTexture->getBytes(texels, 16, MTLRegionMake2D(0, 0, 4, 4), 0));
    EXPECT_EQ(texels[0], 0);
    EXPECT_EQ(texels[2], 255);
    // Byte 63 is the alpha of the last texel, 15 * 4 + 3, which shows that the copy reached the
    // far corner.
    EXPECT_EQ(texels[63], 255);

    m_Device->SetRenderSurfaceName(msaa, "Glow");
    EXPECT_EQ(msaa->mainTexture->label(), "Glow MSAA");
    EXPECT_EQ(msaa->resolveTexture->label(), "Glow MSAA resolved");
    // Named through the texture ID, so the device has to find the surface's texture from it.
    m_Device->SetTextureName(single->textureID, "Plain");
    EXPECT_EQ(single->mainTexture->label(), "Plain");
}
} // namespace

namespace
{
// The single-sample flag is dropped in one case: the surface is attached and the GPU cannot store
// and resolve in one action. A surface that is not attached may take the flag, and so may any
// surface when the combined action exists.
TEST_F(MetalPassesTest, RenderingAtOneSampleIsRefusedForAnAttachedSurfaceWithoutStoreAndResolve)
{
    struct Case
    {
        bool storeAndResolve;
        bool attached;
        bool keepsSingleSample;
    };
    const Case cases[] = {{false, true, false}, {false, false, true}, {true, true, true}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().metalCaps.hasStoreAndResolve = c.storeAndResolve;
        RenderSurfaceMetal* color = PassesColorSurface(4, 4, 4, kFormatRGBA8_UNorm);
        ASSERT_NE(color->mainTexture, nullptr);
        m_Device->SetRenderTargets(c.attached ? Targets(color, nullptr) : BackBufferTargets());
        // The extra bit 1 shows that a refusal removes just the single-sample flag and not the
        // whole value.
        m_Device->SetRenderSurfaceFlags(color, kMetalSurfaceRenderSingleSample | 1u);
        EXPECT_EQ((color->renderFlags & kMetalSurfaceRenderSingleSample) != 0, c.keepsSingleSample)
            << c.storeAndResolve << " " << c.attached;
        EXPECT_NE(color->renderFlags & 1u, 0u) << "other bits are kept";
        m_Device->SetRenderTargets(BackBufferTargets());
    }
}
} // namespace

namespace
{
// The display's depth buffer as the back buffer's depth attachment, and what happens when the
// display has none or one that does not fit its drawable (64 x 32 in the test shell).
TEST_F(MetalPassesTest, TheBackBufferRendersIntoTheDisplaysDepthTexture)
{
    // The same size as the drawable, which the device requires before it attaches a display's
    // depth.
    m_Shell.GiveDisplayDepth(64, 32);
    MTLTexture* depth = m_Shell.depth.mainTexture;
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    const ColorRGBAf black(0, 0, 0, 1);
    m_Device->Clear(7, &black, 1.0f, 3);
    MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    const MTLRenderPassDescriptor& pass = encoder->passDescriptor();
    EXPECT_EQ(pass.colorAttachments[0].texture()->width(), 64u);
    EXPECT_EQ(pass.depthAttachment.texture(), depth);
    // A combined depth and stencil texture has to be set in both attachments.
    EXPECT_EQ(pass.stencilAttachment.texture(), depth) << "the format carries stencil";
    EXPECT_EQ(pass.depthAttachment.loadAction, MTLLoadActionClear);
    EXPECT_EQ(pass.depthAttachment.clearDepth, 0.0);
    EXPECT_EQ(pass.stencilAttachment.clearStencil, 3u);
    m_Device->PresentFrame();
}

// After a resize the device must pick up the new depth texture at the next frame and drop its
// references to the old one.
TEST_F(MetalPassesTest, TheBackBufferDepthFollowsTheDisplaysRecreatedTexture)
{
    m_Shell.GiveDisplayDepth(64, 32);
    MTLTexture* first = m_Shell.depth.mainTexture;
    // The test's own reference keeps the old texture alive, so that its count can be read after
    // the others have let go.
    first->retain();
    const uint32_t heldByShell = first->retainCount();
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        ASSERT_NE(m_Device->EnsureRenderEncoder(), nullptr);
        m_Device->PresentFrame();
    }
    // The display is resized between frames: a new drawable size and a new depth texture.
    m_Shell.layer->setDrawableSize(128, 64);
    m_Shell.GiveDisplayDepth(128, 64);
    // The shell's surface records carry their size separately from the textures, so they are
    // brought in line with the new drawable by hand.
    for (RenderSurfaceMetal* surface : {&m_Shell.color, &m_Shell.depth})
    {
        surface->width = surface->scaledWidth = 128;
        surface->height = surface->scaledHeight = 64;
    }
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(encoder->passDescriptor().depthAttachment.texture(), m_Shell.depth.mainTexture);
        EXPECT_EQ(encoder->passDescriptor().colorAttachments[0].texture()->width(), 128u);
        EXPECT_EQ(m_Device->GetBackBufferDepthSurface()->width, 128);
        m_Device->PresentFrame();
    }
    // Work still in flight may hold the old texture, so the count is read after the device is
    // idle.
    m_Shell.device->waitUntilIdle();
    EXPECT_LT(first->retainCount(), heldByShell) << "the old depth texture is let go by the shell and the device";
    first->release();
}

// A depth buffer that is missing, too small or multisampled must not stop the frame: the pass
// opens with colour alone. A mismatch is logged, a missing depth buffer is not.
TEST_F(MetalPassesTest, TheBackBufferDrawsWithoutDepthWhenTheDisplayHasNoneThatFits)
{
    struct Case
    {
        const char* name;
        int width, height, samples;
        bool logged;
    };
    const Case cases[] = {
        {"no depth buffer", 0, 0, 1, false},
        {"half the drawable's size", 32, 16, 1, true},
        {"multisampled", 64, 32, 4, true},
    };
    for (const Case& c : cases)
    {
        // Takes the fixture down and sets it up again by hand. The calls stay paired with those
        // that the test framework makes around the test, and the display's depth is removed while
        // no device is using it.
        TearDown();
        SetDisplaySurfaceTexture(m_Shell.depth, nullptr);
        SetUp(); // a new device: each says the mismatch once
        if (c.width != 0)
            m_Shell.GiveDisplayDepth(static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height), c.samples);
        LogCapture log;
        // The second frame is there to show that the message is not repeated.
        for (int frame = 0; frame < 2; ++frame)
        {
            NSAutoreleasePool pool;
            m_Device->BeginFrame();
            MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
            ASSERT_NE(encoder, nullptr) << c.name;
            EXPECT_EQ(encoder->passDescriptor().depthAttachment.texture(), nullptr) << c.name;
            EXPECT_EQ(encoder->passDescriptor().stencilAttachment.texture(), nullptr) << c.name;
            m_Device->PresentFrame();
        }
        const std::string text = log.Text();
        const std::string said = "does not match its drawable";
        const size_t first = text.find(said);
        EXPECT_EQ(first != std::string::npos, c.logged) << c.name << text;
        if (first != std::string::npos)
        {
            EXPECT_EQ(text.find(said, first + 1), std::string::npos) << c.name << ": said once " << text;
        }
    }
}

// Memoryless contents exist just while the pass runs, so Metal can neither load nor store them.
// The setup asks for both, and the device has to replace them with a clear and DontCare, for the
// stencil as well.
TEST_F(MetalPassesTest, AMemorylessDisplayDepthIsNeitherLoadedNorStored)
{
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = MTLPixelFormatDepth32Float_Stencil8;
    descriptor.width = 64;
    descriptor.height = 32;
    descriptor.usage = MTLTextureUsageRenderTarget;
    descriptor.storageMode = MTLStorageModeMemoryless;
    MTLTexture* texture = m_Shell.device->newTextureWithDescriptor(&descriptor);
    ASSERT_NE(texture, nullptr);
    SetDisplaySurfaceTexture(m_Shell.depth, texture);
    // The display surface holds its own reference by now, so the texture remains valid in the
    // checks below.
    texture->release();
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    GfxRenderTargetSetup setup = BackBufferTargets();
    setup.depthLoadAction = kLoadActionLoad;
    setup.depthStoreAction = kStoreActionStore;
    m_Device->SetRenderTargets(setup);
    MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    const MTLRenderPassDescriptor& pass = encoder->passDescriptor();
    ASSERT_EQ(pass.depthAttachment.texture(), m_Shell.depth.mainTexture);
    EXPECT_EQ(pass.depthAttachment.loadAction, MTLLoadActionClear);
    EXPECT_EQ(pass.depthAttachment.storeAction, MTLStoreActionDontCare);
    EXPECT_EQ(pass.stencilAttachment.storeAction, MTLStoreActionDontCare);
    m_Device->PresentFrame();
}

// Follows the retain counts of the display's textures, to show that setting the back buffer
// repeatedly neither piles up references nor drops one too many.
TEST_F(MetalPassesTest, BackBufferProxiesHoldTheirOwnReferencesToTheDisplaysTextures)
{
    m_Shell.GiveDisplayDepth(64, 32);
    MTLTexture* depth = m_Shell.depth.mainTexture;
    const uint32_t before = depth->retainCount();
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        m_Device->SetBackBufferColorDepthSurface(&m_Shell.color, &m_Shell.depth);
        // Repeated on purpose: the second call must let go of what the first one took, or the
        // count below would be higher than before + 2.
        m_Device->SetBackBufferColorDepthSurface(&m_Shell.color, &m_Shell.depth);
        EXPECT_EQ(AsMetalSurface(m_Device->GetBackBufferDepthSurface())->mainTexture, depth);
        m_Device->PresentFrame();
    }
    m_Shell.device->waitUntilIdle();
    // Main and stencil references of the depth proxy, whatever the number of copies.
    EXPECT_EQ(depth->retainCount(), before + 2);

    // A render texture set as the back buffer's colour is held until the next frame's display
    // surfaces replace it.
    RenderSurfaceMetal* target = PassesColorSurface(64, 32, 1, kFormatRGBA8_UNorm);
    ASSERT_NE(target->mainTexture, nullptr);
    const uint32_t targetBefore = target->mainTexture->retainCount();
    {
        NSAutoreleasePool pool;
        m_Device->SetBackBufferColorDepthSurface(target, &m_Shell.depth);
        // One more reference, for the colour alone. It keeps the texture alive while the back
        // buffer renders into it.
        EXPECT_EQ(target->mainTexture->retainCount(), targetBefore + 1);
        m_Device->PresentFrame();
    }
    {
        NSAutoreleasePool pool;
        // Starting a frame puts the display's surfaces back in place, which gives up the reference
        // to the render texture.
        m_Device->BeginFrame();
        m_Device->PresentFrame();
    }
    m_Shell.device->waitUntilIdle();
    EXPECT_EQ(target->mainTexture->retainCount(), targetBefore);
    EXPECT_EQ(depth->retainCount(), before + 2);
}
} // namespace
