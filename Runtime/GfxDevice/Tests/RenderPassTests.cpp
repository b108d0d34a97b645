// Render surfaces, render targets and the render-pass emulation of the device base, on the null
// device: creation and destruction with scaling registration, target validation, the active
// target queries and back-buffer proxies, pass validation messages, the load and store plan of
// each sub-pass, input attachments as global textures, and resolves at the end.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/SurfaceScaleManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Holds the device and the surfaces made through Color and Depth, and destroys those surfaces when
// a test ends. GoogleTest builds a new fixture for each test, so the device's recorded calls start
// afresh and exact counts such as 1u hold. A test that calls the device's create functions
// directly gets a surface that is not on this list and has to destroy it itself.
class RenderPassTest : public ::testing::Test
{
protected:
    ~RenderPassTest() override
    {
        // The destructor body runs before the members are destroyed, so the device still exists
        // here. The loop variable is a reference because DestroyRenderSurface sets the caller's
        // pointer to null.
        for (RenderSurfaceBase*& surface : m_Surfaces)
            device.DestroyRenderSurface(surface);
    }

    RenderSurfaceBase* Color(int width, int height, int samples = 1)
    {
        return Keep(device.CreateRenderColorSurface(0, width, height, samples, 1, -1, 2, kFormatRGBA8_UNorm, 0));
    }
    RenderSurfaceBase* Depth(int width, int height, int samples = 1)
    {
        return Keep(device.CreateRenderDepthSurface(0, width, height, samples, 1, 2, 2, 0));
    }
    // The empty initialiser zeroes whatever the three assignments leave out, clearValue included.
    // A test that needs another clear value writes it into the setup after pushing the attachment.
    static RenderPassSetup::Attachment Attach(RenderSurfaceBase* surface, int load, int store)
    {
        RenderPassSetup::Attachment attachment = {};
        attachment.surface = surface;
        attachment.loadAction = load;
        attachment.storeAction = store;
        return attachment;
    }
    // Both lists hold indices into RenderPassSetup::attachments, and their order becomes the slot
    // order. Writes({1}, {0}) puts attachment 1 in colour slot 0 and reads attachment 0 as input
    // 0. The depth attachment is not listed here, since it is set once for the whole pass. The
    // lists must fit the sub-pass's own arrays.
    static RenderPassSetup::SubPass Writes(std::initializer_list<int> colors, std::initializer_list<int> inputs = {})
    {
        RenderPassSetup::SubPass subPass = {};
        for (int c : colors)
            subPass.colors[subPass.colorCount++] = c;
        for (int i : inputs)
            subPass.inputs[subPass.inputCount++] = i;
        return subPass;
    }

    NullGfxDevice device;

private:
    // Returns the pointer it was given, so a create call can be wrapped in a single expression.
    // The list keeps its own copy of the pointer: a test that destroyed a kept surface through
    // another copy would leave a stale entry for the destructor.
    RenderSurfaceBase* Keep(RenderSurfaceBase* surface)
    {
        m_Surfaces.push_back(surface);
        return surface;
    }
    std::vector<RenderSurfaceBase*> m_Surfaces;
};
} // namespace

