// A large renderer's quads built in pieces, each its own job: the pieces together write the same
// bytes as one job writing every quad, whichever piece runs first, sorted or not.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleQuadPieces.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The piece count is the quad count over kParticleQuadsPerPiece, rounded up and at least 1: a
// count of exactly one piece stays whole, and one more group of four starts a second piece. Custom
// vertex streams keep even 100000 quads in one job.
TEST(ParticleQuadPieces, OnlyLargePlainRenderersAreCut)
{
    const struct
    {
        uint32_t count4;
        bool custom;
        uint32_t pieces;
    } cases[] = {
        {0, false, 1}, {4, false, 1}, {kParticleQuadsPerPiece, false, 1}, {kParticleQuadsPerPiece + 4, false, 2},
        {20004, false, 3}, {100000, false, 13}, {100000, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pieces, ParticleQuadPieceCount(c.count4, c.custom)) << c.count4 << " " << c.custom;
}

// A camera ten units back, looking at particles spread over a few units, in world space.
ParticleFrameParams PieceTestFrame()
{
    ParticleFrameParams frame{};
    frame.viewMatrix.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    // The camera matrix is the inverse of the view matrix, so the two translations have opposite
    // signs and must be changed together. The depth plane below carries the same -10.
    frame.cameraMatrix.SetTranslate(Vector3f(0.0f, 0.0f, 10.0f));
    frame.particleToWorld = Matrix4x4f::identity;
    frame.cameraRotation = Quaternionf::identity();
    frame.systemRotation = Quaternionf::identity();
    frame.viewDepthPlane = Vector4f(0.0f, 0.0f, 1.0f, -10.0f);
    frame.systemScale = Vector3f(1.0f, 1.0f, 1.0f);
    frame.axisA = Vector3f(-1.0f, 0.0f, 0.0f);
    frame.axisB = Vector3f(0.0f, 0.0f, 1.0f);
    frame.minConstant = 0.0f;
    // An upper constant of -1 stands for no upper size limit.
    frame.maxConstant = -1.0f;
    frame.normalBend = 0.5f;
    frame.flags = 1u | (1u << kParticleFrameTilesYShift);
    return frame;
}

// Fills the buffer with varied but repeatable particles. Their values differ from one another, so
// a quad written to the wrong place, or in the wrong order, changes the bytes.
void FillPieceTestParticles(ParticleBuffer& buffer, size_t kCount)
{
    // Rounded up to a multiple of 32, so 20001 particles reserve 20032. The generators work on
    // groups of four, and the lanes that pad the last group must lie inside the reserved memory.
    buffer.Reserve((kCount + 31) & ~size_t(31));
    buffer.Resize(kCount);
    // The seed is fixed, so each run, and each buffer of the same count, gets the same particles.
    Rand rand(77);
    for (size_t i = 0; i < kCount; ++i)
    {
        for (int a = 0; a < 3; ++a)
        {
            buffer.position[a][i] = rand.GetFloat() * 6.0f - 3.0f;
            buffer.velocity[a][i] = buffer.animatedVelocity[a][i] = rand.GetFloat() - 0.5f;
        }
        buffer.rotation[2][i] = rand.GetFloat() * 6.2831853f;
        buffer.startSize[0][i] = 0.05f + 0.1f * rand.GetFloat();
        buffer.color[i] = rand.Get();
        buffer.randomSeed[i] = rand.Get();
        buffer.agePercent[i] = rand.GetFloat() * 100.0f;
        buffer.invStartLifetime[i] = 1.0f;
    }
}

// One call of Generate makes the reference, then the same record is cut into pieces that share one
// preparation, and the two results are compared byte by byte. It runs unsorted and sorted, since
// sorting makes every piece depend on an order worked out over all the particles.
TEST(ParticleQuadPieces, ThePiecesWriteTheBytesOfOneJobWhicheverRunsFirst)
{
    StartObjectModelForTests();
    constexpr size_t kCount = 20001; // three pieces, the last with the padding lanes
    ParticleBuffer buffer;
    FillPieceTestParticles(buffer, kCount);
    ParticleSystemModules modules(kMemParticles);
    for (const uint16_t sortMode : {uint16_t(kParticleSortUnsorted), uint16_t(kParticleSortDistance)})
    {
        SCOPED_TRACE(sortMode);
        ParticleGeometryJobData data;
        data.frame = PieceTestFrame();
        data.settings.sortMode = sortMode;
        data.settings.maxParticleSize = 10.0f;
        data.particles = &buffer;
        data.particleCount = uint32_t(kCount);
        data.modules = &modules;
        data.sheet = &modules.uv;
        // 20001 rounds up to 20004, so the output has room for three padding quads as well.
        const uint32_t count4 = uint32_t((kCount + 3) & ~size_t(3));
        constexpr size_t kStride = 36;
        std::vector<uint8_t> whole(4 * count4 * kStride, 0xEE);
        ParticleGeometryJob::Generate(data, whole.data());

        const uint32_t pieces = ParticleQuadPieceCount(count4, false);
        ASSERT_EQ(3u, pieces);
        // Filled with another byte than the reference. If both ways left the same byte unwritten,
        // 0xEE against 0xCD would still show it.
        std::vector<uint8_t> cut(whole.size(), 0xCD);
        // One share serves all the pieces of a renderer, so it is created before the first of them
        // and destroyed only after the last has finished.
        ParticleQuadShare* share = CreateParticleQuadShare();
        // The last piece first: the preparation is whoever's comes first.
        for (uint32_t piece = pieces; piece-- > 0;)
        {
            // Each piece gets its own copy of the record, differing in its quad range alone.
            ParticleGeometryJobData record = data;
            const uint32_t first = piece * kParticleQuadsPerPiece;
            // The last piece ends at the padded count instead of a full piece further on, or it
            // would write past the range.
            const uint32_t end = piece + 1 == pieces ? count4 : first + kParticleQuadsPerPiece;
            record.piece = ParticleQuadPiece{share, first, end, piece == 0};
            // The pointer is to the piece's own first vertex, four vertices for each quad before
            // it, and not to the start of the whole range.
            GenerateParticleQuadPiece(record, cut.data() + size_t(first) * 4 * kStride);
        }
        DestroyParticleQuadShare(share);
        ASSERT_EQ(0, std::memcmp(whole.data(), cut.data(), whole.size()));
        // The padding lanes are zeros in both, and something was written everywhere else.
        EXPECT_EQ(0u, whole[whole.size() - 1]);
        EXPECT_NE(0xEE, whole[0]);
    }
}
// A buffer grown past what the record's range was sized for writes nothing into the range: the
// colour and sort passes read every particle the buffer holds, more than the scratch holds.
TEST(ParticleQuadPieces, ABufferGrownPastTheRecordsRangeWritesNothing)
{
    StartObjectModelForTests();
    constexpr size_t kCount = 40;
    ParticleBuffer buffer;
    FillPieceTestParticles(buffer, kCount);
    ParticleSystemModules modules(kMemParticles);
    constexpr size_t kStride = 36;
    // The buffer holds 40 particles each time, while the record claims 40, 32 or 0. Only the
    // matching count may draw.
    for (const uint32_t sized : {uint32_t(kCount), uint32_t(kCount - 8), 0u})
    {
        SCOPED_TRACE(sized);
        ParticleGeometryJobData data;
        data.frame = PieceTestFrame();
        data.settings.sortMode = kParticleSortDistance;
        data.settings.maxParticleSize = 10.0f;
        data.particles = &buffer;
        data.particleCount = sized;
        data.modules = &modules;
        data.sheet = &modules.uv;
        EXPECT_EQ(sized == kCount ? kCount : 0u, ParticleGeometryJob::DrawnParticleCount(data));
        // Sized for the buffer's 40 particles and not for the smaller record, so a wrong write
        // lands inside the vector, where the check can see it.
        std::vector<uint8_t> range(4 * kCount * kStride, 0xEE);
        ParticleGeometryJob::Generate(data, range.data());
        const bool untouched = std::all_of(range.begin(), range.end(), [](uint8_t b) { return b == 0xEE; });
        // Checked both ways: the matching record must write something, or a generator that never
        // wrote would pass.
        EXPECT_EQ(sized != kCount, untouched);
    }
}

// The whole path through Schedule and the graphics device, compared with the same record generated
// by a single call.
TEST(ParticleQuadPieces, TheScheduleCutsALargeRendererAndItsVerticesAreThoseOfOneJob)
{
    StartObjectModelForTests();
    InitializeParticlesModule();
    // The device must exist before Schedule, which puts the vertices into a buffer of the device.
    ASSERT_TRUE(CreateNullGfxDevice());
    GameObject* object = CreateGameObject("Many", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
    ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
    system.GetReadOnlyState().playOnAwake = false;
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    // Called after the simulation space is changed, so that the matrices used by the frame belong
    // to world space.
    system.UpdateEmitterMatrices();
    constexpr size_t kCount = 9001; // two pieces
    FillPieceTestParticles(system.GetParticleBuffer(), kCount);
    ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
    renderer.SetSortMode(kParticleSortDistance);
    ParticleRenderView view;
    view.worldToCamera.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
    view.cameraRotation = Quaternionf::identity();
    view.farClip = 50.0f;
    view.viewWidthAtFar = 57.7f;
    ParticleSystemRenderer* renderers[1] = {&renderer};
    ParticleGeometryJob::Schedule(renderers, 1, view);
    const ParticleRendererRenderData& render = renderer.GetRenderData();
    ASSERT_EQ(uint32_t(kCount), render.particleCount);
    ASSERT_NE(nullptr, render.vertexRange.buffer);
    uint32_t slot = render.particleJobSlot;
    // The geometry job has to be ended before its vertices are read, since the pieces may still be
    // writing until then.
    GetGfxDevice().EndGeometryJob(slot);

    // The same record generated by one job.
    ParticleGeometryJobData data;
    ParticleGeometryJob::PrepareFrameParams(renderer, system, view, data.frame, data.settings);
    data.particles = &system.GetParticleBuffer();
    data.particleCount = render.particleCount;
    data.modules = &system.GetModules();
    data.sheet = &system.GetModules().uv;
    const size_t count4 = (kCount + 3) & ~size_t(3);
    // 9001 pads to 9004 quads, which makes two pieces. Without this check the test could pass on a
    // renderer that was never cut.
    ASSERT_EQ(2u, ParticleQuadPieceCount(uint32_t(count4), data.settings.useCustomVertexStreams));
    std::vector<uint8_t> whole(4 * count4 * render.stride);
    ParticleGeometryJob::Generate(data, whole.data());
    // The renderer's vertices start at its own offset within the device's buffer, which need not
    // be 0.
    const uint8_t* written = NullGfxDevice::GetBufferBytes(render.vertexRange.buffer) + render.vertexOffset;
    EXPECT_EQ(0, std::memcmp(whole.data(), written, whole.size()));

    // The frame's jobs and its dynamic buffer are closed while the renderer and the device still
    // exist; the device goes last.
    EndFrameGeometryJobs(GetGfxDevice());
    GetGfxDevice().GetDynamicVBO().EndFrame();
    DestroyObjectHighLevel(object);
    DestroyGfxDevice();
}
} // namespace
