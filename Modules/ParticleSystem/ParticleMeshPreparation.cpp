// The main-thread half of mesh particles: which meshes a Mesh-mode renderer draws this frame,
// how many vertices and indices its job writes and in which index width, or, under GPU
// instancing, how many instances of each mesh and how large a record.
#include <algorithm>
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleMeshGeometry.h"
#include "Modules/ParticleSystem/ParticleMeshInfo.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
void FillParticleMeshEntry(const ParticleSystemRenderer& renderer, int index, const Mesh& mesh, ParticleMeshEntry& entry)
{
    const SharedMeshData& data = mesh.GetSharedMeshData();
    // The entry points straight into the shared data, so this reference must last until the job
    // has ended; ReleaseMeshGeometry gives it back.
    data.AddRef();
    // Clears values left from an earlier use, above all the instance count, which is later raised
    // one by one.
    entry = ParticleMeshEntry();
    entry.meshData = &data;
    entry.vertexData = &data.m_VertexData;
    entry.vertexCount = data.m_VertexData.GetVertexCount();
    // Converted strip indices replace the mesh's own and are 32-bit whatever the mesh uses. They
    // have a reference of their own because they live outside the shared data.
    if (ParticleStripIndices* strip = renderer.GetStripIndices(index))
    {
        strip->Retain();
        entry.strip = strip;
        entry.indices = strip->Data();
        entry.indexCount = strip->count;
        entry.sourceIndexFormat = 1;
        return;
    }
    // Without a sub-mesh the entry keeps its vertices but has no indices.
    if (data.m_SubMeshes.empty())
        return;
    const SubMesh& subMesh = data.m_SubMeshes[0];
    const uint32_t size = data.GetIndexSize();
    // Only the first sub-mesh is drawn. Its size is in bytes, so 72 bytes of 16-bit indices make
    // 36.
    entry.indexCount = data.GetSubMeshIndexBytes(subMesh) / size;
    entry.indices = entry.indexCount > 0 ? data.m_IndexBuffer.data() + subMesh.firstByte : nullptr;
    entry.sourceIndexFormat = size == 4 ? 1 : 0;
}

// Counts the instances per mesh, then sets the record layout and the shader values. The first mesh
// alone decides whether mesh colours are used and whether its UVs are animated.
void PrepareInstancedMeshGeometry(const ParticleBuffer& particles, const ParticleFrameParams& frame,
                                  ParticleRendererSettings& settings, ParticleMeshInfo& info, const Mesh& first)
{
    const size_t c = particles.GetParticleCount();
    const uint32_t meshCount = uint32_t(info.meshCount);
    if (meshCount == 1)
        info.meshes[0].instanceCount = uint32_t(c);
    else
        for (size_t i = 0; i < c; ++i)
        {
            const int32_t j = GetParticleMeshIndex(meshCount, particles, i);
            // An index out of range is counted for the nearest valid mesh, so every particle has a
            // record and the counts add up to the particle count.
            ++info.meshes[std::clamp<int32_t>(j, 0, int32_t(meshCount) - 1)].instanceCount;
        }
    uint32_t size = 0, custom = 0;
    ComputeMeshInstanceRecordSize(settings.streams, size, custom);
    info.instanceStride = size;
    // The job reads this as the size of each particle's stream slice, so it must come from the
    // same stream list as the stride.
    settings.customBytes = uint16_t(custom);
    info.meshColors = first.HasChannel(kShaderChannelColor);
    const bool frames = (frame.flags & kParticleFrameSheetFrames) != 0;
    if (frames)
    {
        // At least one tile each way keeps the divisions below valid. A sheet of 4 by 2 tiles
        // gives 4, 0.25 and 0.5 after the first value.
        const float across = float(std::max<uint32_t>(frame.TilesX(), 1u));
        const float down = float(std::max<uint32_t>(frame.TilesY(), 1u));
        const bool animatesFirstSet = (frame.UVMask() & 1u) != 0 && first.HasChannel(kShaderChannelTexCoord0);
        info.uvShift[0] = animatesFirstSet ? 1.0f : 0.0f;
        info.uvShift[1] = across;
        info.uvShift[2] = 1.0f / across;
        info.uvShift[3] = 1.0f / down;
    }
    else
    {
        info.uvShift[0] = 0.0f;
        info.uvShift[1] = info.uvShift[2] = info.uvShift[3] = 1.0f;
    }
}
} // namespace