// Each row holds a setup that must be refused, with the message expected for it. After a refusal
// the sub-pass index must stay at -1 and the back end must not have been asked to begin a pass.
TEST_F(RenderPassTest, ValidationReportsTheFirstFaultAndThePassDoesNotBegin)
{
    RenderSurfaceBase* big = Color(256, 256);
    RenderSurfaceBase* small = Color(128, 128);
    RenderSurfaceBase* empty = Color(0, 0);
    RenderSurfaceBase* multisampled = Color(256, 256, 4);
    RenderSurfaceBase* depth = Depth(256, 256);
    // A depthAttachment of -1 means the pass has no depth; otherwise it is an index into
    // attachments.
    struct Case
    {
        const char* message;
        std::vector<RenderSurfaceBase*> attachments;
        std::vector<RenderPassSetup::SubPass> subPasses;
        int depthAttachment;
    };
    // In the first row the sub-pass names index 0 of an empty list, yet the message expected is
    // the one about missing attachments. In the size row the 128x128 surface is compared with
    // attachment 0 and reported as attachment 1. In the seventh row attachment 1 is a valid depth
    // attachment, and the fault is that the sub-pass also writes it as colour. The last row has
    // two attachments, so 0 and 1 are valid and 2 is out of range.
    const Case cases[] = {
        {"BeginRenderPass: No attachments specified", {}, {Writes({0})}, -1},
        {"BeginRenderPass: No subpasses specified", {big}, {}, -1},
        {"BeginRenderPass: Attachment surface == NULL", {big, nullptr}, {Writes({0})}, -1},
        {"BeginRenderPass: Attachment resolutions must match: (256x256) vs (128x128) in attachment 1",
         {big, small},
         {Writes({0, 1})},
         -1},
        {"BeginRenderPass: Attachment AA sample counts must match", {big, multisampled}, {Writes({0, 1})}, -1},
        {"BeginRenderPass: Cannot use color surface as depth attachment", {big}, {Writes({0})}, 0},
        {"BeginRenderPass: Cannot use depth surface as color attachment", {big, depth}, {Writes({0, 1})}, 1},
        {"BeginRenderPass: Attachment index 2 out of range", {big, depth}, {Writes({2})}, 1},
    };
    for (const Case& c : cases)
    {
        RenderPassSetup setup;
        for (RenderSurfaceBase* surface : c.attachments)
            setup.attachments.push_back(Attach(surface, kLoadActionLoad, kStoreActionStore));
        for (const RenderPassSetup::SubPass& subPass : c.subPasses)
            setup.subPasses.push_back(subPass);
        setup.depthAttachment = c.depthAttachment;
        // Created inside the loop and before the call, so each row is matched against its own
        // messages and not those of the row before.
        LogCapture capture;
        device.BeginRenderPass(setup);
        EXPECT_TRUE(capture.Contains(c.message)) << c.message << "\n" << capture.Text();
        EXPECT_EQ(-1, device.GetCurrentSubPassIndex()) << c.message;
        // The count runs on over the rows, so one pass that wrongly began would fail this check in
        // its own row and in each row after it.
        EXPECT_EQ(0u, device.CountCalls("BeginRenderPassImpl")) << c.message;
    }

    // A 0 x 0 attachment is not compared.
    RenderPassSetup setup;
    setup.attachments.push_back(Attach(big, kLoadActionLoad, kStoreActionStore));
    setup.attachments.push_back(Attach(empty, kLoadActionLoad, kStoreActionStore));
    setup.subPasses.push_back(Writes({0, 1}));
    LogCapture capture;
    device.BeginRenderPass(setup);
    // An empty log together with index 0 shows that 256x256 beside 0x0 was accepted and the pass
    // began.
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(0, device.GetCurrentSubPassIndex());
    device.EndRenderPass();
}

