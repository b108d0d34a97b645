// Display lists recorded through the threaded client: a list replayed with fresh property values
// reaches the real device exactly as the same calls made directly would, with and without a
// render thread; recordings that cannot be replayed yield no list but are still carried out once.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/DisplayListContext.h"
#include "Runtime/GfxDevice/threaded/GfxCommandIds.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
// Index under which a property name is known: the sheets' setters take it as their key, and the
// patch records built further down carry it in nameIndex.
int32_t PropertyId(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// A null device that also logs the prepared values each bound stage receives (the sizes the
// test expects there), and that can hold the render thread inside FlushCommands.
class ValueLoggingNullDevice : public NullGfxDevice
{
public:
    // Both semaphores are created before the device is handed to a client, because FlushCommands
    // may use them from the render thread.
    ValueLoggingNullDevice()
    {
        entered.Create();
        release.Create();
    }
    // Appends one entry to boundValues per call: the values of the stages that have some, joined
    // in stage order. The pointers carry no length, so the copy trusts valueSize; a size larger
    // than the prepared block would read past its end, and a size left at 0 logs an empty entry.
    void SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override
    {
        NullGfxDevice::SetShadersThreadable(programs, parameters, values);
        std::vector<uint8_t> bound;
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (values[stage] != nullptr)
                bound.insert(bound.end(), values[stage], values[stage] + valueSize[stage]);
        boundValues.push_back(std::move(bound));
    }
    // With block set, the calling thread announces itself through entered and then stays here
    // until the test signals release. Commands queued in the meantime stay queued, which lets a
    // test look at a call that has not been replayed yet.
    void FlushCommands() override
    {
        NullGfxDevice::FlushCommands();
        if (block)
        {
            entered.Signal();
            release.WaitForSignal(-1);
        }
    }
    // Takes a copy of the bytes during the call, since the memory behind data may be changed or
    // released afterwards. Without data the entry is empty whatever size says: key 43 with a null
    // pointer and size 16 logs no bytes.
    void UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size) override
    {
        NullGfxDevice::UpdateConstantBuffer(key, data, size);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        constantUploads.emplace_back(key, bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + size)
                                                           : std::vector<uint8_t>());
    }
    // The names become std::string so that comparing two logs compares their text and not the
    // addresses of the literals. The digest stands for the arguments.
    std::vector<std::pair<std::string, uint64_t>> Log() const
    {
        std::vector<std::pair<std::string, uint64_t>> log;
        for (const CallRecord& call : GetCalls())
            log.emplace_back(call.name, call.digest);
        return log;
    }
    // Bytes to log per stage. A test sets it before the first shader call, as the override above
    // reads it at the moment of binding.
    size_t valueSize[kShaderTypeCount] = {};
    std::vector<std::vector<uint8_t>> boundValues;
    // Each UpdateConstantBuffer: the key and the bytes it was given.
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> constantUploads;
    // Shared between the test's thread and the render thread without a lock. The order of steps
    // protects it: set it while nothing is queued, and clear it while the render thread is held,
    // before release is signalled.
    bool block = false;
    PlatformSemaphore entered;
    PlatformSemaphore release;
};

// Adds nothing to its base; it gives the vertex stage of PatchedPass a program object to point at.
class PlainProgram : public GpuProgram
{
};

// A client in mode 1 (no render thread) or 2 (with one) in front of a logging null device.
struct ClientInMode
{
    // The real device has to exist before the client that wraps it. The check is an EXPECT because
    // gtest's ASSERT macros return from the function, which a constructor does not allow.
    explicit ClientInMode(int mode) : real(TEVRA_NEW(ValueLoggingNullDevice, kMemGfxDevice)())
    {
        client = CreateGfxDeviceClient(real, mode == 2);
        EXPECT_NE(nullptr, client);
    }
    // Only the client is deleted, as the real device was handed to it at creation. Whatever a test
    // wants to read from real must be read before this runs.
    ~ClientInMode() { TEVRA_DELETE(client, kMemGfxDevice); }
    void Finish() { client->FinishRendering(); }
    ValueLoggingNullDevice* real;
    GfxDeviceClient* client;
};

