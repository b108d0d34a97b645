#pragma once
// The meshes one geometry job draws as particles: per mesh its indices (one sub-mesh, a triangle
// list), its vertices (a reference held while the job runs) and, under GPU instancing, how many of
// the frame's particles use it; plus the totals, the output index width and the instancing values
// the draw hands the shader.
#include <atomic>
#include <cstdint>
#include "Runtime/Math/Vector3.h"

struct SharedMeshData;
class VertexData;

struct ParticleMeshEntry
{
    int32_t sourceIndexFormat = 0; // 1: 32-bit indices, else 16-bit
    uint32_t indexCount = 0;
    const void* indices = nullptr;
    uint32_t instanceCount = 0;
    uint32_t vertexCount = 0;
    const VertexData* vertexData = nullptr;
    // The references the job holds: the mesh's shared record (its vertices and indices) and, for
    // a strip turned into triangles, the block of converted indices.
    const SharedMeshData* meshData = nullptr;
    struct ParticleStripIndices* strip = nullptr;
};

struct ParticleMeshInfo
{
    int32_t meshCount = 0;
    ParticleMeshEntry meshes[4];
    uint64_t totalVertexCount = 0;
    uint64_t totalIndexCount = 0;
    int32_t outputIndexFormat = 0; // 1: 32-bit output indices
    float uvShift[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    uint32_t instanceStride = 0;
    bool meshColors = false;
    bool gpuInstancing = false;
    // The combined local box of the meshes (the pivot is a fraction of it).
    Vector3f boundsMin{0.0f, 0.0f, 0.0f};
    Vector3f boundsMax{0.0f, 0.0f, 0.0f};
};

// Triangle-list indices made from a strip mesh, shared by the renderer and the jobs that draw it
// (each holds a reference; the last one frees it).
struct ParticleStripIndices
{
    static ParticleStripIndices* Create(const uint32_t* indices, uint32_t count);
    void Retain();
    void Release();

    std::atomic<int32_t> refCount;
    uint32_t count;
    uint32_t* Data() { return reinterpret_cast<uint32_t*>(this + 1); }
};
