#pragma once
// A compute shader asset: per compiled renderer and level one variant of kernels. Awakening the
// asset picks the variant of the running device, creates each kernel's program on the device
// (enforcing the per-kernel limits) and builds the run-time state: a staging copy of the
// variant's constant buffers with a dirty bit per buffer, the bound textures and buffers per
// kernel, and the names nobody set yet, which a dispatch fills from a property sheet.
//
//   int kernel = shader->FindKernel(FastPropertyName::FromName("CSMain"));
//   shader->SetValueParam(countID, 4, &count);
//   shader->SetBufferParam(kernel, outputID, buffer->GetComputeBufferID());
//   shader->Dispatch(kernel, groups, 1, 1, nullptr);   // the global sheet fills what is unset
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/Shaders/ComputeShaderTypes.h"

class ShaderPropertySheet;

// What one kernel of the chosen variant has on the device and what is bound to it.
struct ComputeKernelRuntime
{
    static constexpr int kMaxConstantBuffers = 16;
    static constexpr int kMaxTextures = 64;
    static constexpr int kMaxSamplers = 32;
    static constexpr int kMaxBuffers = 32;
    static constexpr int kMaxUAVs = 8;

    ComputeProgramHandle program;
    int32_t cbBindPoints[kMaxConstantBuffers];
    int textureCount = 0;
    int32_t textureBindPoints[kMaxTextures];
    int32_t textureSamplerBindPoints[kMaxTextures];
    uint32_t textureIDs[kMaxTextures];
    int32_t textureDimensions[kMaxTextures];
    int samplerCount = 0;
    uint32_t builtinSamplers[kMaxSamplers];
    int32_t builtinSamplerBindPoints[kMaxSamplers];
    int bufferCount = 0;
    int32_t bufferBindPoints[kMaxBuffers];
    uint64_t bufferRuntimeWords[kMaxBuffers];
    uint32_t bufferHandles[kMaxBuffers];
    int uavCount = 0;
    // Bit 31 set while a texture (not a buffer) is bound.
    int32_t uavBindPoints[kMaxUAVs];
    uint64_t uavRuntimeWords[kMaxUAVs];
    uint32_t uavBufferHandles[kMaxUAVs];
    uint32_t uavTextureIDs[kMaxUAVs];
    int32_t uavTextureDimensions[kMaxUAVs];
    uint8_t uavMipLevels[kMaxUAVs];
    // Parameters outside constant buffers, as the device reflected them (OpenGL ES only).
    dynamic_array<ComputeUniformParam> reflectedParams;

    ComputeKernelRuntime();
};

class ComputeShader : public NamedObject
{
    DECLARE_OBJECT_CLASS(ComputeShader, NamedObject)

    static constexpr int kMaxThreadGroups = 65535;
    // Flags of the set operations: the name stays among the unset ones (a value from a sheet).
    static constexpr uint32_t kSetKeepUnset = 1;
    // The renderer argument of GetVariant that stands for the running device.
    static constexpr int kRunningDeviceRenderer = 24;

    ComputeShader(MemLabelId label, ObjectCreationMode mode);
    ~ComputeShader() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Before destruction: the device programs and buffers are released.
    void CleanupBeforeDestroy() override;

    dynamic_array<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    const dynamic_array<ComputeShaderVariant>& GetVariants() const { return m_Variants; }
    // The variant for a renderer and level (kRunningDeviceRenderer: the device's); one is appended
    // when none fits.
    ComputeShaderVariant& GetVariant(int renderer, int level);
    // The pick itself: an exact match; else (fallBackToLower, for the OpenGL family) the highest
    // lower level of the same family range; else an appended empty variant.
    ComputeShaderVariant& GetVariantFor(int renderer, int level, bool fallBackToLower);

    // Kernels of the running device's variant that were created at the last awakening.
    int GetKernelCount() const { return static_cast<int>(m_Kernels.size()); }
    const ComputeKernelRuntime* GetKernelRuntime(int kernel) const;
    // The index of the first kernel of that name, or -1 with the error "Kernel '<name>' not found".
    int FindKernel(FastPropertyName name) const;
    int FindKernel(const char* name) const { return FindKernel(FastPropertyName::FromName(name)); }

    // A value of a constant buffer (or, without one of that name, a uniform of the kernels'
    // programs). Integer parameters take the first float of data converted, when flags are given.
    bool SetValueParam(int32_t name, uint32_t length, const void* data, uint32_t flags = 0);
    bool SetTextureParam(int kernel, int32_t name, uint32_t textureID, int dimension, int mipLevel, uint32_t flags = 0,
                         bool noUAVUsage = false);
    bool SetBufferParam(int kernel, int32_t name, uint32_t bufferHandle, uint32_t flags = 0);
    // True when dispatched; sheet null: the global property sheet fills unset names.
    bool Dispatch(int kernel, int x, int y, int z, const ShaderPropertySheet* sheet = nullptr);
    bool DispatchIndirect(int kernel, ComputeBufferID arguments, uint32_t offset,
                          const ShaderPropertySheet* sheet = nullptr);

    // The run-time state, for tests and tools.
    const dynamic_array<uint8_t>& GetStagingBuffer() const { return m_Staging; }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    int GetConstantBufferOffset(int buffer) const { return m_BufferOffsets[buffer]; }
    bool IsValueUnset(int32_t name) const { return m_UnsetValues.count(name) != 0; }
    bool IsResourceUnset(int kernel, int32_t name) const;

private:
    struct UnsetValue
    {
        int kind; // 0 scalar, 1 vector, 2 matrix
        int arraySize;
        int buffer;
    };
    // kind 3 textures, 5 buffers and writable resources.
    typedef std::map<int32_t, int> UnsetResources;

    static void ResolveRunningDevice(int& renderer, int& level);
    int PickVariantIndex(int renderer, int level, bool fallBackToLower) const;
    void ReleaseDeviceResources();
    void ClearRuntimeState();
    void CreateKernels();
    bool CheckKernelIndex(int kernel) const;
    bool PrepareKernel(int kernel, const ShaderPropertySheet* sheet);
    void FillValuesFromSheet(const ShaderPropertySheet& sheet, const bool replaced[16]);
    void FillResourcesFromSheet(int kernel, const ShaderPropertySheet& sheet);
    bool ValidateKernelResources(int kernel);
    void LogOnce(const std::string& text, bool withInstance);
    ComputeShaderVariant* GetRuntimeVariant();

    dynamic_array<ComputeShaderVariant> m_Variants;

    // Run-time state (never stored).
    int m_RuntimeVariant = -1;
    dynamic_array<ComputeKernelRuntime> m_Kernels;
    dynamic_array<uint8_t> m_Staging;
    int m_TotalSize = 0;
    uint32_t m_DirtyMask = 0;
    int m_BufferCount = 0;
    int32_t m_BufferOffsets[16] = {};
    int32_t m_BufferSizes[16] = {};
    ComputeConstantBufferHandle m_DeviceBuffers[16] = {};
    std::map<int32_t, UnsetValue> m_UnsetValues;
    std::vector<UnsetResources> m_UnsetResources;
    std::set<std::string> m_LoggedMessages;
};
