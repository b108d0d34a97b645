// Compute on the Metal device: random-write targets, compute programs and their dispatches.
#include <cstring>
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The record a compute program handle points at.
struct ComputeProgramRecordMetal
{
    // The record's own reference, given up in DestroyComputeProgram.
    MTLComputePipelineState* pipeline = nullptr; // retained
    uint32_t threadGroup[3] = {1, 1, 1};
};

// The program data ends in the thread-group size x, y, z.
constexpr uint32_t kComputeProgramTrailerBytes = 12;
constexpr uint64_t kComputeProgramRemapKey = 0x0123456701234567ull;
// Valid slots are 0 to 7; both setters refuse other indices.
constexpr int kComputeRandomWriteSlots = 8;
// A bind word of -1 skips the entry; other negative words name a compute buffer's slot (bit 31).
constexpr int kComputeBindSkipped = -1;
// Strips bit 31 to get the slot: the word 0x80000003 means slot 3. The skip value has to be tested
// first, because -1 also has bit 31 set and would give slot 0x7FFFFFFF.
constexpr uint32_t kComputeBindSlotMask = 0x7FFFFFFFu;

ComputeProgramRecordMetal* ComputeRecordOf(ComputeProgramHandle program)
{
    return static_cast<ComputeProgramRecordMetal*>(program.object);
}
} // namespace

// A slot holds either a texture or a buffer. Setting one clears the other, so the later of two
// calls for the same index wins.
void GfxDeviceMetal::SetRandomWriteTargetTexture(int index, TextureID id)
{
    FAIL_IF(index < 0 || index >= kComputeRandomWriteSlots, "Random write target index out of bounds");
    m_RandomWriteHighest = index > m_RandomWriteHighest ? index : m_RandomWriteHighest;
    m_RandomWriteTextures[index] = id;
    m_RandomWriteBuffers[index] = 0;
}

void GfxDeviceMetal::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    FAIL_IF(index < 0 || index >= kComputeRandomWriteSlots, "Random write target index out of bounds");
    m_RandomWriteHighest = index > m_RandomWriteHighest ? index : m_RandomWriteHighest;
    m_RandomWriteBuffers[index] = buffer;
    m_RandomWriteTextures[index] = 0;
}

void GfxDeviceMetal::ClearRandomWriteTargets()
{
    for (int i = 0; i < kComputeRandomWriteSlots; ++i)
    {
        m_RandomWriteTextures[i] = 0;
        m_RandomWriteBuffers[i] = 0;
    }
    // Slots count from 0, so -1 is the value for no target at all.
    m_RandomWriteHighest = -1;
}

// The source is what comes before the trailer: 112 bytes give a source length of 100 and a thread
// group read from bytes 100 to 111. The bytes are copied because the trailer need not be aligned
// for 32-bit access.
bool SplitComputeProgramDataMetal(const uint8_t* code, uint32_t size, uint32_t& sourceLength, uint32_t threadGroup[3])
{
    // Data shorter than its trailer has no source: refused rather than read with a wrapped length.
    if (code == nullptr || size < kComputeProgramTrailerBytes)
        return false;
    sourceLength = size - kComputeProgramTrailerBytes;
    memcpy(threadGroup, code + sourceLength, kComputeProgramTrailerBytes);
    return true;
}

