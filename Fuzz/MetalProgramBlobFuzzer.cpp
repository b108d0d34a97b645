// Metal program data on the Metal layer's device. The first input byte's lowest bit picks the
// reader: program blobs into CreateGpuProgramMetal, or compute program data (source and
// thread-group trailer) through the compute program's reader, library and pipeline. Its other
// bits pick an entry of the corruption table: the rest of the input as the data itself, or
// well-formed data (for blobs: current layout, version 1, older layout) damaged as the entry says
// with the input's bytes. Every blob gives a program; a supported one has its entry name and
// source and answers its function for the plain key, twice alike, without compiling again.
// Compute data shorter than its trailer is refused; a kernel found in it gets one pipeline.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Fuzz/FuzzSetup.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/metal/ComputePipelineCacheMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"

namespace
{
MTLDevice* s_FuzzMetalDevice = nullptr;

const MetalShellServices kFuzzMetalServices = {
    []() { return s_FuzzMetalDevice; }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,
};

const char kFuzzProgramSource[] = "[[patch(triangle, 3)]]\n"
                                  "vertex float4 xlatMtlMain(uint id [[patch_id]]) { return float4(0); }\n"
                                  "kernel void patchKernel(uint id [[thread_position_in_grid]]) {}\n";

void FuzzAppendWord(std::vector<uint8_t>& blob, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        blob.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t FuzzWord(const uint8_t* data, size_t size, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i)
        value |= uint32_t(data[at + i]) << (8 * i);
    return value;
}

// A well-formed blob: layout 2 (current), 1 (no word at 32) or 0 (older, no magic).
std::vector<uint8_t> FuzzGoodBlob(int layout)
{
    const char entry[] = "xlatMtlMain";
    std::vector<uint8_t> blob;
    if (layout == 0)
    {
        FuzzAppendWord(blob, 4 + sizeof(entry));
        blob.insert(blob.end(), entry, entry + sizeof(entry));
    }
    else
    {
        const uint32_t header = layout == 2 ? 36 : 32;
        for (uint32_t word : {kMetalProgramMagic, header, uint32_t(layout), header + uint32_t(sizeof(entry)), 0u, 0u, 0u, 0u})
            FuzzAppendWord(blob, word);
        if (layout == 2)
            FuzzAppendWord(blob, 0);
        blob.insert(blob.end(), entry, entry + sizeof(entry));
    }
    blob.insert(blob.end(), kFuzzProgramSource, kFuzzProgramSource + strlen(kFuzzProgramSource));
    return blob;
}

const char kFuzzKernelSource[] =
    "kernel void computeMain(device uint* data [[buffer(0)]], uint i [[thread_position_in_grid]]) { data[i] = 2 * i; }\n";

// Well-formed compute program data: the kernel's source, then groups of 64 x 1 x 1.
std::vector<uint8_t> FuzzGoodComputeData()
{
    std::vector<uint8_t> data(kFuzzKernelSource, kFuzzKernelSource + strlen(kFuzzKernelSource));
    for (uint32_t word : {64u, 1u, 1u})
        FuzzAppendWord(data, word);
    return data;
}

enum FuzzCorruption
{
    kFuzzRawBytes,
    kFuzzTruncate,
    kFuzzPatchHeaderWord,
    kFuzzOverwriteBytes,
    kFuzzAppendBytes,
    kFuzzCorruptionCount,
};

std::vector<uint8_t> FuzzCorruptedBlob(const uint8_t* data, size_t size, bool compute)
{
    const int corruption = (data[0] >> 1) % kFuzzCorruptionCount;
    const int layout = ((data[0] >> 1) / kFuzzCorruptionCount) % 3;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    if (corruption == kFuzzRawBytes)
        return std::vector<uint8_t>(rest, rest + restSize);
    std::vector<uint8_t> blob = compute ? FuzzGoodComputeData() : FuzzGoodBlob(layout);
    switch (corruption)
    {
    case kFuzzTruncate:
        blob.resize(FuzzWord(rest, restSize, 0) % (blob.size() + 1));
        break;
    case kFuzzPatchHeaderWord:
    {
        // Blobs: a header word; compute data: a word of the trailer.
        const size_t at = compute ? blob.size() - 4 * (1 + FuzzWord(rest, restSize, 0) % 3)
                                  : 4 * (FuzzWord(rest, restSize, 0) % 9);
        const uint32_t value = FuzzWord(rest, restSize, 4);
        for (int i = 0; i < 4 && at + i < blob.size(); ++i)
            blob[at + i] = static_cast<uint8_t>(value >> (8 * i));
        break;
    }
    case kFuzzOverwriteBytes:
    {
        const size_t at = restSize > 0 ? rest[0] % blob.size() : 0;
        for (size_t i = 1; i < restSize && at + i - 1 < blob.size(); ++i)
            blob[at + i - 1] = rest[i];
        break;
    }
    case kFuzzAppendBytes:
        blob.insert(blob.end(), rest, rest + restSize);
        break;
    default:
        break;
    }
    return blob;
}
// Compute data through the reader the device uses, then its library, kernel and pipeline.
void FuzzComputeProgramData(const std::vector<uint8_t>& data)
{
    uint32_t sourceLength = 0;
    uint32_t group[3] = {};
    const uint32_t size = static_cast<uint32_t>(data.size());
    if (!SplitComputeProgramDataMetal(data.data(), size, sourceLength, group))
    {
        if (size >= 12)
            __builtin_trap();
        return;
    }
    if (uint64_t(sourceLength) + 12 != size)
        __builtin_trap();
    MTLLibrary* library =
        CreateLibraryFromSource(reinterpret_cast<const char*>(data.data()), sourceLength, kMetalIdentityRemapKey);
    MTLFunction* function = library != nullptr ? library->newFunctionWithName("computeMain") : nullptr;
    if (function == nullptr)
        return;
    ComputePipelineCacheMetal cache;
    const ComputePipelineKeyMetal key = MakeComputePipelineKeyMetal(function);
    MTLComputePipelineState* state = cache.Get(s_FuzzMetalDevice, key);
    if ((function->functionType() == MTLFunctionTypeKernel) != (state != nullptr) || cache.Get(s_FuzzMetalDevice, key) != state)
        __builtin_trap();
    function->release();
    cache.Clear();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (FuzzStartRuntime(), true);
    (void)started;
    if (s_FuzzMetalDevice == nullptr)
    {
        s_FuzzMetalDevice = MTLCreateSystemDefaultDevice();
        SetMetalShellServices(&kFuzzMetalServices);
    }
    if (size == 0)
        return 0;
    NSAutoreleasePool pool;
    const bool compute = (data[0] & 1) != 0;
    const std::vector<uint8_t> blob = FuzzCorruptedBlob(data, size, compute);
    if (compute)
    {
        FuzzComputeProgramData(blob);
        return 0;
    }
    for (int type : {kGpuProgramMetalVertex, kGpuProgramMetalFragment})
    {
        GpuProgramMetal* program = CreateGpuProgramMetal(type, blob.data(), blob.size());
        if (program == nullptr)
            __builtin_trap();
        if (program->IsSupported() && !program->GetSource().empty())
        {
            if (program->GetEntryName().empty())
                __builtin_trap();
            const uint64_t compiles = s_FuzzMetalDevice->librariesCompiled();
            NSAutoreleasePool inner;
            if (program->GetFunction(kMetalIdentityRemapKey) == nullptr ||
                s_FuzzMetalDevice->librariesCompiled() != compiles)
                __builtin_trap();
        }
        TEVRA_DELETE(program, kMemGfxDevice);
    }
    return 0;
}