// A pass whose values come from a material (baked into the list) and from a per-call sheet
// (patched at each call): a vector, a float array of four and a matrix.
struct PatchedPass
{
    // The material holds _MaterialColor alone, so the other three parameters can only be found in
    // the per-call sheet and become patches. _Weights is declared as four elements of one float,
    // 16 bytes, and MakeReady follows the last added parameter. Stages other than the vertex stage
    // stay null.
    PatchedPass()
    {
        params.AddVectorParam("_MaterialColor", 0, 0, 0, 4, -1, -1, nullptr);
        params.AddVectorParam("_Tint", 1, 0, 0, 4, -1, -1, nullptr);
        params.AddVectorParam("_Weights", 2, 4, 0, 1, -1, -1, nullptr);
        params.AddMatrixParam("_Transform", 3, 0, 0, 4, 4, -1, -1, 1, nullptr);
        params.MakeReady();
        const float color[4] = {0.5f, 0.25f, 0.125f, 1};
        material.SetVector(PropertyId("_MaterialColor"), color, 0);
        pass[kShaderVertex] = &vertex;
    }
    // The per-call values; seed makes each sheet's values distinct.
    void Fill(ShaderPropertySheet& sheet, float seed) const
    {
        // With seed 10 the tint is 10, 11, 12, 13, the weights are 20, 30, 40, 50 and the matrix
        // is an identity with 10 in row 0, column 3. Another seed changes all three properties, so
        // a patch that was missed shows up in the bytes.
        const float tint[4] = {seed, seed + 1, seed + 2, seed + 3};
        sheet.SetVector(PropertyId("_Tint"), tint, 0);
        const float weights[4] = {seed * 2, seed * 3, seed * 4, seed * 5};
        sheet.SetArrayProperty(PropertyId("_Weights"), kShaderPropFloat, weights, 4);
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 3) = seed;
        sheet.SetMatrix(PropertyId("_Transform"), m, 0);
    }
    // Runs the preparation itself and measures its output, so the size follows the parameter
    // layout without being written down here. One sheet's size serves for the others too, because
    // Fill gives them the same properties with the same lengths.
    size_t PreparedSize(const ShaderPropertySheet& second) const
    {
        BuiltinShaderValues builtins;
        builtins.Reset();
        dynamic_array<uint8_t> out;
        params.PrepareValues(&material, &second, builtins, out, 0, nullptr, nullptr);
        return out.size();
    }
    // The run of operations the tests record and make directly.
    void Issue(GfxDevice& device, const ShaderPropertySheet& second) const
    {
        // State calls stand on both sides of the shader call. The scissor call after it arrives
        // intact only if the replay steps over the value block by exactly its length.
        device.SetDepthBias(1.5f, 2.5f);
        device.SetViewport(Rectf(1, 2, 30, 40));
        device.SetShadersMainThread(pass, &material, &second);
        device.SetScissorRect(Rectf(3, 4, 5, 6));
    }

    // The members are tied together by address: vertex points at params and program, and pass
    // points at vertex. A copy would still point into the original, and the object must stay alive
    // while calls that use it are queued.
    GpuProgramParameters params;
    ShaderPropertySheet material{kMemShader};
    PlainProgram program;
    ShaderSubProgram vertex{&params, nullptr, &program};
    const ShaderSubProgram* pass[kShaderTypeCount] = {};
};

// Records one run of Issue and returns the list with a reference that the caller must release.
// EndRecording also carries the run out once with the given sheet, so a test counts one play
// before its first Call. On failure the result stays null.
ThreadedDisplayList* Record(GfxDeviceClient& client, const PatchedPass& pass, const ShaderPropertySheet& sheet)
{
    ThreadedDisplayList* list = nullptr;
    EXPECT_TRUE(client.BeginRecording());
    pass.Issue(client, sheet);
    EXPECT_TRUE(client.EndRecording(&list, sheet));
    return list;
}
} // namespace

