// A mesh drawn through the Metal device: its uploaded buffers and sub-mesh ranges reach the
// encoder as one indexed draw per sub-mesh.
#include <gtest/gtest.h>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestPrograms.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Adds the object runtime and the test programs to the Metal device, so that a real Mesh can be
// created and drawn on it.
class MetalMeshDrawTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        StartObjectsOnThisDevice();
        m_Programs.emplace();
    }
    // The order matters: the mesh is destroyed before the previous device is restored, and the
    // programs go before the base class tears down its device. gtest also calls this after a fatal
    // failure in SetUp, when the mesh is still null and resetting the empty optional does nothing.
    void TearDown() override
    {
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
        RestorePreviousDevice();
        m_Programs.reset();
        MetalDeviceTest::TearDown();
    }

    // The fixture's vertex and fragment programs, without parameters, on the device.
    void SetTestPrograms() { m_Programs->SetOn(*m_Device); }

    // Made once the device exists, gone before it is.
    std::optional<MetalTestPrograms> m_Programs;
    // Held by the fixture so that the mesh is still destroyed when a failed ASSERT leaves the test
    // body early; null in a test that makes none.
    Mesh* m_Mesh = nullptr;
};

// Draws only the second sub-mesh. Its six indices differ from the first one's three, so taking the
// wrong range shows in the count.
TEST_F(MetalMeshDrawTest, EachSubMeshIsOneIndexedDrawWithItsCountAndOffset)
{
    m_Mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    m_Mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    m_Mesh->SetSubMeshCount(2, false);
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {0, 2, 3, 1, 4, 5};
    ASSERT_TRUE(m_Mesh->SetIndices(first, 3, 0, kMeshTopologyTriangles, 0, 0));
    ASSERT_TRUE(m_Mesh->SetIndices(second, 6, 1, kMeshTopologyTriangles, 0, 0));
    m_Mesh->CreateMesh();

    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    SetTestPrograms();
    // Switched on just before the draw, so the setup calls above stay out of the journal.
    m_Shell.device->setJournalEnabled(true);
    DrawUtil::DrawMeshRaw(1, *m_Mesh, 1, Matrix4x4f::identity, 0);
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    std::vector<std::string> draws;
    // rfind with position 0 can match only at the start, which makes this a prefix test on the
    // selector.
    for (const MTLCall& call : journal)
        if (call.selector.rfind("drawIndexedPrimitives:", 0) == 0)
            draws.push_back(call.arguments);
    ASSERT_EQ(draws.size(), 1u) << MTLFormatCalls(journal);
    // type, index count, 16-bit indices, buffer, offset of the second sub-mesh, one instance
    EXPECT_EQ(draws[0].rfind("3 6 0 ", 0), 0u) << draws[0];
    // The offset is read from the mesh, so the test does not fix the index layout. The leading
    // space stops a match inside a longer number: " 6 1 0 0" is not found in "16 1 0 0". The last
    // two zeros are the base vertex and base instance.
    const std::string offsetAndInstances = " " + std::to_string(m_Mesh->GetSubMesh(1).firstByte) + " 1 0 0";
    EXPECT_NE(draws[0].find(offsetAndInstances), std::string::npos) << draws[0];
    // Six indices make two triangles.
    EXPECT_EQ(m_Device->GetFrameStats().draws.triangles, 2u);
    m_Device->PresentFrame();
}
} // namespace

namespace
{
// Each case draws 6 vertices with 2 instances and compares the whole list of draws, so a surplus
// or absent draw fails as well as a wrong argument.
TEST_F(MetalMeshDrawTest, DrawsWithoutBuffersIssueOncePerStereoEyeOrWithInstancedEyes)
{
    struct Case
    {
        int mode;
        uint32_t eyes;
        std::vector<std::string> draws;
    };
    // The eyes value works as a bit mask: side by side, 3 gives one draw per eye and 2 a single
    // draw. Without stereo the mask adds no draw, and instancing keeps one draw but doubles the
    // instances, 2 * 2 = 4.
    const Case cases[] = {
        {kSinglePassStereoNone, 3, {"drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 0 6 2 0"}},
        {kSinglePassStereoSideBySide, 3,
         {"drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 0 6 2 0",
          "drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 0 6 2 0"}},
        {kSinglePassStereoSideBySide, 2, {"drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 0 6 2 0"}},
        {kSinglePassStereoInstancing, 3, {"drawPrimitives:vertexStart:vertexCount:instanceCount:baseInstance: 3 0 6 4 0"}},
    };
    for (const Case& c : cases)
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        SetTestPrograms();
        m_Device->SetSinglePassStereo(c.mode);
        m_Device->SetStereoActiveEyes(c.eyes);
        m_Shell.device->setJournalEnabled(true);
        m_Device->DrawNullGeometry(kPrimitiveTriangles, 6, 2);
        std::vector<std::string> draws;
        // Matches on "draw" alone, so a draw issued through another selector would also be listed.
        for (const MTLCall& call : m_Shell.device->journal())
            if (call.selector.rfind("draw", 0) == 0)
                draws.push_back(call.selector + " " + call.arguments);
        EXPECT_EQ(draws, c.draws) << "mode " << c.mode << " eyes " << c.eyes;
        // The device is shared by the cases, so the journal, stereo mode and eye mask are put back
        // before the next one; a journal left uncleared would add this case's draws to the next
        // list.
        m_Shell.device->setJournalEnabled(false);
        m_Shell.device->clearJournal();
        m_Device->SetSinglePassStereo(kSinglePassStereoNone);
        m_Device->SetStereoActiveEyes(3);
        m_Device->PresentFrame();
    }
}
} // namespace