// Follows three attachments through two sub-passes. The caller's load action applies where an
// attachment is first used, and later uses load what was stored. A store happens when a later
// sub-pass still needs the contents, even if the caller asked for don't care. So gbuffer is stored
// after sub-pass 0, and lit is cleared in 0 and loaded in 1.
TEST_F(RenderPassTest, EachSubPassLoadsAndStoresWhatLaterSubPassesNeed)
{
    RenderSurfaceBase* gbuffer = Color(64, 64);
    RenderSurfaceBase* lit = Color(64, 64);
    RenderSurfaceBase* depth = Depth(64, 64);
    RenderPassSetup setup;
    // 0: don't care, written in 0 and read in 1. 1: cleared, written in 0 and 1. 2: depth, cleared.
    setup.attachments.push_back(Attach(gbuffer, kLoadActionDontCare, kStoreActionDontCare));
    setup.attachments.push_back(Attach(lit, kLoadActionClear, kStoreActionStore));
    setup.attachments.push_back(Attach(depth, kLoadActionClear, kStoreActionDontCare));
    const float clearDepth = 0.5f;
    const uint32_t clearStencil = 7;
    // For a depth attachment the clear value holds the depth as a float at the start and the
    // stencil as a 32-bit integer at clearValue + 4. The recorded clear below must give back the
    // same 0.5 and 7.
    memcpy(setup.attachments[2].clearValue, &clearDepth, 4);
    memcpy(setup.attachments[2].clearValue + 4, &clearStencil, 4);
    setup.depthAttachment = 2;
    setup.subPasses.push_back(Writes({0, 1}));
    // Sub-pass 1 writes only attachment 1, so lit moves from colour slot 1 to slot 0, and gbuffer
    // turns from a target into an input.
    setup.subPasses.push_back(Writes({1}, {0}));

    device.BeginRenderPass(setup);
    // Held by reference, so the checks on it all come before NextSubPass puts other targets in
    // place.
    const GfxRenderTargetSetup& first = device.GetActiveRenderTargetSetup();
    EXPECT_EQ(kRenderTargetFromPassEmulation, first.flags);
    ASSERT_EQ(2u, first.colorCount);
    EXPECT_EQ(gbuffer, first.color[0]);
    EXPECT_EQ(kLoadActionDontCare, first.colorLoadAction[0]);
    EXPECT_EQ(kStoreActionStore, first.colorStoreAction[0]) << "read as input later";
    EXPECT_EQ(kLoadActionClear, first.colorLoadAction[1]);
    EXPECT_EQ(kLoadActionClear, first.depthLoadAction);
    EXPECT_EQ(kStoreActionStore, first.depthStoreAction) << "depth is used by the next sub-pass";
    // Asserted rather than expected, because calling back() on an empty list would be undefined.
    ASSERT_FALSE(device.GetClears().empty());
    EXPECT_EQ(kGfxClearAll, device.GetClears().back().flags);
    EXPECT_FLOAT_EQ(0.5f, device.GetClears().back().depth);
    EXPECT_EQ(7u, device.GetClears().back().stencil);

    // Taken after the clears of sub-pass 0, so any clear made by the next sub-pass would show as a
    // difference.
    const size_t clears = device.GetClears().size();
    device.NextSubPass();
    const GfxRenderTargetSetup& second = device.GetActiveRenderTargetSetup();
    ASSERT_EQ(1u, second.colorCount);
    EXPECT_EQ(lit, second.color[0]);
    EXPECT_EQ(kLoadActionLoad, second.colorLoadAction[0]) << "cleared in sub-pass 0 already";
    // Neither sub-pass names depth in its lists, but depthAttachment binds it in both. It is
    // therefore cleared and stored in sub-pass 0, then loaded here.
    EXPECT_EQ(kLoadActionLoad, second.depthLoadAction);
    EXPECT_EQ(kStoreActionDontCare, second.depthStoreAction) << "no later use";
    EXPECT_EQ(clears, device.GetClears().size()) << "nothing cleared twice";

    // Past the last sub-pass: reported, targets unchanged; the pass still ends normally.
    LogCapture capture;
    // Sub-pass 1 is the last of two, so the next step has nowhere to go. The count is taken first
    // to show that the refused step sets no targets.
    const size_t targetChanges = device.CountCalls("SetRenderTargetsImpl");
    device.NextSubPass();
    EXPECT_TRUE(capture.Contains("NextSubPass: Already at the last subpass"));
    EXPECT_EQ(targetChanges, device.CountCalls("SetRenderTargetsImpl"));
    device.EndRenderPass();
    EXPECT_EQ(-1, device.GetCurrentSubPassIndex());
    // The pass is already over, so both calls are outside it and each must report that under its
    // own name.
    device.EndRenderPass();
    device.NextSubPass();
    EXPECT_TRUE(capture.Contains("EndRenderPass: Not inside a renderpass"));
    EXPECT_TRUE(capture.Contains("NextSubPass: Not inside a renderpass"));
}

// A resolve needs a multisampled source and a resolve target. The msaa surface has both, single
// has a target but one sample, and unresolvable has four samples but no target. Each faulty
// surface thus lacks exactly one of the two.
TEST_F(RenderPassTest, ResolvesAtTheEndSkipOnlyTheFaultyAttachments)
{
    RenderSurfaceBase* msaa = Color(32, 32, 4);
    RenderSurfaceBase* single = Color(32, 32);
    RenderSurfaceBase* target = Color(32, 32);
    RenderSurfaceBase* unresolvable = Color(32, 32, 4);
    msaa->resolveSurface = target;
    single->resolveSurface = target;
    RenderPassSetup setup;
    setup.attachments.push_back(Attach(msaa, kLoadActionClear, kStoreActionResolve));
    setup.subPasses.push_back(Writes({0}));
    device.BeginRenderPass(setup);
    // The caller asked only for a resolve, but the resolve is made in EndRenderPass, so the
    // samples must be kept until then. The emulated setup therefore says store.
    EXPECT_EQ(kStoreActionStore, device.GetActiveRenderTargetSetup().colorStoreAction[0]) << "resolved at the end";
    device.EndRenderPass();
    EXPECT_EQ(1u, device.CountCalls("ResolveColorSurface"));

    // Separate passes: only same-sized, same-sample attachments share one.
    for (RenderSurfaceBase* surface : {single, unresolvable})
    {
        RenderPassSetup faulty;
        faulty.attachments.push_back(Attach(surface, kLoadActionLoad, kStoreActionStoreAndResolve));
        faulty.subPasses.push_back(Writes({0}));
        // The capture spans both begin and end, so the test does not fix which of the two calls
        // reports the fault.
        LogCapture capture;
        device.BeginRenderPass(faulty);
        device.EndRenderPass();
        EXPECT_NE("", capture.Text());
    }
    // Still the one resolve from the msaa pass: neither faulty pass added another.
    EXPECT_EQ(1u, device.CountCalls("ResolveColorSurface"));
}