// The direct client makes the run three times. The listed client makes it once at the end of the
// recording and twice through Call, so the two logs must have the same length, order and digests.
TEST(ThreadedDisplayListTest, AReplayWithPatchedValuesReachesTheDeviceAsDirectCallsWould)
{
    PatchedPass pass;
    ShaderPropertySheet recorded(kMemShader), first(kMemShader), second(kMemShader);
    pass.Fill(recorded, 10);
    pass.Fill(first, 20);
    pass.Fill(second, 30);
    for (int mode : {1, 2})
    {
        ClientInMode direct(mode), listed(mode);
        // Set on both devices before any command is issued, because in mode 2 the render thread
        // reads the size while it binds.
        direct.real->valueSize[kShaderVertex] = listed.real->valueSize[kShaderVertex] = pass.PreparedSize(recorded);

        for (const ShaderPropertySheet* sheet : {&recorded, &first, &second})
            pass.Issue(*direct.client, *sheet);
        direct.Finish();

        ThreadedDisplayList* list = Record(*listed.client, pass, recorded);
        ASSERT_NE(nullptr, list);
        // The pass declares two vectors, but only _Tint is missing from the material, hence one
        // vector patch and not two.
        EXPECT_EQ(1u, list->GetPatchCount(kGfxPatchVector)) << "the material's colour is baked";
        EXPECT_EQ(1u, list->GetPatchCount(kGfxPatchFloat));
        EXPECT_EQ(1u, list->GetPatchCount(kGfxPatchMatrix));
        EXPECT_EQ(16u, list->GetPatchBlockSize(kGfxPatchFloat)) << "four declared floats";
        // Two calls in a row: on the render thread each replay patches its own values in just
        // before it runs.
        list->Call(first);
        list->Call(second);
        listed.Finish();
        list->Release();

        EXPECT_EQ(direct.real->Log(), listed.real->Log()) << "mode " << mode;
        // Entry 0 comes from the recording's own play, entries 1 and 2 from the calls with first
        // and second.
        ASSERT_EQ(3u, listed.real->boundValues.size()) << mode;
        EXPECT_EQ(direct.real->boundValues, listed.real->boundValues) << "mode " << mode;
        // Were the second call's values written into the list while the first call was still
        // queued, both replays would bind the values of seed 30 and these entries would be equal.
        EXPECT_NE(listed.real->boundValues[1], listed.real->boundValues[2]);
        EXPECT_EQ(3u, listed.real->CountCalls("SetScissorRect"));
    }
}

TEST(ThreadedDisplayListTest, AnEmptyRecordingIsTheEndOfListAloneAndIsCarriedOutOnce)
{
    for (int mode : {1, 2})
    {
        ClientInMode setup(mode);
        ShaderPropertySheet none(kMemShader);
        ThreadedDisplayList* list = nullptr;
        ASSERT_TRUE(setup.client->BeginRecording());
        EXPECT_TRUE(setup.client->IsSerializing()) << "a recording writes commands in every mode";
        ASSERT_TRUE(setup.client->EndRecording(&list, none));
        ASSERT_NE(nullptr, list);
        // Four bytes are a single command id, read back below; the recording adds no header or
        // padding around it.
        ASSERT_EQ(4u, list->GetSize());
        uint32_t id = 0;
        memcpy(&id, list->GetData(), 4);
        EXPECT_EQ(uint32_t(kGfxCmdEndOfDisplayList), id);
        for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
            EXPECT_EQ(0u, list->GetPatchBlockSize(GfxPatchKind(kind))) << "a call carries the address alone";
        list->Call(none);
        setup.Finish();
        // The replay has dropped the reference that the call took, so the test's own is the last
        // one and Release ends the list.
        EXPECT_EQ(1, list->GetRefCount());
        list->Release();
        // Outside a recording the client goes back to its mode's way of working: it forwards
        // directly in mode 1 and writes to the ring in mode 2.
        EXPECT_EQ(mode == 2, setup.client->IsSerializing());
    }
}

