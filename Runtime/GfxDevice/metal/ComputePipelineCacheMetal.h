#pragma once
// Compute pipeline states of the Metal device, one per combination of kernel and (for the
// tessellation pre-pass) vertex program, vertex layout, stream strides and index type.
#include <cstddef>
#include <cstdint>
#include <map>

class GfxDeviceMetal;
class GpuProgramMetal;
class MTLComputePipelineState;
class MTLDevice;
class MTLFunction;
class VertexDeclarationMetal;
struct MTLStageInputOutputValues;

// Zero-filled before use (padding included) and compared as a whole.
struct ComputePipelineKeyMetal
{
    MTLFunction* function;
    // The vertex program whose inputs the kernel reads as stage input; null for a plain kernel.
    const GpuProgramMetal* vertexProgram;
    const VertexDeclarationMetal* declaration;
    // 0 none, 2 16-bit and 4 32-bit indices.
    int32_t indexType;
    // Compute buffer slot of stream 0; the index buffer is one below.
    uint16_t firstBufferIndex;
    // Per stream: its stride, 255 unbound, 0 read as a constant.
    uint8_t strides[8];
};

constexpr uint8_t kComputePipelineUnusedStream = 255;

// A zeroed key of the kernel alone (no stage input), every stream unbound.
ComputePipelineKeyMetal MakeComputePipelineKeyMetal(MTLFunction* function);

// The stage-input layout of a key that names a vertex program and a declaration.
void BuildComputeStageInputMetal(const ComputePipelineKeyMetal& key, MTLStageInputOutputValues& out);

class ComputePipelineCacheMetal
{
public:
    ComputePipelineCacheMetal() = default;
    ~ComputePipelineCacheMetal() { Clear(); }
    ComputePipelineCacheMetal(const ComputePipelineCacheMetal&) = delete;
    ComputePipelineCacheMetal& operator=(const ComputePipelineCacheMetal&) = delete;

    // The state of the key, made on first request (a failure is printed once and cached as
    // null); the cache keeps it (and retains the key's function, so no key is reused while
    // cached).
    MTLComputePipelineState* Get(MTLDevice* device, const ComputePipelineKeyMetal& key);
    // Forgets the entries holding the state, releasing their states and functions.
    void EraseState(MTLComputePipelineState* state);
    void Clear();
    size_t Size() const { return m_States.size(); }

private:
    struct KeyLessMetal
    {
        bool operator()(const ComputePipelineKeyMetal& a, const ComputePipelineKeyMetal& b) const;
    };
    std::map<ComputePipelineKeyMetal, MTLComputePipelineState*, KeyLessMetal> m_States;
};
