#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBillboardGeometry.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleMeshGeometry.h"
#include "Modules/ParticleSystem/ParticleGeometryRange.h"
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include "Modules/ParticleSystem/ParticleSorting.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleTrailGeometry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"

namespace
{
// One set's block: the set, its job records, then one data record per job.
struct ParticleJobBlock
{
    DynamicVBOGeometryJobSet set;
    int count;
    bool handed = false; // given to the device, which runs the release when the set ends

    DynamicVBOGeometryJob* Jobs()
    {
        return reinterpret_cast<DynamicVBOGeometryJob*>(reinterpret_cast<uint8_t*>(this) + RoundUp(sizeof(ParticleJobBlock)));
    }
    ParticleGeometryJobData* Data()
    {
        return reinterpret_cast<ParticleGeometryJobData*>(reinterpret_cast<uint8_t*>(Jobs()) +
                                                          RoundUp(sizeof(DynamicVBOGeometryJob) * size_t(count)));
    }
    static size_t RoundUp(size_t bytes) { return (bytes + 15) & ~size_t(15); }
    static size_t Bytes(int count)
    {
        return RoundUp(sizeof(ParticleJobBlock)) + RoundUp(sizeof(DynamicVBOGeometryJob) * size_t(count)) +
               sizeof(ParticleGeometryJobData) * size_t(count);
    }
};

// An instanced renderer's job: the header the device fills with the job's output block (the
// instance records, uploaded into the renderer's instance-data buffer when the job's slot ends),
// then the job's record.
struct ParticleInstancedJobBlock
{
    void* output = nullptr;
    ParticleGeometryJobData record;
};
static_assert(offsetof(ParticleInstancedJobBlock, output) == 0, "the device fills the block's first field");

uint64_t RoundUpTo(uint64_t value, uint64_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

void ExecuteParticleJob(void* data, unsigned int index)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    ParticleJobBlock& block = *static_cast<ParticleJobBlock*>(set.userData);
    const DynamicVBOGeometryJob& job = set.jobs[index];
    ParticleGeometryJobData& record = block.Data()[index];
    if (record.particles == nullptr)
    {
        if (job.indexWrite != nullptr)
            ParticleGeometryJob::WriteQuadIndices(static_cast<uint16_t*>(job.indexWrite), record.quadCount);
        return;
    }
    if (job.vertexWrite == nullptr)
        return;
    if (record.piece.share != nullptr)
        GenerateParticleQuadPiece(record, static_cast<uint8_t*>(job.vertexWrite));
    else
        ParticleGeometryJob::Generate(record, static_cast<uint8_t*>(job.vertexWrite), static_cast<uint16_t*>(job.indexWrite));
}

// Drops every job's particle reference (also of jobs that never ran) and frees the block.
void ReleaseParticleJobs(void* data)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    ParticleJobBlock* block = static_cast<ParticleJobBlock*>(set.userData);
    for (int i = 0; i < block->count; ++i)
    {
        ParticleGeometryJobData& record = block->Data()[i];
        ParticleGeometryJob::Finish(record);
        if (record.piece.owner)
            DestroyParticleQuadShare(record.piece.share);
        record.~ParticleGeometryJobData();
    }
    const bool handed = block->handed;
    TEVRA_FREE(kMemTempJobAlloc, block);
    if (handed)
        ParticleGeometryJob::NoteSetReleased();
}

// The fences of the sets scheduled since the last sync (a few per frame: one per culling pass
// that sees particles); the device may report them from the render thread. A full table is
// waited for before it takes more.
constexpr int kRecordedFenceCount = 64;
std::mutex s_FenceLock;
JobFence s_Fences[kRecordedFenceCount];
int s_FenceCount = 0;
// Sets handed to the device whose release has not run yet. A threaded device schedules a set
// (and so reports its fence) only when its thread reaches it; until then the set has no fence to
// wait for, yet its jobs will still read the particles.
std::atomic<int> s_Outstanding{0};

void RecordGeometryFence(const JobFence& fence)
{
    std::lock_guard<std::mutex> lock(s_FenceLock);
    if (s_FenceCount == kRecordedFenceCount)
    {
        for (JobFence& recorded : s_Fences)
            SyncFence(recorded);
        s_FenceCount = 0;
    }
    s_Fences[s_FenceCount++] = fence;
}

} // namespace