TEST(ThreadedDisplayListTest, ARecordingThatCannotBeReplayedYieldsNoListButIsCarriedOutOnce)
{
    const uint8_t texels[64] = {1, 2, 3};
    struct Case
    {
        const char* what;
        const char* call;
        // A plain function pointer, which a lambda converts to only if it captures nothing; that
        // is why the texels are passed in as an argument.
        void (*issue)(GfxDevice&, const uint8_t*);
    };
    const Case cases[] = {
        {"texture upload", "UploadTexture2D",
         [](GfxDevice& d, const uint8_t* data)
         { d.UploadTexture2D(90010, 2, data, 64, 4, 4, GraphicsFormat(4), 1, 0); }},
        {"texture copy", "CopyTexture", [](GfxDevice& d, const uint8_t*) { d.CopyTexture(90010, 90011); }},
        {"debug name", "SetTextureName", [](GfxDevice& d, const uint8_t*) { d.SetTextureName(90010, "Albedo"); }},
        {"program destruction", "DestroySubProgram", [](GfxDevice& d, const uint8_t*) { d.DestroySubProgram(nullptr); }},
        {"external texture", "CreateExternalTexture",
         [](GfxDevice& d, const uint8_t*) { d.CreateExternalTexture(90012, 1, 0, 8, 8); }},
    };
    for (int mode : {1, 2})
        for (const Case& c : cases)
        {
            ClientInMode setup(mode);
            ShaderPropertySheet none(kMemShader);
            // A non-null value that is never dereferenced. Had the list started as null, the check
            // below could not tell whether EndRecording clears it on failure.
            ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(uintptr_t(1));
            ASSERT_TRUE(setup.client->BeginRecording());
            c.issue(*setup.client, texels);
            // A replayable command after the one that spoils the recording: it must be carried out
            // once as well, so failing a recording does not cut it short.
            setup.client->SetDepthBias(1, 2);
            EXPECT_FALSE(setup.client->EndRecording(&list, none)) << c.what << " mode " << mode;
            EXPECT_EQ(nullptr, list) << c.what;
            setup.Finish();
            EXPECT_EQ(1u, setup.real->CountCalls(c.call)) << c.what << " mode " << mode;
            EXPECT_EQ(1u, setup.real->CountCalls("SetDepthBias")) << c.what << " mode " << mode;

            // The next recording starts clean.
            ASSERT_TRUE(setup.client->BeginRecording());
            setup.client->SetDepthBias(3, 4);
            // Succeeds only if the mark left by the failed recording was cleared; otherwise one
            // texture upload would spoil the recordings that follow it.
            EXPECT_TRUE(setup.client->EndRecording(&list, none)) << c.what;
            ASSERT_NE(nullptr, list);
            list->Release();
        }
}

// There is no Finish in this test on purpose: the counts must already be right when EndRecording
// and Call return, first 1, then 2.
TEST(ThreadedDisplayListTest, WithoutARenderThreadTheListIsReplayedOnTheCallingThreadAtOnce)
{
    ClientInMode setup(1);
    PatchedPass pass;
    ShaderPropertySheet sheet(kMemShader);
    pass.Fill(sheet, 5);
    setup.real->valueSize[kShaderVertex] = pass.PreparedSize(sheet);
    ThreadedDisplayList* list = Record(*setup.client, pass, sheet);
    ASSERT_NE(nullptr, list);
    EXPECT_FALSE(setup.client->IsSerializing());
    EXPECT_EQ(1u, setup.real->CountCalls("SetShadersThreadable")) << "played once by EndRecording, no finish needed";
    list->Call(sheet);
    EXPECT_EQ(2u, setup.real->CountCalls("SetShadersThreadable"));
    list->Release();
}

// Two lists with opposite effects are called one after the other. The checks read the client's own
// state straight after each call, before Finish, so in mode 2 that state must not depend on the
// render thread having caught up.
TEST(ThreadedDisplayListTest, StagesBoundBeforeTheRecordingStayActiveAndACallRestoresTheListsStages)
{
    PatchedPass pass;
    ShaderPropertySheet sheet(kMemShader);
    pass.Fill(sheet, 1);
    const ShaderSubProgram* none[kShaderTypeCount] = {};
    for (int mode : {1, 2})
    {
        ClientInMode setup(mode);
        setup.real->valueSize[kShaderVertex] = pass.PreparedSize(sheet);
        setup.client->SetShadersMainThread(pass.pass, &pass.material, &sheet);
        ASSERT_TRUE(setup.client->BeginRecording());
        EXPECT_TRUE(setup.client->IsShaderActive(kShaderVertex)) << mode;
        // Set inside the recording, so the value belongs to the list and can be asked of it
        // afterwards.
        setup.client->SetStencilRefBits(0x30);
        setup.client->SetShadersMainThread(none, nullptr, nullptr);
        EXPECT_FALSE(setup.client->IsShaderActive(kShaderVertex)) << mode;
        ThreadedDisplayList* unbinding = nullptr;
        ASSERT_TRUE(setup.client->EndRecording(&unbinding, sheet));
        ASSERT_NE(nullptr, unbinding);
        EXPECT_TRUE(unbinding->HasSetShaders());
        EXPECT_EQ(0x30u, unbinding->GetStencilRefBits());

        ThreadedDisplayList* binding = Record(*setup.client, pass, sheet);
        ASSERT_NE(nullptr, binding);
        // Cleared first, so that the 0x30 found after the call can only have come from the
        // unbinding list.
        setup.client->SetStencilRefBits(0);
        unbinding->Call(sheet);
        EXPECT_FALSE(setup.client->IsShaderActive(kShaderVertex)) << mode;
        EXPECT_EQ(0x30, setup.client->GetStencilRefBits()) << mode;
        binding->Call(sheet);
        EXPECT_TRUE(setup.client->IsShaderActive(kShaderVertex)) << mode;
        // The binding list set no stencil bits, yet its call turns 0x30 back into 0. A call sets
        // the client's bits to the list's own, and the 0x30 of the earlier recording has not
        // leaked into this one.
        EXPECT_EQ(0, setup.client->GetStencilRefBits()) << mode;
        setup.Finish();
        unbinding->Release();
        binding->Release();
    }
}

