/*
 * Turns a program blob, or plain source text, into Metal functions compiled at run time. The blob
 * reader validates the header and offsets, stores the header on the program, then compiles the
 * identity variant at once, so a bad shader shows up at creation. Further variants are compiled on
 * demand, one per 64-bit remap key, and cached in the program, which owns one reference to each.
 * Functions handed out are autoreleased, so callers need an active autorelease pool. Failures
 * while reading a blob return a refused program object instead of null.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include <cstdio>
#include <cstring>
#include <string>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Version 2 appended one word at offset 32, so a version 2 header ends at 36 and an older one at
// 32.
constexpr uint32_t kProgramBlobHeaderSize = 36;
constexpr uint32_t kProgramBlobHeaderSizeBeforeVersion2 = 32;

// Assembles a little-endian word byte by byte, so the offset needs no alignment: bytes 24 00 00 00
// (hex) give 36. There is no bounds check; the caller must have established that at + 4 does not
// exceed the blob size.
uint32_t ProgramBlobWord(const uint8_t* blob, size_t at)
{
    return uint32_t(blob[at]) | uint32_t(blob[at + 1]) << 8 | uint32_t(blob[at + 2]) << 16 | uint32_t(blob[at + 3]) << 24;
}

// The length of a NUL-terminated name at offset, or -1 when it does not end inside the blob.
long ProgramBlobNameLength(const uint8_t* blob, size_t size, uint32_t offset)
{
    // Must come before the subtraction below, which would wrap to a huge length for an offset past
    // the end. An empty name is not an error and gives 0.
    if (offset >= size)
        return -1;
    const void* end = memchr(blob + offset, 0, size - offset);
    return end != nullptr ? static_cast<const uint8_t*>(end) - (blob + offset) : -1;
}
} // namespace

// Unpacks one of eight 4-bit entries, inputs from the low half of the key and outputs from the
// high half, with entry 0 in the topmost nibble. With a low half of 0x01234567, input k = 3 shifts
// by 16 and yields 3. k must stay within 0 to 7, or the shift count leaves its valid range.
int MetalRemapEntry(uint64_t key, bool output, int k)
{
    const uint32_t half = output ? static_cast<uint32_t>(key >> 32) : static_cast<uint32_t>(key);
    return static_cast<int>((half >> (28 - 4 * k)) & 0xF);
}

GpuProgramMetal::GpuProgramMetal()
    : m_Source(kMemString), m_EntryName(kMemString), m_Functions(kMemHashMap), m_Name(kMemString),
      m_Pipelines(TEVRA_NEW(MetalPipelineCache, kMemGfxDevice)())
{
    m_State = 2;
}

GpuProgramMetal::~GpuProgramMetal()
{
    // Pipeline states are released through the callback before the cache itself is deleted; the
    // cache entries may be null.
    m_Pipelines->Flush(
        [](MTLRenderPipelineState*& state)
        {
            if (state != nullptr)
                state->release();
        });
    TEVRA_DELETE(m_Pipelines, kMemGfxDevice);
    // Balances the single reference that GetFunction stored for each remap key.
    for (auto& entry : m_Functions)
        entry.second->release();
    m_Functions.clear();
    MTLRelease(m_PatchKernel);
}

void GpuProgramMetal::CreateFromShaderLabSource(int programType, const char* entryName, const char* source, size_t length)
{
    m_Kind = programType == kGpuProgramMetalVertex ? 1 : 2;
    m_Source.assign(source, length);
    m_EntryName.assign(entryName);
    // Drains the autoreleased library and function on return. The compiled function survives
    // because m_Functions holds its own reference.
    NSAutoreleasePool pool;
    // Compiling the identity variant here both fills the cache and decides whether the program is
    // usable.
    if (GetFunction(kMetalIdentityRemapKey) == nullptr)
        m_NotSupported = true;
}

bool GpuProgramMetal::CreateFromSource(int stage, const char* source, size_t length, const char* entryName)
{
    // Unlike the blob path, failure is only reported through the return value; m_NotSupported is
    // left untouched.
    m_Kind = stage == 1 ? 1 : 2;
    m_Source.assign(source, length);
    m_EntryName.assign(entryName);
    NSAutoreleasePool pool;
    return GetFunction(kMetalIdentityRemapKey) != nullptr;
}

// Looks up the variant for this key and compiles it on a miss. Failures are not cached, so asking
// again for a broken variant compiles and logs again.
MTLFunction* GpuProgramMetal::GetFunction(uint64_t remapKey)
{
    auto found = m_Functions.find(remapKey);
    // The extra retain is balanced by the autorelease, so the caller's pointer does not depend on
    // the cache's reference.
    if (found != m_Functions.end())
        return NSAutorelease(static_cast<MTLFunction*>(found->second->retain()));
    MTLLibrary* library = CreateLibraryFromSource(m_Source.c_str(), m_Source.size(), remapKey);
    if (library == nullptr)
        return nullptr;
    MTLFunction* function = GetShaderEntryPoint(library, m_EntryName.c_str());
    if (function == nullptr)
        return nullptr;
    // The cache takes over the reference that newFunctionWithName returned, hence no release here
    // and a separate retain for the caller at the end.
    m_Functions.insert(remapKey, function);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Only a vertex function that declares a patch type gets tessellation set up, and only where
    // the device supports it.
    if (m_Kind == 1 && caps.metalCaps.hasTessellation && function->patchType() != MTLPatchTypeNone)
    {
        m_PatchType = function->patchType();
        m_ControlPoints = function->patchControlPointCount();
        // Zero in the header means unset. The default fits as many patches as 32 control points
        // allow: 3 per patch gives 10, 4 gives 8. A value already set is kept.
        if (m_Header.patchesPerThreadgroup == 0)
            m_Header.patchesPerThreadgroup = m_ControlPoints > 0 ? static_cast<uint32_t>(32 / m_ControlPoints) : 0;
        // An unset maximum becomes 64, and an odd one is rounded up to even, so 5 becomes 6.
        if (m_Header.maxTessellationFactor == 0)
            m_Header.maxTessellationFactor = 64;
        else if (m_Header.maxTessellationFactor & 1)
            ++m_Header.maxTessellationFactor;
        // The kernel comes from the same library as the vertex function, and its new reference
        // belongs to m_PatchKernel, replacing any kernel kept from an earlier variant.
        if (MTLFunction* kernel = library->newFunctionWithName("patchKernel"))
        {
            MTLRelease(m_PatchKernel);
            m_PatchKernel = kernel;
            m_TessellationFactorStep = 1;
        }
    }
    return NSAutorelease(static_cast<MTLFunction*>(function->retain()));
}

MTLLibrary* CreateLibraryFromSource(const char* source, size_t length, uint64_t remapKey)
{
    MTLDevice* device = GetMetalShellServices().getMetalDevice();
    FAIL_IF_V(device == nullptr || source == nullptr, nullptr, "Metal: no device to compile a shader library on");
    const std::string text(source, length);
    MTLCompileOptions* options = new MTLCompileOptions();
    // A plain substring search over the whole source: the marker turns fast math off wherever it
    // appears, even inside a shader comment.
    options->fastMathEnabled = text.find("TEVRA_DISABLE_FASTMATH") == std::string::npos;
    std::string compiled;
    if (remapKey == kMetalIdentityRemapKey)
        compiled = text;
    else
    {
        // Entries are at most 15, so each define takes up to 45 characters; two of them with the
        // newline and terminator need 92 bytes.
        char prefix[160];
        snprintf(prefix, sizeof(prefix),
                 "#define XLT_REMAP_I {%d,%d,%d,%d,%d,%d,%d,%d}\n#define XLT_REMAP_O {%d,%d,%d,%d,%d,%d,%d,%d}",
                 MetalRemapEntry(remapKey, false, 0), MetalRemapEntry(remapKey, false, 1),
                 MetalRemapEntry(remapKey, false, 2), MetalRemapEntry(remapKey, false, 3),
                 MetalRemapEntry(remapKey, false, 4), MetalRemapEntry(remapKey, false, 5),
                 MetalRemapEntry(remapKey, false, 6), MetalRemapEntry(remapKey, false, 7),
                 MetalRemapEntry(remapKey, true, 0), MetalRemapEntry(remapKey, true, 1),
                 MetalRemapEntry(remapKey, true, 2), MetalRemapEntry(remapKey, true, 3),
                 MetalRemapEntry(remapKey, true, 4), MetalRemapEntry(remapKey, true, 5),
                 MetalRemapEntry(remapKey, true, 6), MetalRemapEntry(remapKey, true, 7));
        // The defines go first so that they are visible to all of the shader text after them.
        compiled = std::string(prefix) + "\n" + text;
    }
    NSError* error = nullptr;
    MTLLibrary* library = device->newLibraryWithSource(compiled.c_str(), options, &error);
    options->release();
    // Metal can report warnings through the error object while still producing a library, so this
    // only logs. The result depends on the library pointer alone. The text printed is the source
    // without the remap defines.
    if (error != nullptr)
    {
        const std::string& description = error->localizedDescription();
        ConsolePrintf("%s\n%s\n\n", description.empty() ? "<unknown>" : description.c_str(), "");
        ConsolePrintLong(text.c_str());
    }
    return library != nullptr ? NSAutorelease(library) : nullptr;
}

// Returns an owned reference, not an autoreleased one; the caller must store or release it. A null
// library is accepted and logged as a missing entry point.
MTLFunction* GetShaderEntryPoint(MTLLibrary* library, const char* entryName)
{
    MTLFunction* function = library != nullptr ? library->newFunctionWithName(entryName) : nullptr;
    if (function == nullptr)
        ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", entryName);
    return function;
}

GpuProgramMetal* CreateGpuProgramMetal(int programType, const uint8_t* blob, size_t size)
{
    GpuProgramMetal* program = TEVRA_NEW(GpuProgramMetal, kMemGfxDevice)();
    if (size == 0 || blob == nullptr)
    {
        // A vertex stage without code is a placeholder (the factory makes those); a fragment
        // program without code can never give a function.
        if (programType == kGpuProgramMetalFragment)
        {
            TEVRA_LOG_ERROR("Metal: fragment program without code");
            program->Refuse();
        }
        return program;
    }
    MetalProgramHeader header;
    uint32_t headerEnd;
    // The first word selects the layout: the magic announces a full header, while in the older
    // form that same word is already the source offset and the entry name follows at byte 4.
    if (size >= 4 && ProgramBlobWord(blob, 0) == kMetalProgramMagic)
    {
        // The comma expression marks the program refused and then yields it as the return value.
        // The size test must precede the reads up to byte 31.
        FAIL_IF_V(size < kProgramBlobHeaderSizeBeforeVersion2, (program->Refuse(), program),
                  "Metal: program blob of %zu bytes is shorter than its header", size);
        header.entryNameOffset = ProgramBlobWord(blob, 4);
        header.version = ProgramBlobWord(blob, 8);
        header.sourceOffset = ProgramBlobWord(blob, 12);
        header.tessellationPartitionMode = ProgramBlobWord(blob, 16);
        header.tessellationWinding = ProgramBlobWord(blob, 20);
        header.maxTessellationFactor = ProgramBlobWord(blob, 24);
        header.patchesPerThreadgroup = ProgramBlobWord(blob, 28);
        headerEnd = kProgramBlobHeaderSizeBeforeVersion2;
        // The extra word is read only after a second size test; for older versions
        // tessellationBufferBase keeps its default.
        if (header.version >= 2)
        {
            FAIL_IF_V(size < kProgramBlobHeaderSize, (program->Refuse(), program),
                      "Metal: program blob of %zu bytes is shorter than its version %u header", size, header.version);
            header.tessellationBufferBase = ProgramBlobWord(blob, 32);
            headerEnd = kProgramBlobHeaderSize;
        }
    }
    else
    {
        FAIL_IF_V(size < 4, (program->Refuse(), program), "Metal: program blob of %zu bytes has no header", size);
        header.sourceOffset = ProgramBlobWord(blob, 0);
        header.entryNameOffset = 4;
        header.version = 0;
        headerEnd = 4;
    }
    FAIL_IF_V(header.sourceOffset >= size, (program->Refuse(), program),
              "Metal: program blob of %zu bytes has its source at %u", size, header.sourceOffset);
    // Keeps header bytes from being compiled as shader text: with a 36-byte header, a source
    // offset of 32 is refused.
    FAIL_IF_V(header.sourceOffset < headerEnd, (program->Refuse(), program),
              "Metal: program blob source at %u lies inside its %u-byte header", header.sourceOffset, headerEnd);
    const long nameLength = ProgramBlobNameLength(blob, size, header.entryNameOffset);
    FAIL_IF_V(nameLength < 0, (program->Refuse(), program),
              "Metal: program blob entry name at %u does not end inside its %zu bytes", header.entryNameOffset, size);
    // Has to precede compilation, because GetFunction reads the tessellation fields and fills in
    // the unset ones.
    program->SetHeader(header);
    // The name is passed as a C string, which the length check above makes valid. The source needs
    // no terminator, since it runs to the end of the blob with an explicit length.
    program->CreateFromShaderLabSource(programType, reinterpret_cast<const char*>(blob + header.entryNameOffset),
                                       reinterpret_cast<const char*>(blob + header.sourceOffset),
                                       size - header.sourceOffset);
    return program;
}