namespace ParticleGeometryJob
{
void NoteSetHanded()
{
    s_Outstanding.fetch_add(1, std::memory_order_relaxed);
}

void NoteSetReleased()
{
    s_Outstanding.fetch_sub(1, std::memory_order_release);
}

namespace
{
void SyncRecordedFences()
{
    JobFence fences[kRecordedFenceCount];
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(s_FenceLock);
        count = s_FenceCount;
        for (int i = 0; i < count; ++i)
            fences[i] = s_Fences[i];
        s_FenceCount = 0;
    }
    for (int i = 0; i < count; ++i)
        SyncFence(fences[i]);
}

void SyncDevice()
{
    if (!IsGfxDevice())
        return;
    // The device's thread has scheduled (and ended) every job before it passes this fence.
    GfxDevice& device = GetGfxDevice();
    device.WaitOnCPUFence(device.InsertCPUFence());
}
} // namespace

void SyncFences()
{
    SyncRecordedFences();
    // Sets still outstanding without a fence: let the device's thread reach them, then wait for
    // the fences that gives them.
    if (s_Outstanding.load(std::memory_order_acquire) != 0)
    {
        SyncDevice();
        SyncRecordedFences();
    }
}

void SyncAll()
{
    SyncDevice();
    SyncRecordedFences();
}

void WriteQuadIndices(uint16_t* indices, uint32_t quads)
{
    for (uint32_t q = 0; q < quads; ++q)
    {
        const uint16_t b = uint16_t(4 * q);
        uint16_t* at = indices + 6 * q;
        at[0] = b;
        at[1] = uint16_t(b + 1);
        at[2] = uint16_t(b + 2);
        at[3] = b;
        at[4] = uint16_t(b + 2);
        at[5] = uint16_t(b + 3);
    }
}

void Finish(ParticleGeometryJobData& data)
{
    ReleaseMeshGeometry(data.meshInfo);
    if (data.particles != nullptr)
        ParticleBuffer::Release(data.particles);
    data.particles = nullptr;
}

bool WantsSheetFrames(const ParticleGeometryJobData& data)
{
    const UVModule* sheet = data.sheet;
    return sheet != nullptr && sheet->enabled && (sheet->tilesX > 1 || sheet->tilesY > 1 || sheet->mode == 1);
}

size_t DrawnParticleCount(const ParticleGeometryJobData& data)
{
    // Never more than the range was sized for. A buffer that has grown since the range was sized
    // draws nothing: the sort and colour passes read every particle it holds, and their scratch
    // is only as large as the range.
    const size_t held = data.particles->GetParticleCount();
    return held <= data.particleCount ? held : 0;
}

namespace
{
// The sort order, the drawn colours and the sheet frames of the record's particles.
void PrepareParticlePass(const ParticleGeometryJobData& data, ParticleRenderScratch& scratch)
{
    const ParticleBuffer& p = *data.particles;
    if (data.settings.sortMode != kParticleSortUnsorted)
        SortParticles(data.frame, p, data.settings.sortMode, scratch);
    // The render-time modules: the drawn colours (tinted, converted to linear when the frame
    // asks) and, with an animated sheet, the frame positions, in the particles' own order.
    ParticleRenderTimeOutput output;
    output.colors = scratch.colors;
    output.frameValues = WantsSheetFrames(data) ? scratch.frames : nullptr;
    const bool linear = (data.frame.flags & kParticleFrameLinearColors) != 0;
    ParticleSystem::RenderTimePass(*data.modules, p, output, linear, 0);
}
} // namespace

ParticleBillboardChoice PrepareQuadPass(const ParticleGeometryJobData& data, ParticleRenderScratch& scratch)
{
    PrepareParticlePass(data, scratch);
    return SelectBillboardMember(data.settings, data.frame, *data.particles, data.sheet);
}