bool PrepareMeshGeometry(ParticleSystemRenderer& renderer, const ParticleSystem& system, const ParticleFrameParams& frame,
                         ParticleRendererSettings& settings, ParticleMeshInfo& info)
{
    // The caller sets this flag beforehand; it chooses between instance counts and vertex totals.
    const bool instanced = info.gpuInstancing;
    info.meshCount = 0;
    info.totalVertexCount = info.totalIndexCount = 0;
    info.outputIndexFormat = 0;
    info.boundsMin = renderer.GetMeshBoundsMin();
    info.boundsMax = renderer.GetMeshBoundsMax();
    for (int i = 0; i < 4; ++i)
    {
        const Mesh* mesh = renderer.GetCachedMesh(i);
        // The first gap ends the list, so later meshes are not drawn even if present. This keeps
        // an entry's number equal to the renderer's own mesh number, which the strip lookup relies
        // on.
        if (mesh == nullptr || !mesh->HasVertexData())
            break;
        FillParticleMeshEntry(renderer, i, *mesh, info.meshes[info.meshCount]);
        ++info.meshCount;
    }
    // Having no mesh is not a refusal: the job then finds a count of zero and writes nothing.
    if (info.meshCount == 0)
        return true;
    const ParticleBuffer& particles = system.GetParticleBuffer();
    if (instanced)
    {
        PrepareInstancedMeshGeometry(particles, frame, settings, info, *renderer.GetCachedMesh(0));
        return true;
    }

    const uint64_t c = particles.GetParticleCount();
    const bool wideAllowed = GetGraphicsCaps().has32BitIndexBuffer;
    int32_t format = 0;
    for (int i = 0; i < info.meshCount && format == 0; ++i)
    {
        const ParticleMeshEntry& mesh = info.meshes[i];
        format = mesh.sourceIndexFormat == 1 ? 1 : 0;
        // No mix of meshes can exceed the largest one times the particle count, so testing each
        // mesh alone is enough. With 24 vertices, 3000 particles make 72000 and need 32-bit
        // indices, while 2000 make 48000 and do not.
        if (wideAllowed && uint64_t(mesh.vertexCount) * c >= 65536u)
            format = 1;
        if (mesh.strip != nullptr)
            format = 1;
    }
    info.outputIndexFormat = format;

    const uint64_t limit = wideAllowed ? 4294967295ull : 65535ull;
    uint64_t vertices = 0, indices = 0;
    size_t fitted = 0;
    bool stopped = false;
    for (size_t i = 0; i < c; ++i)
    {
        const int32_t j = info.meshCount == 1 ? 0 : GetParticleMeshIndex(uint32_t(info.meshCount), particles, i);
        const ParticleMeshEntry& mesh = info.meshes[std::clamp<int32_t>(j, 0, info.meshCount - 1)];
        // The total stays below the limit. With 16-bit indices and 24 vertices per mesh, 2730
        // particles make 65520, and one more would reach 65544, so counting stops there.
        if (vertices + mesh.vertexCount >= limit)
        {
            stopped = true;
            break;
        }
        vertices += mesh.vertexCount;
        indices += mesh.indexCount;
        ++fitted;
    }
    info.totalVertexCount = vertices;
    info.totalIndexCount = indices;
    // Warns only when some particles fit; if the very first does not, the totals stay zero without
    // a message.
    if (stopped && fitted > 0)
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, renderer.GetInstanceID(),
                                "Mesh particle system has too many vertices - some particles will be ignored (%zu "
                                "exceeds limit of %d)",
                                size_t(std::max<uint64_t>(limit + 1, c * info.meshes[0].vertexCount)), int(limit));
    // The references are held even when this returns false, so ReleaseMeshGeometry is due in
    // either case.
    return !(format == 1 && !wideAllowed);
}

void ReleaseMeshGeometry(ParticleMeshInfo& info)
{
    for (int i = 0; i < std::min(info.meshCount, 4); ++i)
    {
        ParticleMeshEntry& mesh = info.meshes[i];
        if (mesh.meshData != nullptr)
            mesh.meshData->Release();
        if (mesh.strip != nullptr)
            mesh.strip->Release();
        mesh.meshData = nullptr;
        mesh.strip = nullptr;
    }
    // With the count at zero a second call does nothing. The index and vertex pointers in the
    // entries are not cleared and must not be used after this.
    info.meshCount = 0;
}