// Builds the pipeline and wraps it in a heap record whose address is the handle. Each failure
// returns an empty handle, which the other compute methods treat as no program.
ComputeProgramHandle GfxDeviceMetal::CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name)
{
    ComputeProgramHandle handle;
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) == 0)
        return handle;
    uint32_t sourceLength = 0;
    uint32_t threadGroup[3] = {};
    if (!SplitComputeProgramDataMetal(code, size, sourceLength, threadGroup) || m_MTLDevice == nullptr)
    {
        ConsolePrintf("Metal: Failed to create compute library\n");
        return handle;
    }
    MTLLibrary* library =
        CreateLibraryFromSource(reinterpret_cast<const char*>(code), sourceLength, kComputeProgramRemapKey);
    if (library == nullptr)
    {
        ConsolePrintf("Metal: Failed to create compute library\n");
        return handle;
    }
    // A method whose name starts with new returns an owned reference, so the function has to be
    // released below on the path where the pipeline is missing as well.
    MTLFunction* function = library->newFunctionWithName("computeMain");
    if (function == nullptr)
    {
        ConsolePrintf("Metal: Failed to get shader entry point\n");
        return handle;
    }
    if (name != nullptr && GetGraphicsCaps().metalCaps.hasFunctionLabels)
        function->setLabel(name);
    // The cache keeps its own reference to the function.
    MTLComputePipelineState* pipeline = m_ComputePipelines.Get(m_MTLDevice, MakeComputePipelineKeyMetal(function));
    function->release();
    if (pipeline == nullptr)
        return handle;

    ComputeProgramRecordMetal* record = TEVRA_NEW(ComputeProgramRecordMetal, m_MemoryLabel)();
    // The record takes its own reference besides the cache's, so the pipeline lives as long as the
    // program does.
    record->pipeline = static_cast<MTLComputePipelineState*>(pipeline->retain());
    memcpy(record->threadGroup, threadGroup, sizeof(record->threadGroup));
    // The product needs 64 bits: a group of 65536 x 65536 x 1 would already come out as 0 in 32
    // bits and pass the check below.
    const uint64_t threads =
        uint64_t(record->threadGroup[0]) * uint64_t(record->threadGroup[1]) * uint64_t(record->threadGroup[2]);
    const uint64_t maxThreads = pipeline->maxTotalThreadsPerThreadgroup();
    // Too many threads give a message but no failure; the program is still returned.
    if (threads > maxThreads)
        ConsolePrintf("Metal: Compute shader (%s) has %d threads in a threadgroup which is more than the supported max "
                      "of %d in this device\n",
                      name != nullptr ? name : "", static_cast<int>(threads), static_cast<int>(maxThreads));
    handle.object = record;
    return handle;
}

void GfxDeviceMetal::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramRecordMetal* record = ComputeRecordOf(program);
    if (record == nullptr)
        return;
    // The cache entry goes first, while the pointer that identifies it is still valid.
    m_ComputePipelines.EraseState(record->pipeline);
    // Both cached pointers are cleared because a new record or pipeline could be allocated at the
    // same address. It would then be mistaken for the one already set on the encoder.
    if (m_CurrentComputeProgram == record)
        m_CurrentComputeProgram = nullptr;
    if (m_LastComputePipeline == record->pipeline)
        m_LastComputePipeline = nullptr;
    MTLRelease(record->pipeline);
    TEVRA_DELETE(record, m_MemoryLabel);
    // The caller's handle is passed by reference and emptied, so destroying it a second time does
    // nothing.
    program.object = nullptr;
}

// The pipeline is returned without an extra reference and is valid as long as the program exists.
// For an empty handle threadGroup is left unwritten.
MTLComputePipelineState* GfxDeviceMetal::GetComputeProgramPipeline(ComputeProgramHandle program,
                                                                   uint32_t threadGroup[3]) const
{
    const ComputeProgramRecordMetal* record = ComputeRecordOf(program);
    if (record == nullptr)
        return nullptr;
    memcpy(threadGroup, record->threadGroup, sizeof(record->threadGroup));
    return record->pipeline;
}

// Opens a new compute encoder for the program. The pipeline itself is set later by
// ApplyComputePipeline, once resources are updated or a dispatch needs it.
void GfxDeviceMetal::SetComputeProgramActive(ComputeProgramHandle program)
{
    if (ComputeRecordOf(program) == nullptr)
        return;
    EndCurrentPass(true);
    m_Context.EndComputeEncoder();
    m_Context.BeginComputeEncoderOnFrameBuffer();
    // A new encoder starts with no buffers and no pipeline. The records of both are reset so that
    // later calls bind again instead of skipping what the old encoder had.
    m_Context.Bindings().ResetBindings();
    m_CurrentComputeProgram = program.object;
    m_LastComputePipeline = nullptr;
}