void Generate(const ParticleGeometryJobData& data, uint8_t* vertices, uint16_t* indices)
{
    const ParticleBuffer& p = *data.particles;
    ParticleRenderScratch scratch(DrawnParticleCount(data), WantsSheetFrames(data),
                                  data.settings.sortMode != kParticleSortUnsorted);
    if (scratch.count4 == 0)
        return;
    if (data.meshInfo.meshCount >= 1)
    {
        PrepareParticlePass(data, scratch);
        GenerateMeshParticles(data.meshInfo, data.frame, p, scratch, data.settings, data.sheet, vertices, indices);
        return;
    }
    const ParticleBillboardChoice choice = PrepareQuadPass(data, scratch);
    if (choice.member == kBillboardNone)
        return;
    GenerateBillboardParticles(vertices, choice, data.frame, data.settings, data.sheet, p, scratch, 0, scratch.count4);
}

ParticleRenderView ViewFromListener(const ListenerViewParameters& view)
{
    ParticleRenderView out;
    out.worldToCamera = view.worldToCamera;
    out.cameraRotation = view.viewRotation;
    out.cameraVelocity = view.velocity;
    out.nearClip = view.nearClip;
    out.farClip = view.farClip;
    out.viewWidthAtFar = view.viewWidthAtFar;
    out.orthographic = view.orthographic != 0;
    out.shadowView = view.fromLight != 0;
    return out;
}

void PrepareFrameParams(ParticleSystemRenderer& renderer, ParticleSystem& system, const ParticleRenderView& view,
                        ParticleFrameParams& frame, ParticleRendererSettings& settings)
{
    settings = renderer.GetSettings();
    const ParticleSystemModules& modules = system.GetModules();
    const ParticleSystemReadOnlyState& readOnly = system.GetReadOnlyState();
    const ParticleRuntimeState& state = system.GetRuntimeState();
    frame = ParticleFrameParams();
    frame.viewMatrix = view.worldToCamera;
    if (!view.worldToCamera.Invert_Full(frame.cameraMatrix))
        std::memset(&frame.cameraMatrix, 0, sizeof(frame.cameraMatrix));
    const bool world = readOnly.moveWithTransform == kParticleSystemSimulationSpaceWorld;
    frame.particleToWorld = world ? Matrix4x4f::identity : state.simulationToWorld;
    frame.cameraRotation = view.cameraRotation;
    frame.systemRotation = state.emitterRotation;
    const Matrix4x4f toCamera = view.worldToCamera * frame.particleToWorld;
    frame.viewDepthPlane = Vector4f(toCamera.Get(2, 0), toCamera.Get(2, 1), toCamera.Get(2, 2), toCamera.Get(2, 3));
    frame.cameraVelocity = view.worldToCamera.MultiplyVector3(view.cameraVelocity);
    frame.systemScale = state.emitterScale;
    frame.nearClip = view.nearClip;

    uint32_t flags = 0;
    if (settings.applyActiveColorSpace && GetActiveColorSpace() == 1)
        flags |= kParticleFrameLinearColors;
    if (view.orthographic)
        flags |= kParticleFrameOrthographic;
    // Particles the shape aligns to their direction turn their mesh the other way round.
    if (modules.shape.enabled && modules.shape.alignToDirection)
        flags |= kParticleFrameAlignToDirection;
    if (view.shadowView)
        flags |= kParticleFrameShadowView;

    // Apparent size limits, as fractions of the view's width.
    const float sx = std::max(frame.systemScale.x, 0.00001f);
    float lo = settings.minParticleSize / sx, hi = settings.maxParticleSize / sx;
    const float h = view.viewWidthAtFar;
    if (view.orthographic)
    {
        frame.minConstant = lo * h;
        frame.maxConstant = hi * h;
    }
    else
    {
        const float far = view.farClip != 0.0f ? view.farClip : 1.0f;
        frame.minSlope = lo * -h / far;
        frame.maxSlope = hi * -h / far;
    }
    if (!std::isfinite(frame.minSlope) || !std::isfinite(frame.minConstant))
        frame.minSlope = frame.minConstant = 0.0f;
    if (!std::isfinite(frame.maxSlope) || !std::isfinite(frame.maxConstant))
    {
        frame.maxSlope = 0.0f;
        frame.maxConstant = -1.0f;
    }

    const UVModule& uv = modules.uv;
    const int32_t tilesX = uv.enabled ? std::clamp(uv.tilesX, 1, 1023) : 1;
    const int32_t tilesY = uv.enabled ? std::clamp(uv.tilesY, 1, 511) : 1;
    flags |= uint32_t(tilesX) & kParticleFrameTilesXMask;
    flags |= (uint32_t(tilesY) & kParticleFrameTilesYMask) << kParticleFrameTilesYShift;
    const uint32_t uvMask = uint32_t(uv.uvChannelMask) & kParticleFrameUVMask;
    flags |= uvMask << kParticleFrameUVMaskShift;
    frame.frameCount = uv.mode == 1 ? float(uv.spriteEntries.size()) : float(tilesX * tilesY);
    if (uvMask != 0 && uv.enabled && (tilesX > 1 || tilesY > 1 || uv.mode == 1))
        flags |= kParticleFrameSheetFrames;
    if (settings.flip.x != 0.0f || settings.flip.y != 0.0f || settings.flip.z != 0.0f)
        flags |= kParticleFrameFlip;
    if (readOnly.moveWithTransform == kParticleSystemSimulationSpaceLocal && readOnly.scalingMode == 0)
        flags |= kParticleFrameLocalWholeMatrix;
    frame.flags = flags;

    // Flat quads lie in the horizontal plane; upright ones turn about world up towards the camera.
    Vector3f a(-1.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 1.0f);
    if (settings.renderMode == kParticleRenderVerticalQuad)
    {
        b = Vector3f(0.0f, 1.0f, 0.0f);
        const Vector3f third = view.worldToCamera.GetAxisZ();
        const Vector3f cross = Cross(Vector3f(0.0f, 1.0f, 0.0f), third);
        const float l = SqrMagnitude(cross);
        a = l > 1e-30f ? cross / std::sqrt(l) : Vector3f(0.0f, 0.0f, 0.0f);
    }
    frame.axisA = view.worldToCamera.MultiplyVector3(a);
    frame.axisB = view.worldToCamera.MultiplyVector3(b);
    const float bend = std::cos(settings.normalDirection * 1.5707964f);
    frame.normalBend = settings.renderMode == kParticleRenderBillboard ? bend * 0.70710677f : bend;
}

