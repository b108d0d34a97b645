/*
 * Runs recorded command buffers on the null device and checks what reached it: its call records,
 * its state, the pass context and the log. The fixture makes a fresh null device, render texture
 * pool and buffer for each test; a test records commands, executes them and then compares. Most
 * tests use ExecuteCommandBuffer, while those that look at temporary textures, node indices or
 * device state in between call prepare, execute and release themselves. Passing
 * kCommandBufferDontRestoreState is how a test sees the state the commands left, which would
 * otherwise be put back before it could look. Later tests cover fences, plug-in callbacks, compute
 * bindings, readbacks and the event lists that hold buffers.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/PluginCustomBlit.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/NullDevicePassShader.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// The callbacks are plain function pointers and cannot carry a test's own data, so they write to
// file-level lists. A test that uses this list clears it first.
std::vector<int> s_CommandBufferPluginEvents;
void CommandBufferPluginEvent(int eventID)
{
    s_CommandBufferPluginEvents.push_back(eventID);
}
int CommandBufferPluginEventWithData(int eventID, void* data)
{
    // Adds the value behind data to the event ID, so a single number shows that both arrived:
    // event 4 with 100 gives 104.
    s_CommandBufferPluginEvents.push_back(eventID + *static_cast<int*>(data));
    return 0;
}

// Stays empty as long as the device does not carry out plug-in blits, which is what the plug-in
// test checks.
std::vector<uint32_t> s_CommandBufferPluginBlits;
void CommandBufferPluginBlit(const PluginCustomBlitParams& parameters)
{
    s_CommandBufferPluginBlits.push_back(parameters.command);
}
std::vector<AsyncGPUReadbackRequest> s_CommandBufferReadbacks;
void CommandBufferReadbackDone(const AsyncGPUReadbackRequest& request)
{
    // Keeps a copy of the request; its node is null for a request that was refused.
    s_CommandBufferReadbacks.push_back(request);
}

// Owns the null device, the buffer and the textures for one test. Textures put into m_Made are
// destroyed in TearDown, so a test must not destroy those itself.
class CommandBufferExecutionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        SetGfxThreadingMode(0);
        ASSERT_TRUE(CreateNullGfxDevice());
        // The cast holds because CreateNullGfxDevice has just made this device. Tests need the
        // concrete type to read its call records.
        m_Device = static_cast<NullGfxDevice*>(&GetRealGfxDevice());
        GraphicsCaps& caps = GetGraphicsCaps();
        // Every format usage is allowed and the size limit raised, so that creating a render
        // texture does not fail on the caps of a device that draws nothing.
        for (uint32_t& usage : caps.formatUsage)
            usage = ~0u;
        caps.maxRenderTextureSize = 4096;
        // Any pool already there is replaced by a new one, so counts of pooled textures start from
        // nothing in each test. TearDown makes a pool again only if there was one before.
        m_HadPool = GetRenderBufferManagerPtr() != nullptr;
        CleanupRenderBufferManager();
        ASSERT_TRUE(InitializeRenderBufferManager());
        m_Buffer = RenderingCommandBuffer::Create(kMemRenderer, "Effects");
        m_Device->BeginFrame();
    }
    void TearDown() override
    {
        // Taken down in dependency order: the buffer, the frame, the textures, the pool, and the
        // device last, since the textures and the pool were made on it.
        m_Buffer->Release();
        m_Device->EndFrame();
        for (RenderTexture* texture : m_Made)
            DestroySingleObject(texture);
        CleanupRenderBufferManager();
        if (m_HadPool)
            InitializeRenderBufferManager();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    // A square colour render texture with default settings, already created on the device.
    // MakeTarget(16) gives 16 by 16 with one mip level, which the compute mip test relies on.
    RenderTexture* MakeTarget(int size)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(size);
        texture->SetHeight(size);
        EXPECT_TRUE(texture->Create());
        m_Made.push_back(texture);
        return texture;
    }
    // The number of calls recorded so far; taken before and after a run, an equal number means the
    // run made none.
    size_t Calls() const { return m_Device->GetCalls().size(); }

    NullGfxDevice* m_Device = nullptr;
    RenderingCommandBuffer* m_Buffer = nullptr;
    ShaderPassContext m_Context;
    GraphicsCaps m_SavedCaps;
    bool m_HadPool = false;
    std::vector<RenderTexture*> m_Made;
    LogCapture m_Log;
};

// Not even the saving and restoring of state may show up as a device call when there is nothing to
// run.
TEST_F(CommandBufferExecutionTest, AnEmptyStreamLeavesTheDeviceUntouched)
{
    const size_t before = Calls();
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(Calls(), before);
    EXPECT_TRUE(m_Context.keywords.IsEmpty());
}

TEST_F(CommandBufferExecutionTest, ADestroyedRendererDrawsNothing)
{
    MeshRenderer* renderer = CreateObjectFromCode<MeshRenderer>();
    const int32_t id = renderer->GetInstanceID();
    // Recorded while the renderer exists; it is destroyed before the run, when only its ID is left
    // in the stream.
    m_Buffer->DrawRenderer(id, 0, 0, -1);
    DestroySingleObject(renderer);
    const size_t draws = m_Device->GetDraws().size();
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(m_Device->GetDraws().size(), draws);
    EXPECT_EQ(m_Device->CountCalls("DrawBuffers"), 0u);
    // A renderer that has gone is an ordinary case, not an error, so nothing at all is logged.
    EXPECT_EQ(m_Log.Text(), "");
}

// Three runs with different outcomes for the active target: null for the back buffer, unchanged
// for a type that does not resolve, and the texture handed in. Each keeps the state, as restoring
// it would hide the result.
TEST_F(CommandBufferExecutionTest, BuiltinTargetsResolveByType)
{
    // Type 2 without a camera target is the back buffer; type 3 without a depth texture fails.
    RenderTexture* target = MakeTarget(16);
    // Starts from a target that is not null, so that ending at null proves the command did
    // something.
    RenderTexture::SetActive(target);
    m_Buffer->SetRenderTarget(RenderingCommandBuffer::BuiltinTarget(kBuiltinTargetCameraTarget));
    ExecuteCommandBuffer(*m_Buffer, m_Context, kCommandBufferDontRestoreState, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(m_Log.Text(), "");

    RenderTexture::SetActive(target);
    m_Buffer->Clear();
    m_Buffer->SetRenderTarget(RenderingCommandBuffer::BuiltinTarget(kBuiltinTargetDepth));
    ExecuteCommandBuffer(*m_Buffer, m_Context, kCommandBufferDontRestoreState, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(RenderTexture::GetActive(), target) << "a target that does not resolve changes nothing";
    EXPECT_TRUE(m_Log.Contains("CommandBuffer: built-in render texture type 3 not found while executing Effects "
                               "(SetRenderTarget)"));

    // Handed in by the camera, type 3 resolves.
    RenderTexture* depth = MakeTarget(8);
    CommandBufferBuiltinTargets builtins;
    builtins.targets[kBuiltinTargetDepth] = depth;
    // The same recording as the run before. Only the builtins record is new, so the type is looked
    // up per execution and not fixed when the command is recorded.
    ExecuteCommandBuffer(*m_Buffer, m_Context, kCommandBufferDontRestoreState, RenderingCommandBuffer::kGraphicsQueue,
                         nullptr, &builtins);
    EXPECT_EQ(RenderTexture::GetActive(), depth);
    // The active target is cleared before TearDown destroys the texture it points to.
    RenderTexture::SetActive(nullptr);
}

// Runs one recording twice, first with the state put back and then with flag bit 0, and looks at
// the target, the scissor and the depth bias.
TEST_F(CommandBufferExecutionTest, TargetsAreRestoredUnlessAskedToKeepThem)
{
    RenderTexture* target = MakeTarget(16);
    // The command stores an index into the buffer's list of render textures, so the texture has to
    // be added first and its index wrapped as a listed target.
    m_Buffer->SetRenderTarget(RenderingCommandBuffer::ListedTarget(m_Buffer->AddRenderTexture(target->GetInstanceID())));
    m_Buffer->EnableScissor(1, 2, 3, 4);
    m_Buffer->SetViewport(0, 0, 5, 5);
    m_Buffer->SetGlobalDepthBias(2.0f, 3.0f);
    RenderTexture::SetActive(nullptr);

    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the saved target comes back";
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    // Set to values that would fail the checks, so a getter that wrote nothing would be noticed.
    float bias = -1, slope = -1;
    m_Device->GetDepthBias(bias, slope);
    EXPECT_EQ(bias, 0.0f);
    EXPECT_EQ(slope, 0.0f);
    // The viewport is the exception among the commands used here: it stays at 5 by 5 although the
    // caller asked for restoring.
    EXPECT_EQ(m_Device->GetViewport(), Rectf(0, 0, 5, 5)) << "the viewport is not restored";

    ExecuteCommandBuffer(*m_Buffer, m_Context, kCommandBufferDontRestoreState, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(RenderTexture::GetActive(), target) << "flags bit 0 keeps the buffer's target";
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    EXPECT_EQ(m_Device->GetScissorRect(), Rectf(1, 2, 3, 4));
    RenderTexture::SetActive(nullptr);
}

// One name is allocated twice. Both textures are kept, and a lookup returns the first pair in the
// list, so the render target and the global texture under that name come from the first
// allocation.
TEST_F(CommandBufferExecutionTest, TemporaryTargetsArePairedByName)
{
    const int32_t name = FastPropertyName::FromName("_GlowTemp").index;
    RenderTextureDesc desc;
    desc.width = desc.height = 32;
    desc.depthFormat = 0;
    m_Buffer->ReleaseTemporaryRT(name); // never allocated: nothing happens
    // The two allocations differ only in filter mode, 1 and then 0, which is how the checks below
    // recognise the first.
    m_Buffer->GetTemporaryRT(name, desc, 1);
    m_Buffer->GetTemporaryRT(name, desc, 0);
    m_Buffer->SetRenderTarget(RenderingCommandBuffer::TemporaryTarget(name));
    m_Buffer->ClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);

    // Prepared and executed by hand, because ExecuteCommandBuffer would release the state, and its
    // temporary textures with it, before they could be examined.
    RenderingCommandBufferState* state = PrepareCommandBufferState(*m_Buffer, nullptr, nullptr, nullptr);
    ExecuteCommandBufferCommands(*m_Buffer, m_Context, *state, kCommandBufferDontRestoreState,
                                 RenderingCommandBuffer::kGraphicsQueue);
    ASSERT_EQ(state->m_OwnTempRTs.size(), 2u);
    EXPECT_NE(state->m_OwnTempRTs[0].texture, state->m_OwnTempRTs[1].texture);
    ASSERT_NE(state->FindTempRTPair(name), nullptr);
    EXPECT_EQ(state->FindTempRTPair(name)->texture, state->m_OwnTempRTs[0].texture);
    EXPECT_EQ(RenderTexture::GetActive(), state->m_OwnTempRTs[0].texture);
    EXPECT_EQ(state->m_OwnTempRTs[0].texture->GetSettings().m_FilterMode, 1);
    ASSERT_EQ(m_Device->GetClears().size(), 1u);
    EXPECT_EQ(m_Device->GetClears()[0].color, ColorRGBAf(1, 0, 0, 1));
    // Allocating a temporary also sets it as a global texture under its name, so shaders can read
    // it without a further command.
    EXPECT_NE(m_Context.properties.FindPropertyOffset(name, kShaderPropTexture), ShaderPropertySheet::kNotFound);
    // The first temporary is still the active target. It is cleared before the release gives the
    // texture back to the pool.
    RenderTexture::SetActive(nullptr);
    ReleaseCommandBufferState(state);

    // An unknown temporary name does not resolve and says so once.
    m_Buffer->Clear();
    m_Buffer->SetRenderTarget(RenderingCommandBuffer::TemporaryTarget(FastPropertyName::FromName("_Missing").index));
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_TRUE(m_Log.Contains("CommandBuffer: temporary render texture _Missing not found while executing Effects "
                               "(SetRenderTarget)"));
}

// Checks where each kind of global goes: named values and keywords to the pass context, built-in
// vectors and the culling switch to the device.
TEST_F(CommandBufferExecutionTest, GlobalsAndKeywordsReachThePassContext)
{
    const int32_t fade = FastPropertyName::FromName("_Fade").index;
    const int32_t weights = FastPropertyName::FromName("_Weights").index;
    const float sky[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float list[3] = {1, 2, 3};
    int32_t ambient = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_AmbientSky", &ambient));
    m_Buffer->SetGlobalFloat(fade, 0.75f);
    // A built-in vector is named by its table index combined with a tag bit pattern. The tag sends
    // the value to the device instead of the property sheet.
    m_Buffer->SetGlobalVector(static_cast<int32_t>(FastPropertyName::kBuiltinVectorTag | ambient), sky);
    m_Buffer->SetGlobalFloatArray(weights, list, 3);
    m_Buffer->SetShaderKeyword(17, true);
    m_Buffer->SetShaderKeyword(18, false);
    // Turned on beforehand, so that the recorded command to turn keyword 18 off has something to
    // change.
    m_Context.keywords.Enable(18);
    m_Buffer->SetInvertCulling(true);
    const int32_t lights = FastPropertyName::FromName("_LightBuffer").index;
    m_Buffer->SetGlobalBuffer(lights, 12);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_NE(m_Context.properties.FindPropertyOffset(lights, kShaderPropBuffer), ShaderPropertySheet::kNotFound);
    const int index = m_Context.properties.FindPropertyIndex(fade, kShaderPropFloat);
    ASSERT_GE(index, 0);
    EXPECT_EQ(m_Context.properties.GetFloatAt(index), 0.75f);
    // Component 2 of the recorded vector (0.1, 0.2, 0.3, 0.4) is 0.3.
    EXPECT_EQ(m_Device->GetBuiltinShaderValues().vectors[ambient][2], 0.3f) << "a built-in vector goes to the device";
    // The same tagged name must not appear in the property sheet as well.
    EXPECT_EQ(m_Context.properties.FindPropertyOffset(FastPropertyName::kBuiltinVectorTag | ambient, kShaderPropVector),
              ShaderPropertySheet::kNotFound);
    EXPECT_NE(m_Context.properties.FindPropertyOffset(weights, kShaderPropFloat), ShaderPropertySheet::kNotFound);
    EXPECT_TRUE(m_Context.keywords.IsEnabled(17));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(18));
    EXPECT_TRUE(m_Device->GetUserBackfaceMode());
    // The run was asked to restore state, yet the inverted culling is still on afterwards, so the
    // test turns it off itself.
    m_Device->SetUserBackfaceMode(false);
}

// A record of an unknown kind gives no way to trust what follows it, so the walk stops there. The
// report names the kind and the command before it to help find the place in the stream.
TEST_F(CommandBufferExecutionTest, AnUnknownKindEndsTheWalk)
{
    m_Buffer->SetGlobalDepthBias(1, 1);
    // Written through AppendRecord because no recording method produces kind 77.
    m_Buffer->AppendRecord(77, nullptr, 0);
    m_Buffer->SetViewport(0, 0, 3, 3);
    // Set directly on the device to a size the buffer does not use: 9 by 9 must survive, since the
    // recorded 3 by 3 comes after the bad record.
    m_Device->SetViewport(Rectf(0, 0, 9, 9));
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_TRUE(m_Log.Contains("Unknown RenderingCommandBuffer command: 77 (previous command: SetGlobalDepthBias) in Effects"));
    EXPECT_EQ(m_Device->GetViewport(), Rectf(0, 0, 9, 9)) << "nothing after the unknown kind runs";

    // A record cut short by the stream's end stops the walk too.
    RenderingCommandBuffer* cut = RenderingCommandBuffer::Create(kMemRenderer, "Cut");
    // The header announces 1000 matrices and none follow. Reading them would run past the end of
    // the stream, so the size is checked against what is left before the data is used.
    const uint32_t header[2] = {0, 1000};
    cut->AppendRecord(kRenderCommandSetGlobalMatrixArray, header, sizeof(header));
    ExecuteCommandBuffer(*cut, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_TRUE(m_Log.Contains("runs past the end of Cut"));
    cut->Release();
}

// Queue 1 without the async flag draws two separate reports, one for the whole buffer and one for
// the unsuitable command. Both are warnings in effect: the viewport is still set.
TEST_F(CommandBufferExecutionTest, AsyncQueuesNeedTheFlagAndSuitableCommands)
{
    m_Buffer->SetViewport(0, 0, 4, 4);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, 1);
    EXPECT_TRUE(m_Log.Contains("CommandBuffer 'Effects' is being executed on an async compute queue but does not have "
                               "the CommandBufferExecutionFlag AsyncCompute."));
    EXPECT_TRUE(m_Log.Contains("Command buffer Effects contains at least one command (command type: SetViewport) that "
                               "is not suitable to be executed in async compute: (previous command: none)"));
    EXPECT_EQ(m_Device->GetViewport(), Rectf(0, 0, 4, 4)) << "the command ran all the same";
}

// Mixes copies and mip generation with a record that does nothing, and ends with a viewport change
// that shows the walk got through all of them.
TEST_F(CommandBufferExecutionTest, CopiesAndMipsReachTheDeviceAndOtherKindsAreSkippedWhole)
{
    RenderTexture* source = MakeTarget(16);
    RenderTexture* destination = MakeTarget(16);
    // A texture copy refers to the buffer's texture list, not its render texture list, although
    // both textures here are render textures.
    const int32_t from = m_Buffer->AddTexture(source->GetInstanceID());
    const int32_t to = m_Buffer->AddTexture(destination->GetInstanceID());
    const int countBefore = destination->GetUpdateCount();
    m_Buffer->CopyTexture(RenderingCommandBuffer::ListedTarget(from), RenderingCommandBuffer::ListedTarget(to));
    // A plug-in's texture update without a callback is stepped over by its size.
    const uint8_t update[24] = {};
    // All 24 bytes are zero, so the callback in the record is null. The walk has to move on by the
    // record's size, or the commands after it would be misread.
    m_Buffer->AppendRecord(kRenderCommandIssuePluginTextureUpdate, update, sizeof(update));
    RenderTexture* mipped = CreateObjectFromCode<RenderTexture>();
    m_Made.push_back(mipped);
    mipped->SetWidth(16);
    mipped->SetHeight(16);
    mipped->SetMipMap(true);
    // With automatic mips off, the one GenerateMips call counted below can only come from the
    // recorded command.
    mipped->SetAutoGenerateMips(false);
    ASSERT_TRUE(mipped->Create());
    m_Buffer->GenerateMips(mipped->GetInstanceID());
    m_Buffer->SetViewport(0, 0, 6, 6);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(m_Device->CountCalls("CopyTexture"), 1u);
    // A copy into a render texture raises its update count by one, by which users of the texture
    // can tell that its contents changed.
    EXPECT_EQ(destination->GetUpdateCount(), countBefore + 1);
    EXPECT_EQ(m_Device->CountCalls("GenerateMips"), 1u);
    EXPECT_EQ(m_Device->GetViewport(), Rectf(0, 0, 6, 6)) << "the walk went on past the skipped record";
    EXPECT_EQ(m_Device->CountCalls("IssuePluginCustomTextureUpdate"), 0u);
    EXPECT_FALSE(m_Log.Contains("is not executed")) << m_Log.Text();
}

// Blits: a whole copy between two targets of one size and format is the device's copy; a scaled
// one, or one into a target of another size, draws the copy shader's quad; one with a material
// draws the pass it names, or every pass for -1; each raises the destination's update count. A
// material that is gone draws nothing, and a destination that cannot be resolved stops the blit.
TEST_F(CommandBufferExecutionTest, BlitsCopyDrawTheCopyQuadOrTheMaterialsPasses)
{
    // A script mapper is put in its manager slot for this test, since the copy shader is found by
    // name. It is taken out again at the end.
    TestManagerSlot<ScriptMapper> mapper(ManagerContext::kScriptMapper);
    mapper.Install();
    std::vector<Object*> made;
    // Makes a shader with the given number of passes, adds it to the mapper under its name and
    // notes it for destruction at the end.
    const auto makeShader = [&](const char* name, int passes)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetName(name);
        shader->SetRuntimeShader(MakeNullDevicePassRuntimeShader(name, passes, 'B'));
        mapper.Get()->AddShader(shader);
        made.push_back(shader);
        return shader;
    };
    makeShader("Hidden/BlitCopy", 1);
    // The first case expects the device's own texture copy, so copy support is switched on in the
    // caps.
    GetGraphicsCaps().copyTextureSupport = 31;
    Material* twoPasses = Material::CreateMaterial(makeShader("Test/TwoPasses", 2), 0);
    made.push_back(twoPasses);
    RenderTexture* source = MakeTarget(16);
    RenderTexture* same = MakeTarget(16);
    RenderTexture* smaller = MakeTarget(8);
    // Clearing the buffer empties its lists too: the source is listed again for each blit.
    const auto from = [&] { return RenderingCommandBuffer::ListedTarget(m_Buffer->AddTexture(source->GetInstanceID())); };
    const auto into = [&](RenderTexture* texture)
    { return RenderingCommandBuffer::ListedTarget(m_Buffer->AddRenderTexture(texture->GetInstanceID())); };
    const float half[2] = {0.5f, 0.5f};
    const float quarter[2] = {0.25f, 0.25f};
    // One blit and what it should cost: the texture copies and the draws it adds to the device's
    // totals. A material of 0 means a blit without a material.
    struct BlitCase
    {
        const char* what;
        RenderTexture* destination;
        int32_t material;
        int pass;
        const float* scale;
        const float* offset;
        size_t copies, draws;
    } cases[] = {
        {"a whole copy", same, 0, -1, nullptr, nullptr, 1, 0},
        {"a copy into another size", smaller, 0, -1, nullptr, nullptr, 0, 1},
        {"a scaled copy", same, 0, -1, half, quarter, 0, 1},
        {"every pass of the material", same, twoPasses->GetInstanceID(), -1, nullptr, nullptr, 0, 2},
        {"the material's second pass", same, twoPasses->GetInstanceID(), 1, nullptr, nullptr, 0, 1},
    };
    for (const BlitCase& test : cases)
    {
        m_Buffer->Clear();
        const int updates = test.destination->GetUpdateCount();
        // The device's totals run on over all cases, so each case compares differences.
        const size_t copies = m_Device->CountCalls("CopyTexture"), draws = m_Device->GetDraws().size();
        m_Buffer->Blit(from(), into(test.destination), test.material, test.pass, test.scale, test.offset);
        ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
        EXPECT_EQ(m_Device->CountCalls("CopyTexture") - copies, test.copies) << test.what;
        EXPECT_EQ(m_Device->GetDraws().size() - draws, test.draws) << test.what;
        // Raised exactly once per blit, even when the material draws two passes.
        EXPECT_EQ(test.destination->GetUpdateCount(), updates + 1) << test.what;
    }
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr) << "the targets are put back after the buffer";

    // A gone material, and a temporary destination that was never made.
    const int32_t goneID = twoPasses->GetInstanceID();
    DestroySingleObject(twoPasses);
    // Taken off the list, or the loop at the end would destroy the material a second time.
    made.erase(std::find(made.begin(), made.end(), twoPasses));
    m_Buffer->Clear();
    m_Buffer->Blit(from(), into(same), goneID, -1);
    // No temporary was allocated under name 77, so the destination does not resolve. This blit is
    // reported, and neither a copy nor a draw follows.
    m_Buffer->Blit(from(), RenderingCommandBuffer::TemporaryTarget(77));
    const size_t draws = m_Device->GetDraws().size(), copies = m_Device->CountCalls("CopyTexture");
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(m_Device->GetDraws().size(), draws);
    EXPECT_EQ(m_Device->CountCalls("CopyTexture"), copies);
    EXPECT_TRUE(m_Log.Contains("temporary render texture")) << m_Log.Text();
    m_Buffer->Clear();
    for (Object* object : made)
        DestroySingleObject(object);
    mapper.Remove();
}

// A texture conversion of listed textures draws the source into a temporary of the pool through
// the conversion material, then copies it into the destination element.
TEST_F(CommandBufferExecutionTest, AConversionOfListedTexturesDrawsThroughTheConversionBlit)
{
    // The conversion shader is found by its name through the mapper, so both must be in place
    // before the buffer runs.
    TestManagerSlot<ScriptMapper> mapper(ManagerContext::kScriptMapper);
    mapper.Install();
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetName("Hidden/ConvertTexture");
    shader->SetRuntimeShader(MakeNullDevicePassRuntimeShader("Hidden/ConvertTexture", 1, 'B'));
    mapper.Get()->AddShader(shader);
    GetGraphicsCaps().copyTextureSupport = 31;
    Texture2D* source = CreateObjectFromCode<Texture2D>(kMemTexture);
    Texture2D* destination = CreateObjectFromCode<Texture2D>(kMemTexture);
    ASSERT_TRUE(source->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    ASSERT_TRUE(destination->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    m_Buffer->ConvertTexture(source->GetInstanceID(), 0, destination->GetInstanceID(), 0);
    // Unlisted indices convert nothing.
    const int32_t unlisted[4] = {7, 0, 9, 0};
    m_Buffer->AppendRecord(kRenderCommandConvertTexture, unlisted, sizeof(unlisted));
    const size_t draws = m_Device->GetDraws().size();
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    // One draw from two records: the valid conversion draws, the unlisted one does not.
    EXPECT_EQ(m_Device->GetDraws().size() - draws, 1u) << m_Log.Text();
    // The pool was empty at the start of the test, so the one free texture is the temporary the
    // conversion used and gave back.
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetFreeTextureCount(), 1) << "the temporary is back in the pool";
    m_Buffer->Clear();
    DestroySingleObject(source);
    DestroySingleObject(destination);
    DestroySingleObject(shader);
    mapper.Remove();
}

// With no rotation in the view matrix the camera stands at the negated translation, so a
// translation of -5 in y puts it at (0, 5, 0). The billboard parameters have to follow the view
// when it is changed and again when it is put back.
TEST_F(CommandBufferExecutionTest, ViewMatricesMoveTheBillboardCameraAndComeBack)
{
    int32_t cameraParams = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_BillboardCameraParams", &cameraParams));
    Matrix4x4f saved;
    saved.SetIdentity();
    saved.Get(0, 3) = -1.0f; // a camera at (1, 0, 0)
    m_Device->SetViewMatrix(saved);
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(1, 3) = -5.0f; // a camera at (0, 5, 0)
    Matrix4x4f projection;
    projection.SetIdentity();
    m_Buffer->SetViewProjectionMatrices(view, projection);

    // Executed with the state kept, so that the recorded view and the parameters worked out from
    // it can be read.
    RenderingCommandBufferState* state = PrepareCommandBufferState(*m_Buffer, nullptr, nullptr, nullptr);
    ExecuteCommandBufferCommands(*m_Buffer, m_Context, *state, kCommandBufferDontRestoreState,
                                 RenderingCommandBuffer::kGraphicsQueue);
    ReleaseCommandBufferState(state);
    // Points into the device's own values, so the later checks through it see what the second run
    // left there.
    const float* params = m_Device->GetBuiltinShaderValues().vectors[cameraParams];
    EXPECT_FLOAT_EQ(params[1], 5.0f);
    EXPECT_EQ(m_Device->GetViewMatrix().Get(1, 3), -5.0f);

    // The first run left the recorded view in place. The saved one is set again so that the second
    // run has it to save and put back.
    m_Device->SetViewMatrix(saved);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(m_Device->GetViewMatrix().Get(0, 3), -1.0f) << "the view comes back";
    EXPECT_FLOAT_EQ(params[0], 1.0f) << "and the billboard camera with it";
    EXPECT_FLOAT_EQ(params[1], 0.0f);
}

// The null device with the render-target set-ups it was given.
class SetupRecordingNullDevice : public NullGfxDevice
{
public:
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        setups.push_back(setup);
        // Passed on to the base class, so that the device still changes its targets as it normally
        // would.
        NullGfxDevice::SetRenderTargetsImpl(setup);
    }
    // Setups in the order they were given, each copied at the time of the call.
    std::vector<GfxRenderTargetSetup> setups;
};

// Does its own set-up instead of using the fixture, as it needs a device class that records render
// target setups. The steps match the fixture's: caps saved first, device next, objects on it, and
// everything undone in reverse.
TEST(CommandBufferLoadStoreActions, DontCareActionsReachTheSetupAndOthersLeaveItsDefaults)
{
    StartObjectModelForTests();
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    SetGfxThreadingMode(0);
    SetupRecordingNullDevice* device = TEVRA_NEW(SetupRecordingNullDevice, kMemGfxDevice)();
    // From here on this is the current device; DestroyGfxDevice at the end takes it down.
    InstallGfxDevice(*device);
    for (uint32_t& usage : GetGraphicsCaps().formatUsage)
        usage = ~0u;
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    target->SetWidth(16);
    target->SetHeight(16);
    ASSERT_TRUE(target->Create());
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Actions");
    const int32_t index = buffer->AddRenderTexture(target->GetInstanceID());
    // The first command asks for DontCare in all four places and all four must reach the setup.
    buffer->SetRenderTarget(RenderingCommandBuffer::ListedTarget(index), 0, -1, 0, kLoadActionDontCare,
                            kStoreActionDontCare, kLoadActionDontCare, kStoreActionDontCare);
    // The second command asks for Clear and Resolve on colour. These are not passed on: the setup
    // arrives with its defaults, Load and Store.
    buffer->SetRenderTarget(RenderingCommandBuffer::ListedTarget(index), 0, -1, 0, kLoadActionClear,
                            kStoreActionResolve, kLoadActionLoad, kStoreActionStore);
    device->BeginFrame();
    // Drops any setup made before the run, so that entries 0 and 1 belong to the two commands.
    device->setups.clear();
    ShaderPassContext context;
    ExecuteCommandBuffer(*buffer, context, kCommandBufferDontRestoreState, RenderingCommandBuffer::kGraphicsQueue);
    // Two setups, although both commands name the same target: the second is not dropped as a
    // repeat.
    ASSERT_EQ(device->setups.size(), 2u);
    EXPECT_EQ(device->setups[0].colorLoadAction[0], kLoadActionDontCare);
    EXPECT_EQ(device->setups[0].colorStoreAction[0], kStoreActionDontCare);
    EXPECT_EQ(device->setups[0].depthLoadAction, kLoadActionDontCare);
    EXPECT_EQ(device->setups[0].depthStoreAction, kStoreActionDontCare);
    EXPECT_EQ(device->setups[1].colorLoadAction[0], kLoadActionLoad);
    EXPECT_EQ(device->setups[1].colorStoreAction[0], kStoreActionStore);
    device->EndFrame();
    RenderTexture::SetActive(nullptr);
    buffer->Release();
    DestroySingleObject(target);
    DestroyGfxDevice();
    GetGraphicsCaps() = savedCaps;
}

// Follows the fence's reference count. Each record that names the fence holds one reference, so
// create and wait make base + 2; copying the buffer adds two more, and clearing the original takes
// its two away again.
TEST_F(CommandBufferExecutionTest, FencesLiveWithEveryBufferThatNamesThem)
{
    const bool hadManager = GPUFenceManager::Get() != nullptr;
    // Made only if there is none yet, and cleaned up below on the same condition, so a manager
    // that was already there is left in place.
    if (!hadManager)
        GPUFenceManager::Initialize();
    ASSERT_NE(GPUFenceManager::Get(), nullptr);
    GPUFence* fence = GPUFenceManager::Get()->CreateFence(0);
    ASSERT_NE(fence, nullptr);
    // Without a reference of its own the test could not read the count once the buffers had let go
    // of the fence.
    fence->AddRef(); // the test's own
    const int32_t base = fence->GetRefCount();
    m_Buffer->CreateGPUFence(fence, 1, 7);
    m_Buffer->WaitOnGPUFence(fence, 2);
    EXPECT_EQ(fence->GetRefCount(), base + 2);
    RenderingCommandBuffer* copy = RenderingCommandBuffer::Copy(*m_Buffer, kMemRenderer);
    m_Buffer->Clear();
    EXPECT_EQ(fence->GetRefCount(), base + 2) << "the copy holds its own references";
    ExecuteCommandBuffer(*copy, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(m_Device->CountCalls("InsertGPUFence"), 1u);
    EXPECT_EQ(m_Device->CountCalls("WaitOnGPUFence"), 1u);
    copy->Release();
    // Releasing the copy gives back its two references and leaves the count where it started.
    EXPECT_EQ(fence->GetRefCount(), base);
    fence->Release(*m_Device);
    if (!hadManager)
        GPUFenceManager::Cleanup();
}

// When an event runs a buffer meant for queue 1, the graphics queue inserts a fence and the other
// queue waits on it, so the buffer's work starts after the graphics work before it.
TEST_F(CommandBufferExecutionTest, ABufferForAnotherQueueWaitsOnAFenceOfTheGraphicsQueue)
{
    const bool hadManager = GPUFenceManager::Get() != nullptr;
    if (!hadManager)
        GPUFenceManager::Initialize();
    m_Buffer->SetQueueType(1);
    // With this flag set, and with a command that suits async compute, neither of the two async
    // reports may appear.
    m_Buffer->SetExecutionFlags(RenderingCommandBuffer::kExecutionFlagAsyncCompute);
    m_Buffer->SetGlobalFloat(FastPropertyName::FromName("_Async").index, 1.0f);
    RenderEventsContext events(kMemRenderer, kLightEventCount);
    ASSERT_TRUE(events.AddCommandBuffer(kLightEventBeforeShadowMap, m_Buffer, 1));
    events.ExecuteCommandBuffers(kLightEventBeforeShadowMap, 1, m_Context, GetLightEventMarkers());
    EXPECT_EQ(m_Device->CountCalls("InsertGPUFence"), 1u);
    EXPECT_EQ(m_Device->CountCalls("WaitOnGPUFence"), 1u);
    // Switched to the buffer's queue for the fence, by the execution again, then back.
    EXPECT_EQ(m_Device->CountCalls("ExecuteCommandBufferQueue"), 3u);
    EXPECT_FALSE(m_Log.Contains("async compute")) << m_Log.Text();
    // Lets go of the context's hold on the buffer before the fence manager may be cleaned up.
    events.RemoveAllCommandBuffers();
    if (!hadManager)
        GPUFenceManager::Cleanup();
}

// Setting the sampling mode of a shadow map also changes its filter mode. Both last only as long
// as the buffer runs, unless the caller keeps the state.
TEST_F(CommandBufferExecutionTest, AShadowMapsSamplingModeLastsForTheBuffer)
{
    RenderTexture* shadowMap = CreateObjectFromCode<RenderTexture>();
    m_Made.push_back(shadowMap);
    shadowMap->SetWidth(32);
    shadowMap->SetHeight(32);
    shadowMap->SetColorFormat(kFormatShadowAuto);
    ASSERT_TRUE(shadowMap->Create());
    // Starts with filter 1 and sampling mode 0, the opposite of what the command leaves, so that
    // either change can be seen.
    shadowMap->SetFilterMode(1);
    shadowMap->SetShadowSamplingMode(0);
    const int32_t index = m_Buffer->AddRenderTexture(shadowMap->GetInstanceID());
    m_Buffer->SetShadowSamplingMode(RenderingCommandBuffer::ListedTarget(index), 1);

    ExecuteCommandBuffer(*m_Buffer, m_Context, kCommandBufferDontRestoreState, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(shadowMap->GetShadowSamplingMode(), 1);
    EXPECT_EQ(shadowMap->GetSettings().m_FilterMode, 0) << "raw depth is sampled with point filtering";

    // The first run kept its changes. Both values are set back by hand to give the second run
    // something to restore.
    shadowMap->SetShadowSamplingMode(0);
    shadowMap->SetFilterMode(1);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(shadowMap->GetShadowSamplingMode(), 0);
    EXPECT_EQ(shadowMap->GetSettings().m_FilterMode, 1);

    // A colour render texture is no shadow map: nothing changes.
    RenderTexture* color = MakeTarget(8);
    m_Buffer->Clear();
    m_Buffer->SetShadowSamplingMode(RenderingCommandBuffer::ListedTarget(m_Buffer->AddRenderTexture(color->GetInstanceID())), 1);
    const int filter = color->GetSettings().m_FilterMode;
    ExecuteCommandBuffer(*m_Buffer, m_Context, kCommandBufferDontRestoreState, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(color->GetSettings().m_FilterMode, filter);
}

// A texture without random write is reported by name and its slot is bound to nothing; one that
// has it is created on the device if that has not been done yet.
TEST_F(CommandBufferExecutionTest, RandomWriteTargetsNeedRandomWriteEnabled)
{
    RenderTexture* plain = MakeTarget(8);
    plain->SetName("Plain");
    RenderTexture* writable = CreateObjectFromCode<RenderTexture>();
    m_Made.push_back(writable);
    writable->SetWidth(8);
    writable->SetHeight(8);
    // Create is deliberately not called on this one, so that IsCreated below shows the command did
    // it.
    writable->SetDescFlag(kRTFlagEnableRandomWrite, true);
    m_Buffer->SetRandomWriteTarget(1, RenderingCommandBuffer::ListedTarget(m_Buffer->AddRenderTexture(plain->GetInstanceID())));
    m_Buffer->SetRandomWriteTarget(2, RenderingCommandBuffer::ListedTarget(m_Buffer->AddRenderTexture(writable->GetInstanceID())));
    m_Buffer->ClearRandomWriteTargets();
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_TRUE(m_Log.Contains("CommandBuffer: RenderTexture 'Plain' cannot be used with SetRandomWriteTarget because "
                               "it does not have random write enabled"));
    EXPECT_TRUE(writable->IsCreated()) << "created for the binding";
    // Slot 1 is still sent to the device, with texture ID 0, so whatever was bound there before
    // does not stay.
    EXPECT_EQ(m_Device->CountCalls("SetRandomWriteTargetTexture"), 2u) << "the plain one binds nothing (ID 0)";
    EXPECT_EQ(m_Device->CountCalls("ClearRandomWriteTargets"), 1u);
}

// Expects 3, then 4 + 100 = 104, then 5. The order shows that events with and without data run in
// one sequence, as recorded.
TEST_F(CommandBufferExecutionTest, PluginEventsRunTheirCallbacksInOrder)
{
    s_CommandBufferPluginEvents.clear();
    // The buffer stores the address and not the number, so this variable has to live until the
    // buffer has run.
    int extra = 100;
    m_Buffer->IssuePluginEvent(&CommandBufferPluginEvent, 3);
    m_Buffer->IssuePluginEventAndData(&CommandBufferPluginEventWithData, 4, &extra);
    m_Buffer->IssuePluginEvent(&CommandBufferPluginEvent, 5);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(s_CommandBufferPluginEvents, (std::vector<int>{3, 104, 5}));
}

// A plug-in's blit reaches the device with the source's texture ID and the destination's colour
// surface (its depth surface for a depth render texture); a texture update with its texture and
// data. Neither device here carries them out, which each reports.
TEST_F(CommandBufferExecutionTest, PluginBlitsAndTextureUpdatesReachTheDevice)
{
    RenderTexture* source = MakeTarget(16);
    RenderTexture* colour = MakeTarget(16);
    RenderTexture* depth = CreateObjectFromCode<RenderTexture>();
    m_Made.push_back(depth);
    depth->SetWidth(16);
    depth->SetHeight(16);
    depth->SetColorFormat(kFormatDepthAuto);
    ASSERT_TRUE(depth->Create());
    // Refers to a target by its instance ID alone and leaves the other fields of the reference at
    // their defaults.
    const auto byID = [](RenderTexture* texture)
    {
        RenderingCommandBuffer::PluginTargetRef ref;
        ref.renderTextureID = texture->GetInstanceID();
        return ref;
    };
    m_Buffer->IssuePluginCustomBlit(&CommandBufferPluginBlit, 7, byID(source), byID(colour), 11, 3);
    m_Buffer->IssuePluginCustomBlit(&CommandBufferPluginBlit, 8, byID(source), byID(depth), 0, 0);
    m_Buffer->IssuePluginTextureUpdate(&CommandBufferPluginEvent, source->GetTextureID(), 99, true);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(m_Device->CountCalls("IssuePluginCustomBlit"), 2u);
    EXPECT_EQ(m_Device->CountCalls("IssuePluginCustomTextureUpdate"), 1u);
    // The device heard what a direct call with the expected words makes it hear.
    std::vector<uint64_t> heard;
    // The device keeps a digest of each call's arguments and not the arguments, so the test
    // compares digests with those of direct calls that carry the expected values.
    for (const NullGfxDevice::CallRecord& call : m_Device->GetCalls())
        if (std::string(call.name) == "IssuePluginCustomBlit")
            heard.push_back(call.digest);
    PluginCustomBlitParams toColour;
    toColour.command = 7;
    toColour.sourceTexture = source->GetTextureID();
    toColour.destination = colour->GetColorSurface();
    toColour.commandParam = 11;
    toColour.commandFlags = 3;
    PluginCustomBlitParams toDepth;
    toDepth.command = 8;
    toDepth.sourceTexture = source->GetTextureID();
    toDepth.destination = depth->GetDepthSurface();
    // The same two blits, issued directly and in the same order as the buffer did.
    m_Device->IssuePluginCustomBlit(&CommandBufferPluginBlit, toColour);
    m_Device->IssuePluginCustomBlit(&CommandBufferPluginBlit, toDepth);
    std::vector<uint64_t> expected;
    // Walks the whole record again, so the list starts with the buffer's two calls and entries 2
    // and 3 are the direct ones.
    for (const NullGfxDevice::CallRecord& call : m_Device->GetCalls())
        if (std::string(call.name) == "IssuePluginCustomBlit")
            expected.push_back(call.digest);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(heard[0], expected[2]) << "the colour surface";
    EXPECT_EQ(heard[1], expected[3]) << "the depth surface of a depth render texture";
    // Shows that the digest does tell the two blits apart; otherwise the two matches above would
    // prove little.
    EXPECT_NE(expected[2], expected[3]);
    ASSERT_EQ(s_CommandBufferPluginBlits.size(), 0u) << "no device here runs the plug-in's blit";
    EXPECT_TRUE(m_Log.Contains("IssuePluginCustomBlit is not supported by this GfxDevice")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("IssuePluginCustomTextureUpdate is not supported by this GfxDevice")) << m_Log.Text();
}

// The material is checked when the state is prepared. A draw that is refused keeps node index -1,
// which makes the execution pass over it.
TEST_F(CommandBufferExecutionTest, InstancedMeshDrawsNeedAnInstancingMaterial)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Material* plain = CreateObjectFromCode<Material>();
    plain->SetName("Plain");
    Material* instancing = CreateObjectFromCode<Material>();
    instancing->SetName("Instancing");
    instancing->SetEnableInstancingVariants(true);
    ShaderPropertySheet* instances = ShaderPropertySheet::Create(kMemShader);
    m_Buffer->DrawMeshInstanced(mesh->GetInstanceID(), 0, plain->GetInstanceID(), -1, instances);
    m_Buffer->DrawMeshInstanced(mesh->GetInstanceID(), 0, instancing->GetInstanceID(), -1, instances);
    // Prepared separately, so that the report can be seen to come before any command is executed.
    RenderingCommandBufferState* state = PrepareCommandBufferState(*m_Buffer, nullptr, nullptr, nullptr);
    EXPECT_TRUE(m_Log.Contains("CommandBuffer: material 'Plain' cannot be used with DrawMeshInstanced because it "
                               "doesn't enable instancing."));
    EXPECT_FALSE(m_Log.Contains("'Instancing'"));
    // Every draw entry has a slot, refused or not, so that slots and entries stay in step.
    ASSERT_EQ(state->m_NodeIndices.size(), 2u);
    EXPECT_EQ(state->m_NodeIndices[0], -1);
    ExecuteCommandBufferCommands(*m_Buffer, m_Context, *state, 0, RenderingCommandBuffer::kGraphicsQueue);
    // The second draw passes the material check but has an empty mesh and no instances in its
    // sheet, so it does not reach the device either.
    EXPECT_EQ(m_Device->CountCalls("DrawBuffers"), 0u);
    ReleaseCommandBufferState(state);
    instances->Release();
    DestroySingleObject(plain);
    DestroySingleObject(instancing);
    DestroySingleObject(mesh);
}

TEST_F(CommandBufferExecutionTest, AComputeTextureMipOutsideTheTextureIsReportedAndMipZeroUsed)
{
    ComputeShader* shader = static_cast<ComputeShader*>(Object::CreateByType(
        TypeOf<ComputeShader>(), TypeOf<ComputeShader>(), 0, kMemBaseObject, kCreateObjectDefault));
    RenderTexture* texture = MakeTarget(8);
    // Asks for mip 3 of a texture that has only level 0.
    m_Buffer->SetComputeTextureParam(shader->GetInstanceID(), 0, FastPropertyName::FromName("Output").index,
                                     texture->GetInstanceID(), RenderTargetRef(), 3);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    char expected[160];
    // The texture ID differs from run to run, so the expected text is put together here.
    std::snprintf(expected, sizeof(expected),
                  "Attempting to bind MIP 3 of Texture ID %d as an UAV, but the texture only has 1 MIP levels!",
                  static_cast<int>(texture->GetTextureID()));
    EXPECT_TRUE(m_Log.Contains(expected)) << m_Log.Text();
    DestroySingleObject(shader);
}

// A kernel texture named with neither a texture nor a target reads the built-in black texture,
// at mip 0 whatever level was asked for.
TEST_F(CommandBufferExecutionTest, AComputeTextureWithoutATextureOrTargetBindsTheBuiltinBlackTexture)
{
    GenerateBuiltinTextures();
    ASSERT_NE(GetBlackTexture(), nullptr);
    // Compute support is switched on in the caps before the shader loads, because this test needs
    // a kernel that can really be set up.
    GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCompute;
    ComputeShader* shader = static_cast<ComputeShader*>(Object::CreateByType(
        TypeOf<ComputeShader>(), TypeOf<ComputeShader>(), 0, kMemBaseObject, kCreateObjectDefault));
    // A kernel with one two-dimensional input texture, the least that gives the binding something
    // to fill. The code is a single dummy byte.
    ComputeShaderKernel kernel;
    kernel.name = FastPropertyName::FromName("Main");
    ComputeShaderResource source;
    source.name = FastPropertyName::FromName("Source");
    source.bindPoint = 0;
    source.texDimension = 2;
    kernel.textures.push_back(source);
    kernel.code.push_back(1);
    // The kernel is placed in the variant for the null renderer and has to be there before
    // AwakeFromLoad, after which the shader reports one kernel.
    shader->GetVariant(kGfxRendererNull, 0).kernels.push_back(kernel);
    shader->AwakeFromLoad(kAwakeFromLoadFromFile);
    ASSERT_EQ(shader->GetKernelCount(), 1);
    // Texture ID 0 and a default target reference name neither a texture nor a target. Mip 2 is
    // asked for to show that the level is checked against the replacement.
    m_Buffer->SetComputeTextureParam(shader->GetInstanceID(), 0, source.name.index, 0, RenderTargetRef(), 2);
    // Begun after the set-up, so it holds only what the run itself logs.
    LogCapture capture;
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    const ComputeKernelRuntime* runtime = shader->GetKernelRuntime(0);
    ASSERT_NE(runtime, nullptr);
    ASSERT_EQ(runtime->textureCount, 1);
    EXPECT_EQ(runtime->textureIDs[0], uint32_t(GetBlackTextureID()));
    EXPECT_TRUE(capture.Contains("Attempting to bind MIP 2 of Texture ID")) << "the black texture has one level";
    DestroySingleObject(shader);
    ClearBuiltinTextures();
}

// Binding an append buffer resets its hidden counter unless the command says to preserve it. Two
// bindings, one of them preserving, give two binding calls and one counter reset.
TEST_F(CommandBufferExecutionTest, RandomWriteBuffersRestartTheirCounterUnlessAskedToKeepIt)
{
    GfxBufferDesc desc;
    desc.size = 64;
    desc.stride = 4;
    desc.target = kGfxBufferTargetCompute | kGfxBufferTargetCounter;
    GfxBuffer* appendBuffer = m_Device->CreateBuffer(desc);
    // The description is reused with another target, so the second buffer has the same size and
    // stride but no counter.
    desc.target = kGfxBufferTargetCompute;
    GfxBuffer* counts = m_Device->CreateBuffer(desc);
    m_Buffer->SetRandomWriteTarget(1, appendBuffer, false);
    m_Buffer->SetRandomWriteTarget(2, appendBuffer, true);
    m_Buffer->CopyCounterValue(appendBuffer, counts, 8);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(m_Device->CountCalls("SetComputeBufferCounter"), 1u) << "only the binding without the preserve flag";
    EXPECT_EQ(m_Device->CountCalls("SetRandomWriteTargetBuffer"), 2u);
    EXPECT_EQ(m_Device->CountCalls("CopyComputeBufferCount"), 1u);
    // Deleted after the run, because the recorded commands refer to both buffers.
    m_Device->DeleteBuffer(appendBuffer);
    m_Device->DeleteBuffer(counts);
}

TEST_F(CommandBufferExecutionTest, TheStateRefusesLookupsBeforeItIsSetUp)
{
    // Built directly and not through PrepareCommandBufferState, so it is not marked as set up.
    // Both lookups must refuse and say which buffer and which call was at fault.
    RenderingCommandBufferState state(*m_Buffer);
    Texture* texture = nullptr;
    EXPECT_FALSE(state.GetAndCheckRT(kBuiltinTargetCameraTarget, -1, "Blit", texture));
    EXPECT_TRUE(m_Log.Contains("CommandBufferState Effects GetAndCheckRT called while command buffer is not setup for "
                               "execution"));
    EXPECT_EQ(state.FindTempRTPair(FastPropertyName::FromName("_X").index), nullptr);
    EXPECT_TRUE(m_Log.Contains("CommandBufferState Effects FindTempRTPair _X called while command buffer is not setup "
                               "for execution"));
}

// Takes one event list through adding, running by mask, copying and removing, and checks the
// reference counts of the buffers it holds.
TEST_F(CommandBufferExecutionTest, EventsRunTheirMatchingBuffersInsideAProfileEvent)
{
    RenderEventsContext events(kMemRenderer, kCameraEventCount);
    RenderingCommandBuffer* never = RenderingCommandBuffer::Create(kMemRenderer, "Never");
    never->SetViewport(0, 0, 1, 1);
    m_Buffer->SetViewport(0, 0, 2, 2);
    ASSERT_TRUE(events.AddCommandBuffer(kCameraEventAfterForwardOpaque, m_Buffer, 1));
    // A buffer runs when its flags and the mask share a bit. Flags of 0 share none with any mask,
    // so this one is held but not run.
    ASSERT_TRUE(events.AddCommandBuffer(kCameraEventAfterForwardOpaque, never, 0));
    // The count itself is one past the last event, so the add is refused and takes no reference.
    EXPECT_FALSE(events.AddCommandBuffer(kCameraEventCount, never, 1));
    EXPECT_EQ(events.GetCommandBufferCount(), 2u);
    // One reference from creation and one from the successful add.
    EXPECT_EQ(never->GetRefCount(), 2);

    // An empty event: no profile event, no device call.
    const size_t calls = Calls();
    events.ExecuteCommandBuffers(kCameraEventBeforeSkybox, ~0u, m_Context, GetCameraEventMarkers());
    EXPECT_EQ(Calls(), calls);
    EXPECT_TRUE(m_Device->GetProfileEvents().empty());

    m_Device->SetViewport(Rectf(0, 0, 9, 9));
    events.ExecuteCommandBuffers(kCameraEventAfterForwardOpaque, ~0u, m_Context, GetCameraEventMarkers());
    EXPECT_EQ(m_Device->GetViewport(), Rectf(0, 0, 2, 2)) << "the buffer of flags 0 never runs";
    // One begin and one end with the event's marker, placed around the buffers that ran.
    ASSERT_EQ(m_Device->GetProfileEvents().size(), 2u);
    EXPECT_EQ(m_Device->GetProfileEvents()[0].marker, GetCameraEventMarkers()[kCameraEventAfterForwardOpaque]);
    EXPECT_TRUE(m_Device->GetProfileEvents()[0].begin);
    EXPECT_FALSE(m_Device->GetProfileEvents()[1].begin);

    // A mask without the buffer's bits runs nothing.
    m_Device->SetViewport(Rectf(0, 0, 9, 9));
    // Mask 2 and the buffer's flags 1 have no bit in common.
    events.ExecuteCommandBuffers(kCameraEventAfterForwardOpaque, 2u, m_Context, GetCameraEventMarkers());
    EXPECT_EQ(m_Device->GetViewport(), Rectf(0, 0, 9, 9));

    // A copy holds clones; removing everything leaves buffers other holders keep.
    {
        // Copying the context clones each buffer and keeps its flags and name, so later changes to
        // the original buffers do not reach the copy.
        RenderEventsContext copy(events);
        EXPECT_EQ(copy.GetCommandBufferCount(), 2u);
        EXPECT_NE(copy.GetCommandBuffers(kCameraEventAfterForwardOpaque)[0], m_Buffer);
        EXPECT_EQ(copy.GetCommandBufferFlags(kCameraEventAfterForwardOpaque)[0], 1u);
        EXPECT_EQ(copy.GetCommandBuffers(kCameraEventAfterForwardOpaque)[0]->GetName(), "Effects");
    }
    events.RemoveAllCommandBuffers();
    EXPECT_EQ(events.GetCommandBufferCount(), 0u);
    // The context's references are gone, from the original and from the copy, and each buffer is
    // back to the one its creator holds.
    EXPECT_EQ(never->GetRefCount(), 1);
    EXPECT_EQ(m_Buffer->GetRefCount(), 1);
    never->Release();

    RenderEventsContext lights(kMemRenderer, kLightEventCount);
    EXPECT_EQ(lights.GetEventCount(), 6);
    // A light context asked for a camera event's list answers with an empty list.
    EXPECT_TRUE(lights.GetCommandBuffers(kCameraEventAfterForwardOpaque).empty());
}
// Readbacks: a request that is made gets the native callback, called when the manager finishes it
// (at once for one already finished); one refused (no buffer, a destroyed texture) calls the
// callback at once with a failed request.
TEST_F(CommandBufferExecutionTest, ReadbacksCallTheirCallbackWhenFinishedOrAtOnceWhenRefused)
{
    ASSERT_NE(GetAsyncGPUReadbackManagerPtr(), nullptr);
    // The list is shared by the whole file, so requests from an earlier run have to be cleared.
    s_CommandBufferReadbacks.clear();
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
    Texture2D* gone = CreateObjectFromCode<Texture2D>(kMemTexture);
    ASSERT_TRUE(gone->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
    // Takes a 4 by 4 block from the corner of mip 0, well inside the 16 by 16 texture.
    const uint32_t region[7] = {0, 0, 4, 0, 4, 0, 1}; // mip, x, width, y, height, z, depth
    const uint32_t rgba8 = uint32_t(GetGraphicsFormat(kTexFormatRGBA32, false));
    m_Buffer->RequestAsyncReadback(texture->GetInstanceID(), region, rgba8, SCRIPTING_NULL, &CommandBufferReadbackDone);
    // A null buffer is refused when the command runs, not when it is recorded, and still brings
    // one callback.
    m_Buffer->RequestAsyncReadback(nullptr, 16, 0, SCRIPTING_NULL, &CommandBufferReadbackDone);
    m_Buffer->RequestAsyncReadback(gone->GetInstanceID(), region, rgba8, SCRIPTING_NULL, &CommandBufferReadbackDone);
    // Destroyed after recording, so the third request finds only an ID that no longer resolves.
    DestroySingleObject(gone);
    ExecuteCommandBuffer(*m_Buffer, m_Context, 0, RenderingCommandBuffer::kGraphicsQueue);
    // The null device refuses read-back, so the made request is already finished (failed) when
    // its callback is attached, and is called then, with its own request.
    ASSERT_EQ(s_CommandBufferReadbacks.size(), 3u);
    EXPECT_NE(s_CommandBufferReadbacks[0].node, nullptr) << "the made request";
    EXPECT_EQ(s_CommandBufferReadbacks[1].node, nullptr) << "no buffer";
    EXPECT_EQ(s_CommandBufferReadbacks[2].node, nullptr) << "a destroyed texture";
    // Updating the manager once more must not call the finished request's callback a second time.
    GetAsyncGPUReadbackManager().Update();
    EXPECT_EQ(s_CommandBufferReadbacks.size(), 3u) << "a callback is called once";
    EXPECT_EQ(m_Log.Text().find("is not executed"), std::string::npos) << m_Log.Text();
    // Drops the manager's remaining requests before the texture that one of them was made for is
    // destroyed.
    GetAsyncGPUReadbackManager().ReleaseAll();
    m_Buffer->Clear();
    DestroySingleObject(texture);
}
} // namespace