bool GfxDeviceMetal::ApplyComputePipeline()
{
    const ComputeProgramRecordMetal* record = static_cast<const ComputeProgramRecordMetal*>(m_CurrentComputeProgram);
    if (record == nullptr)
        return false;
    // Sets the pipeline just when it differs from the last one on this encoder. Code that ends the
    // encoder therefore has to reset m_LastComputePipeline to null.
    if (record->pipeline != m_LastComputePipeline)
    {
        MTLComputeCommandEncoder* encoder = m_Context.GetComputeEncoder();
        if (encoder == nullptr)
            return false;
        // Recorded after the encoder is known to exist; otherwise a failed attempt would make the
        // next call believe the pipeline was set.
        m_LastComputePipeline = record->pipeline;
        encoder->setComputePipelineState(record->pipeline);
    }
    return true;
}

// Works in two passes: the first checks the entries and declares the constant blocks, the second
// writes their values or binds the caller's buffers. The final bind sends the finished blocks.
void GfxDeviceMetal::UpdateComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles, uint32_t /*dirtyMask*/,
                                                  uint64_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                                  const uint32_t* offsets, const int* bindPoints)
{
    if (count <= 0 || handles == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    // Entries beyond the limit are dropped, which also keeps i inside the refused array.
    count = count < kMaxComputeConstantBuffers ? count : kMaxComputeConstantBuffers;
    BufferBindingsMetal& bindings = m_Context.Bindings();
    bool used = false;
    bool refused[kMaxComputeConstantBuffers] = {};
    for (int i = 0; i < count; ++i)
    {
        if (bindPoints[i] == kComputeBindSkipped)
            continue;
        // Values the staging data does not hold are refused, never read past it (and no block is
        // declared for them, so nothing unwritten is bound).
        if (bindPoints[i] >= 0 && (data == nullptr || uint64_t(offsets[i]) + sizes[i] > dataSize))
        {
            TEVRA_LOG_ERROR("Metal: compute constant buffer %d (%u bytes at %u) lies outside its %llu bytes of values",
                            i, sizes[i], offsets[i], static_cast<unsigned long long>(dataSize));
            refused[i] = true;
            continue;
        }
        // The previous blocks are cleared once, at the first entry in use. A call whose entries
        // are all skipped or refused leaves them as they were.
        if (!used)
            bindings.ClearConstantBuffers();
        used = true;
        // The key puts the index in the low half and the size in the high half, so index 2 with 64
        // bytes gives 0x0000004000000002. Two entries of equal size stay distinct, and the second
        // pass finds each block by the same key.
        if (bindPoints[i] >= 0)
            bindings.AddConstantBuffer(uint64_t(uint32_t(i)) | (uint64_t(sizes[i]) << 32), sizes[i], false,
                                       kMetalStageCompute, bindPoints[i]);
    }
    if (!used)
        return;
    for (int i = 0; i < count; ++i)
    {
        const int bind = bindPoints[i];
        if (bind == kComputeBindSkipped || refused[i])
            continue;
        if (bind < 0)
        {
            // The caller's own buffer in place of the shader's constant buffer: bound at once.
            const ComputeBufferID id = static_cast<ComputeBufferID>(reinterpret_cast<uintptr_t>(handles[i].object));
            BufferMetal* buffer = FindComputeBuffer(id);
            if (buffer == nullptr)
                continue;
            // Marks the storage as used by the GPU in this frame, so a later CPU write to a
            // rotating buffer does not change it underneath the dispatch.
            buffer->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
            bindings.SetBuffer(kMetalStageCompute, static_cast<int>(uint32_t(bind) & kComputeBindSlotMask),
                               buffer->GetMTLBuffer(),
                               static_cast<int32_t>(buffer->GetBaseOffset() + offsets[i]), 1);
            continue;
        }
        const int entry = bindings.FindConstantBuffer(uint64_t(uint32_t(i)) | (uint64_t(sizes[i]) << 32));
        if (entry >= 0 && sizes[i] > 0)
            bindings.WriteConstants(entry, 0, data + offsets[i], sizes[i]);
    }
    bindings.BindConstantBuffers();
}

// Binds at the storage's base, not after the header, so the shader sees the counter in the first 4
// bytes and the data from byte 4. An unknown ID leaves the slot unchanged.
void GfxDeviceMetal::BindComputeBuffer(ComputeBufferID id, int slot, bool written)
{
    BufferMetal* buffer = FindComputeBuffer(id);
    if (buffer == nullptr)
        return;
    buffer->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
    MTLBuffer* storage = buffer->GetMTLBuffer();
    m_Context.Bindings().SetBuffer(kMetalStageCompute, slot, storage,
                                   storage != nullptr ? static_cast<int32_t>(buffer->GetBaseOffset()) : 0, 0);
    // Remembers the command buffer that writes the data, so SetComputeBufferData and
    // GetComputeBufferData can wait for it.
    if (written)
        buffer->SetWriter(m_Context.GetCommandBuffer(false));
    // The counter is tracked apart from the data, and also for a buffer bound for reading, because
    // this method has no word on whether the shader changes the counter.
    if (buffer->m_HasCounter)
        buffer->SetCounterWriter(m_Context.GetCommandBuffer(false));
}

// Binds textures and samplers first, then buffers, and flushes the buffer bindings at the end. The
// program must have been made current, as nothing is bound without a pipeline.
void GfxDeviceMetal::UpdateComputeResources(const ComputeResourceBindings& r)
{
    if (!ApplyComputePipeline())
        return;
    MTLComputeCommandEncoder* encoder = m_Context.GetComputeEncoder();
    m_Textures->ResetStageBindings(kMetalStageCompute, kMetalStageCompute);
    for (uint32_t t = 0; t < r.textureCount && r.textureValues[0] != nullptr && r.textureValues[2] != nullptr; ++t)
    {
        const TextureID id = r.textureValues[0][t];
        if (id == 0)
            continue;
        // A texture without a sampler list is bound with -1, the same value the writable images
        // below pass for no sampler.
        const int sampler = r.textureValues[3] != nullptr ? static_cast<int>(r.textureValues[3][t]) : -1;
        m_Textures->SetTexture(kMetalStageCompute, static_cast<int>(r.textureValues[2][t]), sampler, -1, id);
    }
    const bool images = r.imageMoreValues != nullptr && r.imageValues[0] != nullptr && r.imageValues[1] != nullptr;
    for (uint32_t u = 0; images && u < r.imageCount; ++u)
    {
        // Here a set bit 31 marks a texture: 0x80000002 is a texture for slot 2, while 2 is a
        // buffer for slot 2 and is left to the later loop. This is the opposite of the constant
        // buffer bind words, where negative means a compute buffer.
        const int32_t slotWord = static_cast<int32_t>(r.imageMoreValues[u]);
        if (slotWord >= 0)
            continue;
        const int mip = r.imageFlags != nullptr ? r.imageFlags[u] : 0;
        m_Textures->SetTexture(kMetalStageCompute, static_cast<int>(uint32_t(slotWord) & kComputeBindSlotMask), -1, mip,
                               r.imageValues[1][u]);
    }
    if (encoder != nullptr)
        m_Textures->ApplyBindings(kMetalStageCompute, 0, encoder, false);

    for (uint32_t b = 0; b < r.constantCount && r.constantValues[0] != nullptr && r.constantValues[1] != nullptr; ++b)
        BindComputeBuffer(r.constantValues[0][b], static_cast<int>(r.constantValues[1][b]), false);
    for (uint32_t u = 0; images && u < r.imageCount; ++u)
    {
        const int32_t slotWord = static_cast<int32_t>(r.imageMoreValues[u]);
        // Buffers take their ID from imageValues[0], textures from imageValues[1]. Being writable
        // targets, they are bound as written so that readback waits for the dispatch.
        if (slotWord >= 0)
            BindComputeBuffer(r.imageValues[0][u], slotWord, true);
    }
    m_Context.Bindings().Flush(false, kMetalStageCompute, kMetalStageCompute);
}

void GfxDeviceMetal::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    const ComputeProgramRecordMetal* record = ComputeRecordOf(program);
    if (record == nullptr)
        return;
    // The dispatch runs the program it is given, whatever was made current.
    if (record->pipeline != m_LastComputePipeline)
    {
        // Made current first because ApplyComputePipeline reads the program from this field, not
        // from an argument.
        m_CurrentComputeProgram = program.object;
        ApplyComputePipeline();
    }
    // The first size counts groups and the second the threads in one group: 4 x 1 x 1 groups of 8
    // x 8 x 1 threads run 256 threads.
    if (MTLComputeCommandEncoder* encoder = m_Context.GetComputeEncoder())
        encoder->dispatchThreadgroups(MTLSize{x, y, z},
                                      MTLSize{record->threadGroup[0], record->threadGroup[1], record->threadGroup[2]});
    m_Context.EndComputeEncoder();
    // The encoder is closed after each dispatch, so the next one starts without a pipeline and
    // must have it set again.
    m_LastComputePipeline = nullptr;
}

