#include "Modules/ParticleSystem/ParticleGeometryRange.h"
#include "Modules/ParticleSystem/ParticleGeometryBufferPool.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"

DynamicVBOBufferDesc AcquireParticleGeometryRange(GfxDevice& device, int kind, uint64_t bytes)
{
    FAIL_IF_V(bytes > UINT32_MAX, DynamicVBOBufferDesc(),
              "Particle geometry: %llu bytes do not fit one range; nothing is drawn", (unsigned long long)bytes);
    GeometryChunk chunk = ParticleGeometryBufferPool::Acquire(device, kind, bytes);
    if (chunk.buffer == nullptr)
        chunk = device.GetDynamicVBO().AllocateJobGeometryBuffer(kind, bytes);
    DynamicVBOBufferDesc desc;
    if (chunk.buffer == nullptr)
        return desc;
    desc.buffer = chunk.buffer;
    desc.offset = 0;
    desc.kind = uint32_t(kind);
    // A job buffer of the dynamic buffer is the set's alone, end to end (so that it is mapped
    // whole); a pooled one is mapped already.
    desc.count = chunk.mapped == nullptr && chunk.ownsBuffer ? uint32_t(chunk.buffer->GetSize()) : uint32_t(bytes);
    desc.elementSize = 1;
    desc.writePointer = chunk.mapped;
    return desc;
}
