/*
 * Single-pass stereo is checked at three points: the constants written for an eye, the buffer
 * binding at a draw, and the viewport and scissor calls made through ISinglePassStereoImpl. The
 * fixture first registers the eye index and the stereo matrices as vertex constant buffers in
 * slots 2 and 3. The tests then set state on the device and read the result back from the command
 * context's bindings or from the shell's call journal.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/extensions/SinglePassStereoImpl.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
class MetalStereoTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        // The bindings are reached through m_Device, which is not usable if the base SetUp failed.
        if (HasFatalFailure())
            return;
        BufferBindingsMetal& bindings = m_Device->GetCommandContext().Bindings();
        bindings.AddConstantBuffer(bindings.GetStereoEyeIndexKey(), 16, false, kMetalStageVertex, 2);
        bindings.AddConstantBuffer(bindings.GetStereoGlobalsKey(), 1088, false, kMetalStageVertex, 3);
    }
    BufferBindingsMetal& Bindings() { return m_Device->GetCommandContext().Bindings(); }

};

TEST_F(MetalStereoTest, ConstantsCarryTheEyeIndexAndTheEyesMatrices)
{
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 3) = -4.0f;
    m_Device->SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, view);
    // With false as the second argument, the matrices are written along with the eye index. The
    // later call passes true and writes the index alone.
    m_Device->SelectStereoEye(kStereoEyeRight, false);

    const int eye = Bindings().GetStereoEyeIndexEntry();
    const int globals = Bindings().GetStereoGlobalsEntry();
    ASSERT_GE(eye, 0);
    ASSERT_GE(globals, 0);
    int32_t index;
    memcpy(&index, Bindings().GetEntryBytes(eye), 4);
    EXPECT_EQ(index, 1);
    Matrix4x4f written;
    // The right eye's view matrix starts at 128 + 64 = 192, since each matrix is 16 floats, or 64
    // bytes.
    memcpy(written.m_Data, Bindings().GetEntryBytes(globals) + 128 + 64, 64);
    EXPECT_EQ(written.Get(0, 3), -4.0f) << "view pair at 128, the right eye 64 bytes in";
    EXPECT_NE(Bindings().GetBoundBuffer(kMetalStageVertex, 3), nullptr);
    EXPECT_EQ(static_cast<uint64_t>(Bindings().GetBoundOffset(kMetalStageVertex, 3)), Bindings().GetEntryGpuOffset(globals));

    // Both eyes write index 0; the index alone leaves the matrices as they are.
    view.Get(0, 3) = -9.0f;
    // The new value of -9 stays on the device only. Reading -4 again below proves that the
    // index-only selection did not upload the matrices.
    m_Device->SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, view);
    m_Device->SelectStereoEye(kStereoEyeBoth, true);
    memcpy(&index, Bindings().GetEntryBytes(eye), 4);
    EXPECT_EQ(index, 0);
    memcpy(written.m_Data, Bindings().GetEntryBytes(globals) + 128 + 64, 64);
    EXPECT_EQ(written.Get(0, 3), -4.0f);
}

TEST_F(MetalStereoTest, EveryDrawBindsTheStereoBuffersThroughTheStereoSupport)
{
    m_Device->BeginFrame();
    // Switched on after BeginFrame so that the journal holds only what the draw preparation does.
    m_Shell.device->setJournalEnabled(true);
    m_Device->BeforeDrawCall();
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    size_t ranged = 0;
    // The range (2, 2) means two buffers starting at slot 2, so one call binds both buffers
    // registered in SetUp.
    for (const MTLCall& call : journal)
        if (call.selector == "setVertexBuffers:offsets:withRange:" && call.arguments.find("(2, 2)") != std::string::npos)
            ++ranged;
    EXPECT_EQ(ranged, 1u) << MTLFormatCalls(journal);
    m_Device->PresentFrame();
}

TEST_F(MetalStereoTest, TheStereoInterfaceReachesTheDevicesEntries)
{
    ISinglePassStereoImpl& stereo = *m_Device;
    stereo.ApplyEyeViewport(Rectf(1, 2, 30, 40));
    EXPECT_EQ(m_Device->GetViewport().width, 30.0f);
    // Turned off first, so that the enabled state checked below must come from the interface call.
    m_Device->DisableScissor();
    stereo.EnableEyeScissor();
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    stereo.ApplyEyeScissor(Rectf(5, 6, 7, 8));
    EXPECT_EQ(m_Device->GetScissorRect().x, 5.0f);
    stereo.UploadStereoMatrix(1, 0, Matrix4x4f());
    EXPECT_EQ(m_Device->GetScissorRect().x, 5.0f);
}
} // namespace