// Refused setups must be stopped before they reach the back end, and a valid setup must then be
// bound and passed on once.
TEST_F(RenderPassTest, SetRenderTargetsRefusesSurfacesOfTheWrongKind)
{
    RenderSurfaceBase* color = Color(16, 16);
    RenderSurfaceBase* depth = Depth(16, 16);
    struct Case
    {
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
        const char* message;
    };
    // Each row has one wrong slot. The first puts a depth surface in colour slot 0 and has no
    // depth; the second has a valid colour target and repeats it as depth.
    const Case cases[] = {
        {depth, nullptr, "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {color, color, "SetRenderTargets: Cannot set a color surface as a depth render target"},
    };
    for (const Case& c : cases)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = c.color;
        setup.colorCount = 1;
        setup.depth = c.depth;
        setup.mipLevel = 3;
        LogCapture capture;
        device.SetRenderTargets(setup);
        EXPECT_TRUE(capture.Contains(c.message)) << c.message;
        EXPECT_EQ(0u, device.CountCalls("SetRenderTargetsImpl"));
    }
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.mipLevel = 2;
    setup.cubeFace = 4;
    device.SetRenderTargets(setup);
    EXPECT_EQ(color, device.GetActiveRenderColorSurface(0));
    EXPECT_EQ(depth, device.GetActiveRenderDepthSurface());
    // Exactly 1, since the two refused setups added nothing to the count.
    EXPECT_EQ(1u, device.CountCalls("SetRenderTargetsImpl"));
}

TEST_F(RenderPassTest, SurfacesRegisterForScalingOnlyWhenTheyExist)
{
    SurfaceScaleManager& scaling = SurfaceScaleManager::Get();
    // The manager is shared by the whole process and may already hold surfaces, so the counts
    // below are compared with this one and not with zero.
    const size_t before = scaling.GetRegisteredCount();
    // A 64 x 32 surface has the levels 64, 32, 16, 8, 4, 2 and 1 along its longer side, seven in
    // all, and the limit of 3 cuts that to three. The no-store flag sets both the load and the
    // store action to don't care.
    RenderSurfaceBase* scaled =
        device.CreateRenderColorSurface(0, 64, 32, 1, 1, 3, 2, kFormatRGBA8_UNorm,
                                        kSurfaceCreateDynamicScale | kSurfaceCreateMipmap | kSurfaceCreateNoStore);
    EXPECT_EQ(before + 1, scaling.GetRegisteredCount());
    EXPECT_EQ(3, scaled->mipCount) << "limited from 7";
    EXPECT_EQ(kLoadActionDontCare, scaled->loadAction);
    EXPECT_EQ(kStoreActionDontCare, scaled->storeAction);
    // Asks for dynamic scaling, but the no-scale-depth flag overrides that, so the registered
    // count does not rise.
    RenderSurfaceBase* excluded =
        device.CreateRenderDepthSurface(0, 64, 32, 1, 1, 2, 2, kSurfaceCreateDynamicScale | kSurfaceCreateNoScaleDepth);
    device.SetFailSurfaceCreation(true);
    // A failed creation still returns a record, marked with kSurfaceCreateFailed. The caller must
    // check the flag instead of testing for null, and must still destroy the record.
    RenderSurfaceBase* failed =
        device.CreateRenderColorSurface(0, 64, 32, 1, 1, -1, 2, kFormatRGBA8_UNorm, kSurfaceCreateDynamicScale);
    EXPECT_NE(0u, failed->flags & kSurfaceCreateFailed);
    EXPECT_EQ(before + 1, scaling.GetRegisteredCount()) << "excluded depth and failed surface stay out";
    device.DestroyRenderSurface(failed);
    device.DestroyRenderSurface(excluded);
    device.DestroyRenderSurface(scaled);
    EXPECT_EQ(nullptr, scaled);
    // Three surfaces are destroyed but one was registered, so the count falls by one, back to
    // where it began.
    EXPECT_EQ(before, scaling.GetRegisteredCount());

    // A back-buffer proxy is not the caller's to destroy.
    RenderSurfaceBase proxy = {};
    proxy.backBuffer = 1;
    RenderSurfaceBase* pointer = &proxy;
    device.DestroyRenderSurface(pointer);
    EXPECT_EQ(&proxy, pointer);
    // The three are failed, excluded and scaled; the proxy never reaches the platform call.
    EXPECT_EQ(3u, device.CountCalls("DestroyRenderSurfacePlatform"));
}