TEST(ThreadedDisplayListTest, AListReleasedWhileACallIsQueuedLivesUntilItHasBeenReplayed)
{
    ClientInMode setup(2);
    PatchedPass pass;
    ShaderPropertySheet sheet(kMemShader);
    pass.Fill(sheet, 7);
    setup.real->valueSize[kShaderVertex] = pass.PreparedSize(sheet);
    ThreadedDisplayList* list = Record(*setup.client, pass, sheet);
    ASSERT_NE(nullptr, list);
    // Empties the queue before block is set, so that the flush issued next is the one that holds
    // the render thread.
    setup.Finish();
    setup.real->block = true;
    setup.client->FlushCommands();
    // Once this returns the render thread is inside FlushCommands, so the call below is certain to
    // be still queued when its reference is counted.
    setup.real->entered.WaitForSignal(-1);
    list->Call(sheet);
    EXPECT_EQ(2, list->GetRefCount()) << "the queued call holds its own reference";
    // Gives up the test's reference; from here the list lives on the queued call's reference alone
    // and must not be touched by this thread.
    list->Release();
    // Cleared before the signal, so that a later flush does not stop the render thread again with
    // nobody left to release it.
    setup.real->block = false;
    setup.real->release.Signal();
    setup.Finish();
    EXPECT_EQ(2u, setup.real->CountCalls("SetShadersThreadable")) << "at the recording's end and at the call";
}

TEST(ThreadedDisplayListTest, OneRecordingAtATimeAndAnEndNeedsABeginning)
{
    ClientInMode setup(2);
    ShaderPropertySheet none(kMemShader);
    ThreadedDisplayList* list = nullptr;
    LogCapture capture;
    EXPECT_FALSE(setup.client->EndRecording(&list, none));
    EXPECT_TRUE(capture.Contains("EndRecording without an open display-list recording"));
    ASSERT_TRUE(setup.client->BeginRecording());
    EXPECT_FALSE(setup.client->BeginRecording());
    EXPECT_TRUE(capture.Contains("only one recording at a time"));
    // The refused second BeginRecording leaves the open recording as it was, and it still ends
    // with a list.
    EXPECT_TRUE(setup.client->EndRecording(&list, none));
    ASSERT_NE(nullptr, list);
    list->Release();
}

TEST(ThreadedDisplayListTest, OperationsThatWaitForTheRenderThreadRunNowDuringARecording)
{
    for (int mode : {1, 2})
    {
        ClientInMode setup(mode);
        ShaderPropertySheet none(kMemShader);
        ASSERT_TRUE(setup.client->BeginRecording());
        setup.client->SetDepthBias(1, 2);
        // None of these may wait for a reader the recording stream does not have.
        setup.client->FinishRendering();
        // Inserting a fence and waiting on it must both return while the recording is open. If the
        // fence went into the recorded stream, the wait could not end, since nothing reads that
        // stream before EndRecording.
        const uint32_t fence = setup.client->InsertCPUFence();
        setup.client->WaitOnCPUFence(fence);
        setup.client->AcquireThreadOwnership();
        EXPECT_TRUE(setup.client->IsSerializing()) << "the recording goes on while the device is held";
        setup.client->ReleaseThreadOwnership();
        EXPECT_EQ(0u, setup.real->CountCalls("SetDepthBias")) << "recorded, not carried out yet";
        ThreadedDisplayList* list = nullptr;
        EXPECT_TRUE(setup.client->EndRecording(&list, none));
        ASSERT_NE(nullptr, list);
        setup.Finish();
        EXPECT_EQ(1u, setup.real->CountCalls("SetDepthBias"));
        list->Release();
    }
}

