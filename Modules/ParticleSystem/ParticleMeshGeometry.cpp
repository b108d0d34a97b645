/*
 * Fills the memory of one geometry job with mesh particles, either as transformed copies of the
 * meshes with rebased indices or as one fixed-size record per particle. GenerateMeshParticles
 * picks a template instance by alignment and by whether there are several meshes, and that
 * instance does all the work in a single walk over the draw order. Custom stream values are first
 * gathered in a temporary block, one slice per particle, and then merged into the vertices or
 * records. The counts, totals and strides in the mesh info must already be set for the same
 * particles, because they place the instance runs and bound the writes.
 */
#include "Modules/ParticleSystem/ParticleMeshGeometry.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleGeometryMath.h"
#include "Modules/ParticleSystem/ParticleMeshInfo.h"
#include "Modules/ParticleSystem/ParticleMeshTransform.h"
#include "Modules/ParticleSystem/ParticleMeshVertexWriter.h"
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The per-particle stream block: on the stack while small, else temporary memory, freed on every exit.
struct MeshStreamBlock
{
    uint8_t* base = nullptr;
    void* heap = nullptr;
    alignas(16) uint8_t stack[1984];

    // A size of zero leaves base null, and so does a failed allocation, so callers test base
    // before using the block.
    explicit MeshStreamBlock(size_t bytes)
    {
        if (bytes == 0)
            return;
        // Both tests meet at 1984 bytes: a block of that size stays on the stack, and one of 2000
        // is allocated.
        if (bytes + 15 <= 1999 && bytes <= sizeof(stack))
            base = stack;
        else
            base = static_cast<uint8_t*>(heap = TEVRA_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
        // Slices are later copied whole into the instance records, so bytes that no stream fills
        // must hold zero and not leftovers.
        if (base != nullptr)
            std::memset(base, 0, bytes);
    }
    ~MeshStreamBlock()
    {
        if (heap != nullptr)
            TEVRA_FREE(kMemTempAlloc, heap);
    }
    // A copy would free the same heap block twice, or keep a base pointing into the other object's
    // stack array.
    MeshStreamBlock(const MeshStreamBlock&) = delete;
    MeshStreamBlock& operator=(const MeshStreamBlock&) = delete;
};

// An index naming no vertex of its mesh would reach another particle's vertices (or past the
// range): it names the mesh's first vertex instead.
uint32_t ReadMeshIndex(const ParticleMeshEntry& mesh, uint32_t t)
{
    const uint32_t value = mesh.sourceIndexFormat == 1 ? static_cast<const uint32_t*>(mesh.indices)[t]
                                                       : static_cast<const uint16_t*>(mesh.indices)[t];
    return value < mesh.vertexCount ? value : 0u;
}

void PutMeshWords(uint8_t* at, const void* values, size_t words)
{
    // Copying bytes puts no alignment demand on the destination; the size is given in 4-byte
    // words.
    std::memcpy(at, values, words * 4);
}

template <ParticleMeshAlignmentKind Kind, bool Many>
void GenerateMeshMember(const ParticleMeshInfo& info, const ParticleFrameParams& frame, const ParticleBuffer& p,
                    const ParticleRenderScratch& scratch, const ParticleRendererSettings& s, const UVModule* sheet,
                    uint8_t* vertices, uint16_t* indices)
{
    // The smaller count wins, so neither the scratch arrays nor the particle buffer is read past
    // its end.
    const size_t count = std::min(scratch.count, p.GetParticleCount());
    if (count == 0 || info.meshCount <= 0)
        return;
    const uint32_t meshCount = uint32_t(std::min(info.meshCount, 4));
    // Bytes of custom stream data per particle; zero when the renderer uses the fixed layout.
    const uint32_t m = s.useCustomVertexStreams ? s.customBytes : 0u;

    ParticleMeshTransformSetup setup;
    SetupMeshParticleBasis(Kind, frame, setup);
    const Vector3f extent = info.boundsMax - info.boundsMin;
    const bool bounded = IsFinite(extent);
    // The pivot is a fraction of the combined box, with z negated: an extent of (2, 4, 6) and a
    // pivot of (0.5, 0, 0.25) give (1, 0, -1.5). A box that is not finite would spoil every
    // transform, so it gives no offset.
    setup.pivotOffset = bounded ? Vector3f(s.pivot.x * extent.x, s.pivot.y * extent.y, -s.pivot.z * extent.z)
                                : Vector3f(0.0f, 0.0f, 0.0f);
    setup.flip = s.flip;
    if ((Kind == kMeshAlignView || Kind == kMeshAlignFacing) && !s.allowRoll)
        setup.roll = ComputeCameraRollAngle(frame.cameraRotation);
    setup.negateRotation = (frame.flags & kParticleFrameAlignToDirection) != 0;

    // Asking for at least one byte per particle keeps base non-null when there are no custom
    // streams, so the check below does not end the job for that reason. Slices are found by
    // particle index, not by draw position, so each index must be below count4.
    MeshStreamBlock block(scratch.count4 * std::max<uint32_t>(m, 1u));
    if (block.base == nullptr)
        return;
    uint8_t* slots[kParticleVertexStreamCount];
    WriteParticleVertexStreams(s.streams, block.base, m, p.has3DRotation, frame, meshCount, p, scratch, slots,
                               info.gpuInstancing);

    auto meshOf = [&](uint32_t index) -> uint32_t {
        if constexpr (Many)
        {
            // A negative mesh index becomes the first mesh and one too large becomes the last.
            // PrepareInstancedMeshGeometry clamps in the same way, and the two must agree or the
            // runs would not match their counts.
            const int32_t j = GetParticleMeshIndex(meshCount, p, index);
            return j < 0 ? 0u : std::min(uint32_t(j), meshCount - 1);
        }
        else
            return 0u;
    };

    if (info.gpuInstancing)
    {
        const uint32_t stride = info.instanceStride;
        // Each mesh's instances form one run; the runs follow the mesh order.
        uint64_t start[4] = {0, 0, 0, 0}, end[4] = {0, 0, 0, 0};
        uint64_t total = 0;
        for (uint32_t j = 0; j < meshCount; ++j)
        {
            start[j] = total;
            total += info.meshes[j].instanceCount;
            end[j] = total;
        }
        const uint32_t words = m / 4u;
        for (size_t k = 0; k < count; ++k)
        {
            const uint32_t index = scratch.IndexAt(k);
            ParticleMeshTransform t;
            ComputeMeshParticleTransform<Kind>(p, index, frame, setup, t);
            const uint32_t j = meshOf(index);
            // The counts were taken from the same particles; a record past its run has no room.
            if (start[j] >= end[j])
                continue;
            // Taking the next record of the run keeps the draw order among particles that share a
            // mesh.
            const uint64_t slot = start[j]++;
            uint8_t* record = vertices + slot * stride;
            // The three vectors of L come first and T last: 12 floats, which are the 48 bytes
            // skipped below.
            const float transform[12] = {t.L[0].x, t.L[0].y, t.L[0].z, t.L[1].x, t.L[1].y, t.L[1].z,
                                         t.L[2].x, t.L[2].y, t.L[2].z, t.T.x,    t.T.y,    t.T.z};
            PutMeshWords(record, transform, 12);
            uint8_t* at = record + 48;
            if (!s.useCustomVertexStreams)
            {
                // The fixed layout puts the colour at byte 48 and the sheet frame at byte 52, so
                // the stride must be at least 56. The stored frame is scaled by the frame count:
                // 0.25 of 16 frames is written as 4.
                PutMeshWords(at, &scratch.colors[index], 1);
                const float f = scratch.frames != nullptr ? scratch.frames[index] * frame.frameCount : 0.0f;
                PutMeshWords(at + 4, &f, 1);
                continue;
            }
            if (slots[kParticleStreamColor] != nullptr)
            {
                PutMeshWords(at, &scratch.colors[index], 1);
                at += 4;
            }
            uint8_t* own = block.base + size_t(index) * m;
            auto slot0 = [&](int stream) -> uint8_t* {
                // The slots point into the slice of particle 0, so their offset is carried over to
                // this particle's slice. With 12-byte slices and a slot at byte 4, particle 3 gets
                // 36 + 4 = byte 40.
                return slots[stream] != nullptr && m > 0 ? own + (slots[stream] - block.base) : nullptr;
            };
            // These streams need the transform just computed, so they are filled here, and before
            // the slice is copied into the record.
            PutMeshParticleMotionStreams(slot0(kParticleStreamVelocity), slot0(kParticleStreamSpeed),
                                         slot0(kParticleStreamCenter), p, index, t);
            if (words > 0)
                PutMeshWords(at, own, words);
        }
        return;
    }

    ParticleMeshVertexContext context;
    context.settings = &s;
    context.frame = &frame;
    context.particles = &p;
    context.sheet = sheet;
    context.slots = slots;
    context.blocks = block.base;
    context.blockBytes = m;
    context.frames = scratch.frames;
    const bool sheetFrames = (frame.flags & kParticleFrameSheetFrames) != 0 && scratch.frames != nullptr;
    // The same limit as in PrepareMeshGeometry, so the walk stops by the rule the totals were made
    // with.
    const uint64_t limit = GetGraphicsCaps().has32BitIndexBuffer ? 4294967295ull : 65535ull;
    const bool wide = info.outputIndexFormat == 1;
    uint64_t base = 0, indexTotal = 0;
    uint8_t* out = vertices;
    for (size_t k = 0; k < count; ++k)
    {
        const uint32_t index = scratch.IndexAt(k);
        const ParticleMeshEntry& mesh = info.meshes[meshOf(index)];
        // The ranges were sized for the particles that fit; the draw order may reach the limit
        // with other meshes than the count did, so the sizes bound the walk as well.
        if (base + mesh.vertexCount >= limit || base + mesh.vertexCount > info.totalVertexCount ||
            indexTotal + mesh.indexCount > info.totalIndexCount)
            break;
        ParticleMeshTransform t;
        ComputeMeshParticleTransform<Kind>(p, index, frame, setup, t);
        const uint32_t color = scratch.colors[index];
        out = sheetFrames ? WriteMeshParticleVerticesTextureSheet(out, context, mesh, index, color, t)
                          : WriteMeshParticleVertices(out, context, mesh, index, color, t);
        if (indices != nullptr && mesh.indices != nullptr)
        {
            const uint32_t triangles = mesh.indexCount / 3u;
            for (uint32_t tri = 0; tri < 3u * triangles; ++tri)
            {
                // Mesh-local indices are moved past the vertices already written: index 5 after 24
                // earlier vertices becomes 29.
                const uint64_t value = uint64_t(ReadMeshIndex(mesh, tri)) + base;
                if (wide)
                {
                    const uint32_t v32 = uint32_t(value);
                    // The pointer counts in 16-bit units, so the 32-bit index n starts at element
                    // 2n.
                    std::memcpy(indices + 2 * (indexTotal + tri), &v32, 4);
                }
                else
                    indices[indexTotal + tri] = uint16_t(value);
            }
            indexTotal += mesh.indexCount;
        }
        base += mesh.vertexCount;
    }
}

template <bool Many>
void GenerateMeshByAlignment(int32_t alignment, bool shadow, const ParticleMeshInfo& info, const ParticleFrameParams& frame,
                         const ParticleBuffer& p, const ParticleRenderScratch& scratch,
                         const ParticleRendererSettings& s, const UVModule* sheet, uint8_t* vertices, uint16_t* indices)
{
    switch (alignment)
    {
        case kParticleAlignWorld:
            return GenerateMeshMember<kMeshAlignWorld, Many>(info, frame, p, scratch, s, sheet, vertices, indices);
        case kParticleAlignLocal:
            return GenerateMeshMember<kMeshAlignLocal, Many>(info, frame, p, scratch, s, sheet, vertices, indices);
        case kParticleAlignFacing:
            // Facing falls back to view alignment in a shadow view, as does any alignment value
            // not listed here.
            if (!shadow)
                return GenerateMeshMember<kMeshAlignFacing, Many>(info, frame, p, scratch, s, sheet, vertices, indices);
            break;
        case kParticleAlignVelocity:
            return GenerateMeshMember<kMeshAlignVelocity, Many>(info, frame, p, scratch, s, sheet, vertices, indices);
        default: break;
    }
    GenerateMeshMember<kMeshAlignView, Many>(info, frame, p, scratch, s, sheet, vertices, indices);
}
} // namespace