TEST_F(RenderPassTest, ActiveTargetQueriesAnswerFromTheBoundSurfaces)
{
    EXPECT_EQ(0, device.GetActiveRenderTargetWidth()) << "nothing bound";
    EXPECT_FALSE(device.IsRenderingToBackBuffer());
    GfxRenderTargetSetup setup;
    setup.color[0] = Color(320, 200);
    setup.color[1] = Color(320, 200);
    setup.colorCount = 2;
    setup.depth = Depth(320, 200);
    device.SetRenderTargets(setup);

    // Zeroed beforehand, so a null in slot 2 shows that the query wrote only the two bound
    // colours.
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    ASSERT_EQ(2, device.GetActiveRenderTargets(colors, &depth));
    EXPECT_EQ(setup.color[0], colors[0]);
    EXPECT_EQ(setup.color[1], colors[1]);
    EXPECT_EQ(nullptr, colors[2]) << "nothing past the count is written";
    EXPECT_EQ(setup.depth, depth);
    EXPECT_EQ(320, device.GetActiveRenderTargetWidth());
    EXPECT_EQ(200, device.GetActiveRenderTargetHeight());
    EXPECT_FALSE(device.IsRenderingToBackBuffer());
}

// The device keeps its own copies of the back end's surfaces and marks them as back buffer.
// Setting the surfaces again refreshes the same copies, so pointers handed out earlier stay valid.
TEST_F(RenderPassTest, BackBufferProxiesCopyTheBackEndsSurfacesAndSurviveDestruction)
{
    EXPECT_EQ(nullptr, device.GetBackBufferColorSurface());
    RenderSurfaceBase* color = Color(640, 480);
    RenderSurfaceBase* depth = Depth(640, 480);
    // A recognisable value, to show that the fields are copied into the proxy.
    color->textureID = 5;
    device.SetBackBufferColorDepthSurface(color, depth);
    RenderSurfaceBase* proxy = device.GetBackBufferColorSurface();
    RenderSurfaceBase* depthProxy = device.GetBackBufferDepthSurface();
    ASSERT_NE(nullptr, proxy);
    ASSERT_NE(nullptr, depthProxy);
    EXPECT_NE(color, proxy) << "a copy, not the back end's record";
    EXPECT_EQ(5u, proxy->textureID);
    EXPECT_EQ(640, proxy->width);
    EXPECT_EQ(1, proxy->backBuffer);
    EXPECT_EQ(0, color->backBuffer) << "the source stays as it was";
    EXPECT_EQ(1, proxy->colorSurface);
    EXPECT_EQ(0, depthProxy->colorSurface);
    EXPECT_EQ(1, depthProxy->backBuffer);

    // The proxy must take the new width only through the second call, and its address must not
    // change.
    color->width = 1024;
    device.SetBackBufferColorDepthSurface(color, depth);
    EXPECT_EQ(proxy, device.GetBackBufferColorSurface()) << "set again in place";
    EXPECT_EQ(1024, proxy->width);

    // A second pointer is passed because DestroyRenderSurface may null its argument, while proxy
    // is still needed for the comparison and for the binding below.
    RenderSurfaceBase* doomed = proxy;
    device.DestroyRenderSurface(doomed);
    EXPECT_EQ(proxy, doomed) << "a proxy is not destroyed";

    GfxRenderTargetSetup setup;
    setup.color[0] = proxy;
    setup.colorCount = 1;
    setup.depth = depthProxy;
    device.SetRenderTargets(setup);
    EXPECT_TRUE(device.IsRenderingToBackBuffer());
}

