#pragma once
// One Metal vertex or fragment program: made from a stored program blob, it keeps the Metal
// shading-language source and the entry-point name for its whole life and compiles the source
// into a library once at creation and again for every attachment remap a fragment program is
// asked for (each remap key compiles at most once after a success). A post-tessellation vertex
// program also carries its patch description and the "patchKernel" compute function.
//
//   GpuProgramMetal* program = CreateGpuProgramMetal(kGpuProgramMetalFragment, blob, size);
//   MTLFunction* function = program->GetFunction(kMetalIdentityRemapKey);
#include <cstdint>
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class MTLDevice;
class MTLFunction;
class MTLLibrary;
class MetalPipelineCache;

// Remap key: the low half's nibbles are the input remap, the high half's the output remap,
// entry 0 in the most significant nibble of each half; this value remaps nothing.
constexpr uint64_t kMetalIdentityRemapKey = 0x0123456701234567ull;
// Entry k (0 to 7) of the input (output false) or output remap of a key.
int MetalRemapEntry(uint64_t key, bool output, int k);

// The stored program blob's header, nine little-endian 32-bit words.
struct MetalProgramHeader
{
    uint32_t magic = 0xF00DCAFE;
    uint32_t entryNameOffset = 36;
    uint32_t version = 2;
    uint32_t sourceOffset = 0;
    uint32_t tessellationPartitionMode = 0;
    uint32_t tessellationWinding = 0;
    uint32_t maxTessellationFactor = 0;
    uint32_t patchesPerThreadgroup = 0;
    uint32_t tessellationBufferBase = 0;
};
constexpr uint32_t kMetalProgramMagic = 0xF00DCAFE;

class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal();
    ~GpuProgramMetal() override;

    // Keeps the source and entry name and compiles once with the identity key; no function marks
    // the program not supported. Stage: 23 vertex, anything else fragment.
    void CreateFromShaderLabSource(int programType, const char* entryName, const char* source, size_t length);
    // The same for callers without a blob (stage 1 vertex, else fragment); true when the entry
    // function exists. Does not mark the program.
    bool CreateFromSource(int stage, const char* source, size_t length, const char* entryName);
    // The entry function for a remap key (compiled on first request; nil when it cannot be had).
    // Autoreleased.
    MTLFunction* GetFunction(uint64_t remapKey);
    MTLFunction* GetPatchKernel() const { return m_PatchKernel; }
    // Marks the program not supported with an error (a damaged blob).
    void Refuse() { m_NotSupported = true; }

    void SetHeader(const MetalProgramHeader& header) { m_Header = header; }
    const MetalProgramHeader& GetHeader() const { return m_Header; }
    // 1 vertex, 2 fragment, -1 before a source was given.
    int GetStage() const { return m_Kind; }
    const core::string& GetSource() const { return m_Source; }
    const core::string& GetEntryName() const { return m_EntryName; }
    uint64_t GetPatchType() const { return m_PatchType; }
    // How a tessellated draw of this vertex program shows its wireframe: 0 not at all, 1 drawn as
    // lines only, 2 drawn filled and then again as a line overlay.
    int GetWireframeMode() const { return m_WireframeMode; }
    void SetWireframeMode(int mode) { m_WireframeMode = mode; }
    int64_t GetPatchControlPointCount() const { return m_ControlPoints; }
    uint64_t GetTessellationFactorStepFunction() const { return m_TessellationFactorStep; }
    // Bytes of one control point's and of one patch's data in the tessellation pre-pass output, 0
    // until a pipeline state of this program laid out its stage input (or when it has none).
    uint32_t GetControlPointDataStride() const { return m_ControlPointDataStride; }
    uint32_t GetPatchDataStride() const { return m_PatchDataStride; }
    void SetTessellationDataStrides(uint32_t controlPoint, uint32_t patch)
    {
        m_ControlPointDataStride = controlPoint;
        m_PatchDataStride = patch;
    }
    size_t GetCachedFunctionCount() const { return m_Functions.size(); }
    // The name given by the device (labels pipeline descriptors and their error messages).
    void SetName(const char* name) { m_Name.assign(name != nullptr ? name : ""); }
    const core::string& GetName() const { return m_Name; }
    // The render pipeline states made with this program as the vertex stage.
    MetalPipelineCache& GetPipelineCache() { return *m_Pipelines; }

private:
    MetalProgramHeader m_Header;
    uint64_t m_TessellationFactorStep = 0;
    uint64_t m_PatchType = 0;
    int m_WireframeMode = 0;
    int64_t m_ControlPoints = -1;
    uint32_t m_ControlPointDataStride = 0;
    uint32_t m_PatchDataStride = 0;
    core::string m_Source;
    core::string m_EntryName;
    core::hash_map<uint64_t, MTLFunction*> m_Functions;
    MTLFunction* m_PatchKernel = nullptr;
    core::string m_Name;
    MetalPipelineCache* m_Pipelines;
};

// A program from a stored Metal blob of the given type (23 vertex, 24 fragment). Always an
// object: a damaged blob gives a not-supported program and an error.
GpuProgramMetal* CreateGpuProgramMetal(int programType, const uint8_t* blob, size_t size);

// A library of the source for the remap key (a non-identity key prepends the remap defines);
// "TEVRA_DISABLE_FASTMATH" anywhere in the source turns fast math off. A compile report comes
// with the source listing; the library, if any, is used. Autoreleased; nil without a device.
MTLLibrary* CreateLibraryFromSource(const char* source, size_t length, uint64_t remapKey);
// The named function of a library, or nil with an error.
MTLFunction* GetShaderEntryPoint(MTLLibrary* library, const char* entryName);