// Adds up the record in the order the job fills it: transform, colour, then the remaining streams
// as one block. Position, colour and one 12-byte stream give a size of 64 and a custom part of 12.
// Normals, tangents and the UV sets take no room.
void ComputeMeshInstanceRecordSize(const uint8_t* streams, uint32_t& outSize, uint32_t& outCustomBytes)
{
    uint32_t size = 0, custom = 0;
    for (int i = 0; i < kMaxParticleVertexStreams; ++i)
    {
        const uint32_t stream = streams[i];
        if (stream == kParticleVertexStreamEnd)
            break;
        if (stream == kParticleStreamPosition)
            size += 48;
        else if (stream == kParticleStreamColor)
            size += 4;
        else if (stream == kParticleStreamNormal || stream == kParticleStreamTangent ||
                 (stream >= kParticleStreamUV0 && stream <= kParticleStreamUV3))
            continue;
        else if (stream < kParticleVertexStreamEnd)
        {
            // No stream takes less than 4 bytes, one of the words in which the job copies the
            // slice.
            const uint32_t bytes = std::max<uint32_t>(GetParticleStreamBytes(stream), 4u);
            size += bytes;
            custom += bytes;
        }
        // Unknown numbers were reported when the layout was built; they take no room.
    }
    outSize = size;
    outCustomBytes = custom;
}

void GenerateMeshParticles(const ParticleMeshInfo& info, const ParticleFrameParams& frame, const ParticleBuffer& p,
                           const ParticleRenderScratch& scratch, const ParticleRendererSettings& s, const UVModule* sheet,
                           uint8_t* vertices, uint16_t* indices)
{
    if (vertices == nullptr || info.meshCount <= 0)
        return;
    // The flag belongs to the view, so the same renderer can take different alignments in its
    // camera and shadow jobs.
    const bool shadow = (frame.flags & kParticleFrameShadowView) != 0;
    if (info.meshCount == 1)
        GenerateMeshByAlignment<false>(s.renderAlignment, shadow, info, frame, p, scratch, s, sheet, vertices, indices);
    else
        GenerateMeshByAlignment<true>(s.renderAlignment, shadow, info, frame, p, scratch, s, sheet, vertices, indices);
}