// Ownership is taken before the recording begins and given back after it ends, so EndRecording has
// to return to forwarding, not to the ring that mode 2 otherwise uses.
TEST(ThreadedDisplayListTest, ARecordingEndedWhileTheDeviceIsHeldLeavesTheHoldingThreadForwarding)
{
    ClientInMode setup(2);
    ShaderPropertySheet none(kMemShader);
    setup.client->AcquireThreadOwnership();
    ASSERT_TRUE(setup.client->BeginRecording());
    setup.client->SetDepthBias(1, 2);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(setup.client->EndRecording(&list, none));
    EXPECT_FALSE(setup.client->IsSerializing());
    EXPECT_EQ(1u, setup.real->CountCalls("SetDepthBias")) << "replayed on the holding thread";
    setup.client->ReleaseThreadOwnership();
    EXPECT_TRUE(setup.client->IsSerializing());
    // With ownership returned, this call goes through the render thread, so unlike the check
    // before it the next count needs a Finish.
    list->Call(none);
    setup.Finish();
    EXPECT_EQ(2u, setup.real->CountCalls("SetDepthBias"));
    list->Release();
}

TEST(ThreadedDisplayListTest, ACallDuringARecordingIsCarriedOutNowAndFailsTheRecording)
{
    for (int mode : {1, 2})
    {
        ClientInMode setup(mode);
        ShaderPropertySheet none(kMemShader);
        ThreadedDisplayList* inner = nullptr;
        ASSERT_TRUE(setup.client->BeginRecording());
        setup.client->SetDepthBias(1, 2);
        ASSERT_TRUE(setup.client->EndRecording(&inner, none));
        ASSERT_TRUE(setup.client->BeginRecording());
        // The outer recording has no other command. The expected count of 2 is one play at the end
        // of inner's recording and one from this call; a third would mean that the failed outer
        // recording played it again.
        inner->Call(none);
        ThreadedDisplayList* outer = nullptr;
        EXPECT_FALSE(setup.client->EndRecording(&outer, none));
        EXPECT_EQ(nullptr, outer);
        setup.Finish();
        EXPECT_EQ(2u, setup.real->CountCalls("SetDepthBias")) << mode;
        EXPECT_EQ(1, inner->GetRefCount());
        inner->Release();
    }
}