void ExecuteInstanced(void* data)
{
    auto* block = static_cast<ParticleInstancedJobBlock*>(data);
    Generate(block->record, static_cast<uint8_t*>(block->output), nullptr);
    Finish(block->record);
    block->~ParticleInstancedJobBlock();
    TEVRA_FREE(kMemTempJobAlloc, block);
}

namespace
{
// Mesh renderers drawn instanced: one upload job each, writing the instance records of its
// particles into memory the device uploads into the renderer's instance-data buffer.
void ScheduleInstancedRenderers(ParticleSystemRenderer* const* renderers, ParticleSystem* const* systems, size_t count,
                                const ParticleRenderView& view)
{
    if (count == 0)
        return;
    dynamic_array<GeometryUploadJobInstruction> jobs(kMemTempAlloc);
    jobs.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *renderers[i];
        ParticleSystem& system = *systems[i];
        ParticleRendererRenderData& render = renderer.GetRenderData();
        auto* block = new (TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ParticleInstancedJobBlock), 16))
            ParticleInstancedJobBlock();
        ParticleGeometryJobData& record = block->record;
        PrepareFrameParams(renderer, system, view, record.frame, record.settings);
        record.modules = &system.GetModules();
        record.sheet = &system.GetModules().uv;
        record.particleCount = render.particleCount;
        record.meshInfo.gpuInstancing = true;
        PrepareMeshGeometry(renderer, system, record.frame, record.settings, record.meshInfo);
        const uint32_t stride = record.meshInfo.instanceStride;
        ComputeBuffer* buffer = record.meshInfo.meshCount > 0 && stride > 0
                                    ? renderer.PrepareInstanceDataBuffer(render.particleCount, stride)
                                    : nullptr;
        if (buffer == nullptr || buffer->GetGfxBuffer() == nullptr)
        {
            // Nothing to draw this pass: no meshes, or no buffer the device could make.
            ReleaseMeshGeometry(record.meshInfo);
            block->~ParticleInstancedJobBlock();
            TEVRA_FREE(kMemTempJobAlloc, block);
            render.particleCount = 0;
            continue;
        }
        ParticleBuffer& particles = system.GetParticleBuffer();
        particles.Retain();
        record.particles = &particles;
        const uint32_t slot = GetGeometryJobTasks().ReserveJobSlot();
        render.meshInfo = record.meshInfo;
        render.instanced = true;
        render.instanceBuffer = buffer;
        render.instancedJobSlot = slot;
        jobs.push_back(GeometryUploadJobInstruction{int32_t(slot), &block->output, buffer->GetGfxBuffer(),
                                                    render.particleCount * stride});
    }
    if (!jobs.empty())
        GetGfxDevice().ScheduleGeometryJobsWithCallback(&ExecuteInstanced, &RecordGeometryFence, jobs.data(),
                                                        int(jobs.size()));
}
} // namespace