// Takes the group counts from a buffer at offset, counted in its data. An unknown argument buffer
// dispatches nothing, but the encoder is still closed at the end.
void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                                    uint32_t offset)
{
    const ComputeProgramRecordMetal* record = ComputeRecordOf(program);
    if (record == nullptr)
        return;
    BufferMetal* args = FindComputeBuffer(arguments);
    if (args != nullptr && args->GetMTLBuffer() != nullptr)
    {
        args->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
        // The arguments sit behind the header: a base of 256, a header of 4 and an offset of 12
        // give 272. The sum is made in 64 bits so that a large offset cannot wrap.
        const uint64_t at = uint64_t(args->GetBaseOffset()) + args->m_HeaderOffset + offset;
        if (GetGraphicsCaps().metalCaps.hasIndirectArguments)
        {
            if (record->pipeline != m_LastComputePipeline)
            {
                m_CurrentComputeProgram = program.object;
                ApplyComputePipeline();
            }
            if (MTLComputeCommandEncoder* encoder = m_Context.GetComputeEncoder())
                encoder->dispatchThreadgroupsWithIndirectBuffer(
                    args->GetMTLBuffer(), at,
                    MTLSize{record->threadGroup[0], record->threadGroup[1], record->threadGroup[2]});
        }
        else
        {
            // No indirect arguments on this GPU: the counts in the buffer now are the dispatch's.
            const uint8_t* contents = static_cast<const uint8_t*>(args->GetMTLBuffer()->contents());
            uint32_t groups[3] = {};
            // Three 32-bit counts take 12 bytes, so with a buffer of 280 bytes a start at 268
            // still fits and 272 does not.
            if (contents == nullptr || at + sizeof(groups) > args->GetMTLBuffer()->length())
                TEVRA_LOG_ERROR("Metal: the dispatch arguments at %u do not fit their buffer", offset);
            else
            {
                memcpy(groups, contents + at, sizeof(groups));
                // Counts that are zero throughout skip the dispatch and fall through to the common
                // end of the encoder.
                if (groups[0] != 0 || groups[1] != 0 || groups[2] != 0)
                {
                    DispatchComputeProgram(program, groups[0], groups[1], groups[2]);
                    // DispatchComputeProgram has already closed the encoder and reset the
                    // pipeline, so the shared ending below is not needed.
                    return;
                }
            }
        }
    }
    m_Context.EndComputeEncoder();
    m_LastComputePipeline = nullptr;
}