// The production rules of one patch, from the call's sheet and the device's built-in values.
TEST(ThreadedDisplayListTest, PatchValuesFollowTheSheetTheBuiltinsAndTheirDefaults)
{
    BuiltinShaderValues builtins;
    builtins.Reset();
    // Read back through the name made of the vector tag and index 2, while the view matrix below
    // is reached through the matrix tag.
    builtins.vectors[2][0] = 42;
    builtins.matrices[kBuiltinMatrixView].Get(0, 3) = 9;
    ShaderPropertySheet sheet(kMemShader);
    const float two[2] = {1.5f, 2.5f};
    sheet.SetArrayProperty(PropertyId("_Pair"), kShaderPropFloat, two, 2);
    // Stored in the sheet under the built-in's own name, so a lookup that went to the sheet first
    // would give -1 and not 42.
    const float shadowed[4] = {-1, -1, -1, -1};
    const int32_t builtinVector = int32_t(FastPropertyName::kBuiltinVectorTag | 2u);
    sheet.SetVector(builtinVector, shadowed, 0);
    sheet.SetComputeBuffer(PropertyId("_Items"), 1234, 0);
    const uint32_t pairOffset = sheet.FindPropertyOffset(PropertyId("_Pair"), kShaderPropFloat);

    // Here source is an offset into the sheet, or -1 for none. The position stays 0, as
    // ProduceDisplayListPatch is handed its destination directly.
    auto patch = [](int32_t name, int32_t source, uint16_t held, uint16_t declared)
    {
        GfxPatchRecord p = {};
        p.nameIndex = name;
        p.source = source;
        p.elementsHeld = held;
        p.elementsDeclared = declared;
        return p;
    };
    Matrix4x4f identity;
    identity.SetIdentity();

    {
        // A float patch declaring 4 whose property holds 2: two copied, two zero.
        float out[4] = {7, 7, 7, 7};
        // The output is filled with 7 beforehand, so the two zeros prove that the elements beyond
        // the property's own were written and not just left alone.
        ProduceDisplayListPatch(kGfxPatchFloat, patch(PropertyId("_Pair"), int32_t(pairOffset), 2, 4), sheet, builtins,
                                out);
        EXPECT_EQ(1.5f, out[0]);
        EXPECT_EQ(2.5f, out[1]);
        EXPECT_EQ(0.0f, out[2]);
        EXPECT_EQ(0.0f, out[3]);
        // The same found by name, and at an offset past the sheet's values (found by name too).
        float byName[4] = {7, 7, 7, 7};
        ProduceDisplayListPatch(kGfxPatchFloat, patch(PropertyId("_Pair"), -1, 2, 4), sheet, builtins, byName);
        EXPECT_EQ(0, memcmp(out, byName, sizeof(out)));
        float pastTheEnd[4] = {7, 7, 7, 7};
        // 1 << 19 is 524288, far beyond this small sheet. The offset must be checked against the
        // sheet's size before it is used, as a list may be called with a sheet laid out
        // differently from the recorded one.
        ProduceDisplayListPatch(kGfxPatchFloat, patch(PropertyId("_Pair"), 1 << 19, 2, 4), sheet, builtins,
                                pastTheEnd);
        EXPECT_EQ(0, memcmp(out, pastTheEnd, sizeof(out)));
    }
    {
        // A matrix missing from the sheet: identity matrices.
        Matrix4x4f out[2];
        // The patch holds one matrix and declares two, and both must be filled. The 64 bytes
        // compared are the sixteen floats of one matrix.
        ProduceDisplayListPatch(kGfxPatchMatrix, patch(PropertyId("_Missing"), -1, 1, 2), sheet, builtins, out);
        EXPECT_EQ(0, memcmp(out[0].GetPtr(), identity.GetPtr(), 64));
        EXPECT_EQ(0, memcmp(out[1].GetPtr(), identity.GetPtr(), 64));
        ShaderPropertySheet empty(kMemShader);
        float vector[4] = {7, 7, 7, 7};
        ProduceDisplayListPatch(kGfxPatchVector, patch(PropertyId("_Missing"), -1, 1, 1), empty, builtins, vector);
        EXPECT_EQ(0.0f, vector[0] + vector[1] + vector[2] + vector[3]);
    }
    {
        // A built-in name reads the device's values even though the sheet has that name.
        float out[4] = {};
        // The source of 0 looks like a usable sheet offset, yet the built-in tag in the name
        // decides first.
        ProduceDisplayListPatch(kGfxPatchVector, patch(builtinVector, 0, 1, 1), sheet, builtins, out);
        EXPECT_EQ(42.0f, out[0]);
        Matrix4x4f view;
        ProduceDisplayListPatch(kGfxPatchMatrix,
                                patch(int32_t(FastPropertyName::kBuiltinMatrixTag | kBuiltinMatrixView), -1, 1, 1),
                                sheet, builtins, &view);
        EXPECT_EQ(9.0f, view.Get(0, 3));
    }
    {
        // A texture patch without a sheet offset binds nothing; buffers by name or 0.
        GfxTextureBinding binding = {5, 6, 7, 8};
        GfxPatchRecord texture = patch(PropertyId("_MainTex"), -1, 1, 1);
        texture.textureIndex = 3;
        ProduceDisplayListPatch(kGfxPatchTexture, texture, sheet, builtins, &binding);
        EXPECT_EQ(0, binding.index);
        EXPECT_EQ(0, binding.samplerIndex);
        EXPECT_EQ(0u, binding.textureID);
        uint32_t handle = 99;
        ProduceDisplayListPatch(kGfxPatchBuffer, patch(PropertyId("_Items"), -1, 1, 1), sheet, builtins, &handle);
        EXPECT_EQ(1234u, handle);
        // The handle still holds 1234 from the lookup before, so reading 0 shows that a missing
        // buffer overwrites it.
        ProduceDisplayListPatch(kGfxPatchBuffer, patch(PropertyId("_Nothing"), -1, 1, 1), sheet, builtins, &handle);
        EXPECT_EQ(0u, handle);
    }
}

// A float patch takes 4 bytes. At position 4 it ends at 8, exactly the recorded size, and is kept;
// at position 6 it would end at 10 and write past the bytes, so it is dropped with a message.
TEST(ThreadedDisplayListTest, PatchRecordsOutsideTheRecordedBytesAreDropped)
{
    ClientInMode setup(1);
    DisplayListContext context;
    GfxPatchRecord inside = {};
    inside.position = 4;
    inside.elementsDeclared = 1;
    GfxPatchRecord outside = inside;
    outside.position = 6;
    context.patches.patches[kGfxPatchFloat].push_back(inside);
    context.patches.patches[kGfxPatchFloat].push_back(outside);
    const uint8_t bytes[8] = {};
    LogCapture capture;
    ThreadedDisplayList* list =
        TEVRA_NEW(ThreadedDisplayList, kMemGfxDevice)(kMemGfxDevice, bytes, sizeof(bytes), context, *setup.client);
    EXPECT_EQ(1u, list->GetPatchCount(kGfxPatchFloat));
    // Counts the kept record alone; with both it would be 8, and a call would carry values that no
    // patch uses.
    EXPECT_EQ(4u, list->GetPatchBlockSize(kGfxPatchFloat));
    EXPECT_TRUE(capture.Contains("lies outside the 8 recorded bytes"));
    list->Release();
}