// Each switch must be recorded once under its own name. The two load-state resets are called as
// well, but their counts are not checked.
TEST_F(RenderPassTest, TheNullDeviceRecordsTheSurfaceSwitches)
{
    RenderSurfaceBase* color = Color(64, 64);
    RenderSurfaceBase* depth = Depth(64, 64);
    device.DiscardContents(color);
    device.SetRenderSurfaceColorOption(color, false);
    device.SetRenderSurfaceDepthOption(depth, false);
    device.SetRenderSurfaceSampler(color, 1, 4, true, 0.0f);
    device.SetRenderDepthSurfaceSampler(depth, true, 1, 1, false, 0.0f);
    device.SetRenderSurfaceUsage(color, 4);
    device.ResetActiveTargetsLoadState();
    device.ResetSurfaceLoadState(color);
    for (const char* name : {"DiscardContents", "SetRenderSurfaceColorOption", "SetRenderSurfaceDepthOption",
                             "SetRenderSurfaceSampler", "SetRenderDepthSurfaceSampler", "SetRenderSurfaceUsage"})
        EXPECT_EQ(1u, device.CountCalls(name)) << name;
    EXPECT_NE(nullptr, color) << "discarding keeps the surface";
}

TEST_F(RenderPassTest, TheDefaultColorSurfaceKeepsTheWholeMipChain)
{
    RenderSurfaceBase* surface =
        device.CreateRenderColorSurfaceDefault(0, 256, 64, 1, 1, 2, kFormatRGBA8_UNorm, kSurfaceCreateMipmap);
    ASSERT_NE(nullptr, surface);
    // The longer side decides: 256, 128, 64, 32, 16, 8, 4, 2 and 1 make nine levels, with the
    // shorter side of 64 reaching 1 earlier.
    EXPECT_EQ(9, surface->mipCount);
    device.DestroyRenderSurface(surface);
    EXPECT_EQ(nullptr, surface);
}

// No separate view object exists here: allocation gives null, initialising points the view at the
// surface, and releasing only clears that pointer. The surface still belongs to the fixture, which
// destroys it later.
TEST_F(RenderPassTest, ADirectDevicesSurfaceViewIsTheSurfaceItself)
{
    RenderSurfaceBase* surface = Color(32, 32);
    EXPECT_EQ(nullptr, device.AllocRenderSurfaceView());
    RenderSurfaceBase* view = nullptr;
    device.InitRenderSurfaceView(view, surface, 0);
    EXPECT_EQ(surface, view);
    device.ReleaseRenderSurfaceView(view);
    EXPECT_EQ(nullptr, view);
    EXPECT_EQ(32, surface->width) << "releasing the view leaves the surface";
}

TEST_F(RenderPassTest, InputAttachmentsBecomeTheGlobalFramebufferInputTextures)
{
    // The context is global, so the test creates one only if none exists and deletes only the one
    // it created. The && skips creation when a context is already there.
    const bool ownContext = GetGlobalShaderPassContextPtr() == nullptr && CreateGlobalShaderPassContext();
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    ASSERT_NE(nullptr, context);
    RenderSurfaceBase* albedo = Color(16, 16);
    RenderSurfaceBase* normals = Color(16, 16);
    RenderSurfaceBase* lit = Color(16, 16);
    albedo->textureID = 901;
    normals->textureID = 902;
    RenderPassSetup setup;
    for (RenderSurfaceBase* surface : {albedo, normals, lit})
        setup.attachments.push_back(Attach(surface, kLoadActionClear, kStoreActionDontCare));
    setup.subPasses.push_back(Writes({0, 1}));
    // The input list {1, 0} reverses the attachments on purpose. Input 0 must become normals with
    // texture 902, and input 1 albedo with 901; attachment order would give the opposite.
    setup.subPasses.push_back(Writes({2}, {1, 0}));

    const int32_t input0 = FastPropertyName::FromName("_TevraFBInput0").index;
    const int32_t input1 = FastPropertyName::FromName("_TevraFBInput1").index;
    device.BeginRenderPass(setup);
    EXPECT_EQ(-1, context->properties.FindPropertyIndex(input0, kShaderPropTexture)) << "sub-pass 0 reads nothing";
    device.NextSubPass();
    const int first = context->properties.FindPropertyIndex(input0, kShaderPropTexture);
    const int second = context->properties.FindPropertyIndex(input1, kShaderPropTexture);
    // A lookup gives -1 when the texture is not set, so both positions are asserted before
    // GetTextureAt uses them.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(902u, context->properties.GetTextureAt(first)->textureID) << "inputs in the sub-pass's order";
    EXPECT_EQ(2, context->properties.GetTextureAt(first)->dimension);
    EXPECT_EQ(901u, context->properties.GetTextureAt(second)->textureID);
    device.EndRenderPass();
    if (ownContext)
        DeleteGlobalShaderPassContext();
}