void Schedule(ParticleSystemRenderer* const* renderers, size_t count, const ParticleRenderView& view)
{
    if (count == 0)
        return;
    dynamic_array<ParticleSystemRenderer*> scheduled(kMemTempAlloc);
    dynamic_array<ParticleSystem*> systems(kMemTempAlloc);
    dynamic_array<ParticleSystemRenderer*> instanced(kMemTempAlloc);
    dynamic_array<ParticleSystem*> instancedSystems(kMemTempAlloc);
    ParticleTrailBatch trails;
    scheduled.reserve(count);
    systems.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *renderers[i];
        ParticleRendererRenderData& render = renderer.GetRenderData();
        render = ParticleRendererRenderData();
        ParticleSystem* system = GetParticleSystemOf(renderer);
        uint32_t c = 0;
        if (system != nullptr)
        {
            if (system->jobPending)
                ParticleSystem::SyncJobs(*system, false);
            c = uint32_t(system->GetParticleCount());
        }
        render.particleCount = c;
        // Mesh particles are drawn instanced whenever they can be; the layout follows.
        const bool drawsInstanced =
            renderer.GetRenderMode() == kParticleRenderMesh && system != nullptr && renderer.CanUseGPUInstancing();
        if (renderer.GetStreamHash() == 0 ||
            (renderer.GetRenderMode() == kParticleRenderMesh && drawsInstanced != renderer.IsLayoutInstanced()))
            renderer.UpdateVertexStreams(true);
        render.stride = renderer.GetSettings().stride;
        render.declaration = renderer.GetVertexDeclaration();
        render.renderMode = renderer.GetRenderMode();
        if (system == nullptr)
            continue;
        // The texture sheet's legacy flips become the renderer's own, once; then the sprite
        // frames of this frame.
        UVModule& uv = system->GetModules().uv;
        if (uv.flipU != 0.0f || uv.flipV != 0.0f)
        {
            renderer.GetSettings().flip.x = uv.flipU;
            renderer.GetSettings().flip.y = uv.flipV;
            ParticleSystem::SyncJobs(*system, false);
            uv.flipU = 0.0f;
            uv.flipV = 0.0f;
        }
        render.spriteTexture = uv.UpdateSpriteEntries();
        const TrailModule& trail = system->GetModules().trail;
        renderer.SetTrailLightingWord(trail.enabled && trail.generateLightingData ? -1 : 0);
        // The bounds of the next updates take the renderer's shape into account.
        ParticleRendererBoundsSettings& bounds = system->rendererBounds;
        bounds.renderMode = renderer.GetRenderMode();
        bounds.velocityScale = renderer.GetSettings().velocityScale;
        bounds.lengthScale = renderer.GetSettings().lengthScale;
        bounds.pivot = renderer.GetSettings().pivot;
        bounds.hasMesh = false;
        system->hasRendererBounds = true;
        const int mode = renderer.GetRenderMode();
        if (mode == kParticleRenderMesh)
        {
            const Mesh* first = renderer.GetCachedMesh(0);
            bounds.hasMesh = first != nullptr && IsFinite(renderer.GetMeshBoundsMin()) &&
                             IsFinite(renderer.GetMeshBoundsMax());
            if (bounds.hasMesh)
            {
                bounds.meshMin = renderer.GetMeshBoundsMin();
                bounds.meshMax = renderer.GetMeshBoundsMax();
            }
            if (first == nullptr || !first->HasVertexData())
                continue;
            // Each particle keeps the mesh it was given.
            system->GetParticleBuffer().EnableMeshIndex();
        }
        // Trails are drawn in every mode but that of a mesh renderer without a mesh to draw.
        if (c != 0 && trail.enabled)
            trails.Add(renderer, *system, view);
        if (c == 0 || mode == kParticleRenderNone || render.stride == 0)
            continue;
        if (drawsInstanced)
        {
            instanced.push_back(&renderer);
            instancedSystems.push_back(system);
            continue;
        }
        scheduled.push_back(&renderer);
        systems.push_back(system);
    }
    trails.Schedule(&RecordGeometryFence);
    if (IsGfxDevice())
        ScheduleInstancedRenderers(instanced.data(), instancedSystems.data(), instanced.size(), view);
    if (scheduled.empty() || !IsGfxDevice())
        return;

    // The quad jobs (a large renderer's in several pieces), then the index job.
    dynamic_array<uint32_t> pieces(kMemTempAlloc);
    pieces.resize_uninitialized(scheduled.size());
    int jobCount = 1;
    for (size_t i = 0; i < scheduled.size(); ++i)
    {
        const ParticleRendererRenderData& render = scheduled[i]->GetRenderData();
        const uint32_t c4 = (render.particleCount + 3u) & ~3u;
        // Mesh particles are one job each.
        pieces[i] = scheduled[i]->GetRenderMode() == kParticleRenderMesh
                        ? 1u
                        : ParticleQuadPieceCount(c4, scheduled[i]->GetSettings().useCustomVertexStreams);
        jobCount += int(pieces[i]);
    }
    ParticleJobBlock* block =
        new (TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, ParticleJobBlock::Bytes(jobCount), 16)) ParticleJobBlock();
    block->count = jobCount;
    block->set = DynamicVBOGeometryJobSet{block->Jobs(), block};
    uint64_t vertexBytes = 0, indexBytesTotal = 0;
    uint32_t maxQuads = 0;
    int job = 0;
    for (size_t i = 0; i < scheduled.size(); ++i)
    {
        ParticleSystemRenderer& renderer = *scheduled[i];
        ParticleSystem& system = *systems[i];
        ParticleRendererRenderData& render = renderer.GetRenderData();
        ParticleGeometryJobData* record = new (&block->Data()[job]) ParticleGeometryJobData();
        PrepareFrameParams(renderer, system, view, record->frame, record->settings);
        record->modules = &system.GetModules();
        record->sheet = &system.GetModules().uv;
        ParticleBuffer& particles = system.GetParticleBuffer();
        const uint32_t stride = render.stride;
        record->particleCount = render.particleCount;
        if (renderer.GetRenderMode() == kParticleRenderMesh)
        {
            // A job that writes nothing still has its place in the set; its strides of 1 and 2
            // leave the places of the jobs after it where they are counted here.
            DynamicVBOGeometryJob& meshJob = block->Jobs()[job++];
            meshJob = DynamicVBOGeometryJob{nullptr, nullptr, 0, 0, 1, 2};
            if (!PrepareMeshGeometry(renderer, system, record->frame, record->settings, record->meshInfo))
            {
                DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, renderer.GetInstanceID(),
                                        "Trying to render a mesh with 32 bit indices, but only 16 bit indices are "
                                        "supported on this platform.");
                ReleaseMeshGeometry(record->meshInfo);
                render.particleCount = 0;
                continue;
            }
            const ParticleMeshInfo& info = record->meshInfo;
            const uint32_t indexSize = info.outputIndexFormat == 1 ? 4u : 2u;
            const uint64_t offset = RoundUpTo(vertexBytes, stride);
            const uint64_t indexOffset = RoundUpTo(indexBytesTotal, indexSize);
            if (info.meshCount == 0 || info.totalVertexCount == 0 || info.totalIndexCount == 0 ||
                info.totalVertexCount > UINT32_MAX || info.totalIndexCount > UINT32_MAX)
            {
                ReleaseMeshGeometry(record->meshInfo);
                render.particleCount = 0;
                continue;
            }
            particles.Retain();
            record->particles = &particles;
            render.vertexOffset = uint32_t(offset);
            render.indexOffset = uint32_t(indexOffset);
            render.meshInfo = info;
            render.indexCount = uint32_t(info.totalIndexCount);
            meshJob = DynamicVBOGeometryJob{nullptr, nullptr, uint32_t(info.totalVertexCount),
                                            uint32_t(info.totalIndexCount), stride, indexSize};
            vertexBytes = offset + info.totalVertexCount * stride;
            indexBytesTotal = indexOffset + info.totalIndexCount * indexSize;
            continue;
        }
        record->particles = &particles;
        const uint32_t c4 = (render.particleCount + 3u) & ~3u;
        const uint64_t offset = RoundUpTo(vertexBytes, stride);
        render.vertexOffset = uint32_t(offset);
        render.quadCount = c4;
        // Each piece writes its quads right after the previous piece's (whole vertices of the
        // same stride, so no gap): the renderer's vertices are one run as with one job.
        ParticleQuadShare* share = pieces[i] > 1 ? CreateParticleQuadShare() : nullptr;
        for (uint32_t piece = 0; piece < pieces[i]; ++piece, ++job)
        {
            ParticleGeometryJobData* pieceRecord =
                piece == 0 ? record : new (&block->Data()[job]) ParticleGeometryJobData(*record);
            particles.Retain();
            const uint32_t first = piece * kParticleQuadsPerPiece;
            const uint32_t end = piece + 1 == pieces[i] ? c4 : first + kParticleQuadsPerPiece;
            if (share != nullptr)
                pieceRecord->piece = ParticleQuadPiece{share, first, end, piece == 0};
            block->Jobs()[job] = DynamicVBOGeometryJob{nullptr, nullptr, 4 * (end - first), 0, stride, 2};
        }
        vertexBytes = offset + uint64_t(4) * c4 * stride;
        maxQuads = std::max(maxQuads, c4);
    }
    const uint32_t quads = std::min(maxQuads, kParticleQuadIndexBlock);
    ParticleGeometryJobData* indexRecord = new (&block->Data()[jobCount - 1]) ParticleGeometryJobData();
    indexRecord->quadCount = quads;
    block->Jobs()[jobCount - 1] = DynamicVBOGeometryJob{nullptr, nullptr, 0, 6 * quads, 1, 2};
    // The quad pattern follows the mesh particles' indices.
    const uint64_t quadIndexOffset = RoundUpTo(indexBytesTotal, 2);
    const uint64_t indexBytes = quadIndexOffset + uint64_t(12) * quads;
    if (vertexBytes == 0 || indexBytes == 0)
    {
        for (ParticleSystemRenderer* renderer : scheduled)
            renderer->GetRenderData().particleCount = 0;
        ReleaseParticleJobs(&block->set);
        return;
    }

    GfxDevice& device = GetGfxDevice();
    // The slot first: on the main thread it waits for the last frame's end, after which the
    // buffer pool's frame work has handed back the buffers of the frame before.
    const uint32_t slot = GetGeometryJobTasks().ReserveJobSlot();
    const DynamicVBOBufferDesc vertexDesc = AcquireParticleGeometryRange(device, kDynamicVBOVertices, vertexBytes);
    const DynamicVBOBufferDesc indexDesc =
        vertexDesc.buffer != nullptr ? AcquireParticleGeometryRange(device, kDynamicVBOIndices, indexBytes)
                                     : DynamicVBOBufferDesc();
    if (vertexDesc.buffer == nullptr || indexDesc.buffer == nullptr)
    {
        for (ParticleSystemRenderer* renderer : scheduled)
            renderer->GetRenderData().particleCount = 0;
        ReleaseParticleJobs(&block->set);
        return;
    }
    for (ParticleSystemRenderer* renderer : scheduled)
    {
        ParticleRendererRenderData& render = renderer->GetRenderData();
        render.particleJobSlot = slot;
        render.vertexRange = vertexDesc;
        render.indexRange = indexDesc;
        if (renderer->GetRenderMode() != kParticleRenderMesh)
            render.indexOffset = uint32_t(quadIndexOffset);
    }
    block->handed = true;
    NoteSetHanded();
    device.ScheduleDynamicVBOGeometryJobs(slot, &ExecuteParticleJob, &ReleaseParticleJobs, &RecordGeometryFence,
                                          &block->set, jobCount, &vertexDesc, &indexDesc);
}
} // namespace ParticleGeometryJob