// Receives the address of the caller's slot, not of the block, and reads the slot when the job
// runs. The slot must therefore keep its pointer until the job is done. The values run from 200 to
// 247 and fit a byte.
void FillBlock(void* data)
{
    uint8_t* block = *static_cast<uint8_t**>(data);
    for (int i = 0; i < 48; ++i)
        block[i] = uint8_t(200 + i);
}

// A constant-buffer update is recorded with its bytes: every replay hands the device the same
// values, however often the list is called and whatever the caller's memory holds meanwhile
// (a small update, one larger than a streamed piece, one without data, and a block that a job
// fills for UpdateConstantBuffers, which the recording takes once the job is done).
TEST(ThreadedDisplayListTest, ARecordedConstantBufferUpdateReplaysTheSameBytesEachTime)
{
    std::vector<uint8_t> small(64), large(10000);
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = uint8_t(i * 5 + 1);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = uint8_t(i * 31 + 7);
    // The expected bytes are kept apart, because the buffers the updates were recorded from are
    // overwritten before the calls.
    const std::vector<uint8_t> smallValues = small, largeValues = large;
    for (int mode : {1, 2})
    {
        ClientInMode setup(mode);
        ThreadedDisplayList* list = nullptr;
        ShaderPropertySheet none(kMemShader);
        ASSERT_TRUE(setup.client->BeginRecording());
        setup.client->UpdateConstantBuffer(41, small.data(), small.size());
        setup.client->UpdateConstantBuffer(42, large.data(), large.size());
        setup.client->UpdateConstantBuffer(43, nullptr, 16);
        void* blocks[1] = {};
        const uint64_t keys[1] = {44}, sizes[1] = {48};
        setup.client->AllocateConstantBufferUpdates(blocks, sizes, 1);
        ASSERT_NE(nullptr, blocks[0]);
        JobFence filled;
        ScheduleJob(filled, &FillBlock, &blocks[0]);
        // Has to see the job finished before it clears blocks[0], since the job finds its block
        // through that same slot.
        setup.client->UpdateConstantBuffers(filled, blocks, keys, sizes, 1);
        EXPECT_FALSE(filled.HasGroup()) << "the caller's fence is handed over";
        EXPECT_EQ(nullptr, blocks[0]) << "and so is the block";
        ASSERT_TRUE(setup.client->EndRecording(&list, none));
        ASSERT_NE(nullptr, list);
        // The caller's memory changes after the recording: the list keeps what it recorded.
        std::fill(small.begin(), small.end(), uint8_t(0xEE));
        std::fill(large.begin(), large.end(), uint8_t(0xEE));
        list->Call(none);
        list->Call(none);
        setup.Finish();
        list->Release();

        const std::vector<std::pair<uint64_t, std::vector<uint8_t>>>& uploads = setup.real->constantUploads;
        std::vector<uint8_t> blockValues(48);
        for (int i = 0; i < 48; ++i)
            blockValues[size_t(i)] = uint8_t(200 + i);
        // Four updates in three plays. Play p starts at entry p * 4, so the last play covers
        // entries 8 to 11, in the order of keys 41, 42, 43 and 44.
        ASSERT_EQ(12u, uploads.size()) << "mode " << mode << ": played at the end of the recording and twice more";
        for (size_t play = 0; play < 3; ++play)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", play " << play);
            EXPECT_EQ(41u, uploads[play * 4].first);
            EXPECT_EQ(smallValues, uploads[play * 4].second);
            EXPECT_EQ(42u, uploads[play * 4 + 1].first);
            EXPECT_EQ(largeValues, uploads[play * 4 + 1].second);
            EXPECT_EQ(43u, uploads[play * 4 + 2].first);
            EXPECT_TRUE(uploads[play * 4 + 2].second.empty()) << "no data, no bytes";
            EXPECT_EQ(44u, uploads[play * 4 + 3].first);
            EXPECT_EQ(blockValues, uploads[play * 4 + 3].second) << "the job's values, every time";
        }
        // Undoes the overwriting, so that the second mode records the same values as the first.
        small = smallValues;
        large = largeValues;
    }
}
