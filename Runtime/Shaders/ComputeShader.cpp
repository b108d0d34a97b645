/*
 * Runs compute kernels: picks the variant for the running device, builds its programs and constant
 * buffers, gathers parameter values and dispatches. Loading fills m_Kernels, one entry per kernel
 * of the chosen variant, and a staging copy of the constant buffers. Setters write into that state
 * and take the name off the unset lists. Each dispatch fills names still unset from a property
 * sheet or the built-in values, checks that the resources are bound, uploads and then runs.
 * Setters and dispatches need the kernels that AwakeFromLoad creates, and a reload rebuilds them
 * and loses the values set before.
 */
#include "Runtime/Shaders/ComputeShader.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ComputeShaderTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
bool IsOpenGLFamily(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// More than any constant buffer holds (their sizes are 32-bit): what a parameter whose stored
// counts are negative or whose product would not fit is taken to occupy, so that it lies outside.
constexpr int64_t kBeyondAnyBuffer = int64_t(INT32_MAX) + 1;

// Bytes a constant-buffer parameter occupies as a value is written into it. The stored counts are
// bounded before they are multiplied: a column count and an array size near the 32-bit limit would
// overflow even a 64-bit product.
int64_t ParamByteSize(const ComputeShaderParam& p)
{
    if (p.colCount < 0)
        return kBeyondAnyBuffer;
    if (p.rowCount >= 2)
    {
        const int64_t rowBytes = int64_t(p.colCount) * 16;
        const int64_t count = std::max(p.arraySize, 1);
        // Divides before multiplying: a column count near the 32-bit limit gives rowBytes near
        // 2^35, which times a large array size would pass 2^63.
        return rowBytes != 0 && count > kBeyondAnyBuffer / rowBytes ? kBeyondAnyBuffer : rowBytes * count;
    }
    if (p.arraySize > 0)
        return int64_t(p.arraySize) * 16;
    return int64_t(p.colCount) * 4;
}

// Toward zero, saturated at the type's range (NaN gives 0).
int32_t FloatToInt(float f)
{
    // NaN is the one value unequal to itself. It is handled first because converting NaN or an
    // out-of-range float to an integer is undefined in C++.
    if (!(f == f))
        return 0;
    // The literal rounds to 2147483648 as a float, so each value below it fits the cast; 3.9 gives
    // 3 and -3.9 gives -3.
    if (f >= 2147483647.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

uint32_t FloatToUInt(float f)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, gives 0 along
    // with negative values.
    if (!(f > 0.0f))
        return 0;
    if (f >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(f);
}

uint64_t RuntimeWords(const ComputeShaderResource& r)
{
    // Both words pass through uint32_t so that no sign bit spreads: {-1, 1} gives 0x1FFFFFFFF,
    // while a sign-extended low word would fill the upper half with ones.
    return (uint64_t(uint32_t(r.runtimeWords[1])) << 32) | uint32_t(r.runtimeWords[0]);
}
} // namespace

ComputeKernelRuntime::ComputeKernelRuntime()
{
    // Bind point -1 means that this kernel does not use the slot, and Dispatch relies on it to
    // tell which constant buffers were uploaded. Handles and texture IDs of 0 mean nothing is
    // bound, which ValidateKernelResources looks for.
    std::fill(std::begin(cbBindPoints), std::end(cbBindPoints), -1);
    std::fill(std::begin(textureBindPoints), std::end(textureBindPoints), -1);
    std::fill(std::begin(textureSamplerBindPoints), std::end(textureSamplerBindPoints), -1);
    std::fill(std::begin(textureIDs), std::end(textureIDs), 0u);
    std::fill(std::begin(textureDimensions), std::end(textureDimensions), 2);
    std::fill(std::begin(builtinSamplers), std::end(builtinSamplers), 0u);
    std::fill(std::begin(builtinSamplerBindPoints), std::end(builtinSamplerBindPoints), -1);
    std::fill(std::begin(bufferBindPoints), std::end(bufferBindPoints), -1);
    std::fill(std::begin(bufferRuntimeWords), std::end(bufferRuntimeWords), ~uint64_t(0));
    std::fill(std::begin(bufferHandles), std::end(bufferHandles), 0u);
    std::fill(std::begin(uavBindPoints), std::end(uavBindPoints), -1);
    std::fill(std::begin(uavRuntimeWords), std::end(uavRuntimeWords), ~uint64_t(0));
    std::fill(std::begin(uavBufferHandles), std::end(uavBufferHandles), 0u);
    std::fill(std::begin(uavTextureIDs), std::end(uavTextureIDs), 0u);
    std::fill(std::begin(uavTextureDimensions), std::end(uavTextureDimensions), 2);
    std::fill(std::begin(uavMipLevels), std::end(uavMipLevels), uint8_t(0));
}

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

ComputeShader::~ComputeShader()
{
    // Forgets the device handles without destroying what they name, so CleanupBeforeDestroy has to
    // run before this.
    ClearRuntimeState();
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Releasing comes before clearing because it reads the program handles in m_Kernels and the
    // buffer count, which ClearRuntimeState empties. CreateKernels then starts from empty state,
    // so loading again leaves no old programs behind.
    ReleaseDeviceResources();
    ClearRuntimeState();
    CreateKernels();
}

void ComputeShader::CleanupBeforeDestroy()
{
    ReleaseDeviceResources();
    Super::CleanupBeforeDestroy();
}

void ComputeShader::ResolveRunningDevice(int& renderer, int& level)
{
    renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    // Levels matter for the OpenGL family alone; other renderers get 0 and are matched by
    // renderer.
    level = IsOpenGLFamily(renderer) ? GetGraphicsCaps().glesCaps.contextLevel : 0;
}

// Returns the index of the variant to use, or -1. Outside the OpenGL family the first variant of
// the renderer wins whatever its level. Within it an exact level comes first, and then, if
// allowed, the nearest lower one: at level 9 with variants at 4, 7, 8 and 11, level 4 is below the
// desktop range, 11 is too high, and 8 beats 7.
int ComputeShader::PickVariantIndex(int renderer, int level, bool fallBackToLower) const
{
    if (!IsOpenGLFamily(renderer))
    {
        for (size_t i = 0; i < m_Variants.size(); ++i)
            if (m_Variants[i].targetRenderer == renderer)
                return static_cast<int>(i);
        return -1;
    }
    for (size_t i = 0; i < m_Variants.size(); ++i)
        if (m_Variants[i].targetRenderer == renderer && m_Variants[i].targetLevel == level)
            return static_cast<int>(i);
    if (!fallBackToLower)
        return -1;
    // The highest lower level within the family's range (GLES 1-5, desktop 6-13); ties keep the first.
    const bool gles = level >= 1 && level <= 5;
    const int lowest = gles ? 1 : 6;
    const int highest = gles ? 5 : 13;
    int best = -1;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        const ComputeShaderVariant& v = m_Variants[i];
        if (v.targetRenderer != renderer || v.targetLevel >= level || v.targetLevel < lowest || v.targetLevel > highest)
            continue;
        if (best < 0 || v.targetLevel > m_Variants[size_t(best)].targetLevel)
            best = static_cast<int>(i);
    }
    return best;
}

ComputeShaderVariant& ComputeShader::GetVariant(int renderer, int level)
{
    // Falling back to a lower level is allowed when asking for the running device; an explicit
    // renderer and level must match exactly, or a new variant is made for them.
    const bool running = renderer == kRunningDeviceRenderer;
    if (running)
        ResolveRunningDevice(renderer, level);
    return GetVariantFor(renderer, level, running);
}

ComputeShaderVariant& ComputeShader::GetVariantFor(int renderer, int level, bool fallBackToLower)
{
    const int found = PickVariantIndex(renderer, level, fallBackToLower);
    if (found >= 0)
        return m_Variants[size_t(found)];
    // A missing variant is appended empty, so callers get a valid reference. The append can move
    // the whole array, so references and pointers from earlier calls must not be kept across this
    // one.
    ComputeShaderVariant added;
    added.targetRenderer = renderer;
    added.targetLevel = level;
    m_Variants.push_back(std::move(added));
    return m_Variants.back();
}

ComputeShaderVariant* ComputeShader::GetRuntimeVariant()
{
    // The variant is remembered by index because m_Variants can grow and move; the test covers
    // both no creation yet and an index past the end.
    if (m_RuntimeVariant < 0 || size_t(m_RuntimeVariant) >= m_Variants.size())
        return nullptr;
    return &m_Variants[size_t(m_RuntimeVariant)];
}

const ComputeKernelRuntime* ComputeShader::GetKernelRuntime(int kernel) const
{
    return kernel >= 0 && size_t(kernel) < m_Kernels.size() ? &m_Kernels[size_t(kernel)] : nullptr;
}

bool ComputeShader::IsResourceUnset(int kernel, int32_t name) const
{
    return kernel >= 0 && size_t(kernel) < m_UnsetResources.size() && m_UnsetResources[size_t(kernel)].count(name) != 0;
}

// Resets the CPU side to the state before CreateKernels. With m_RuntimeVariant at -1 and no
// kernels, value sets store nothing and resource sets return false.
void ComputeShader::ClearRuntimeState()
{
    m_RuntimeVariant = -1;
    m_Kernels.clear();
    m_Staging.clear();
    m_TotalSize = 0;
    m_DirtyMask = 0;
    m_BufferCount = 0;
    std::fill(std::begin(m_BufferOffsets), std::end(m_BufferOffsets), 0);
    std::fill(std::begin(m_BufferSizes), std::end(m_BufferSizes), 0);
    std::fill(std::begin(m_DeviceBuffers), std::end(m_DeviceBuffers), ComputeConstantBufferHandle());
    m_UnsetValues.clear();
    m_UnsetResources.clear();
}

void ComputeShader::ReleaseDeviceResources()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (ComputeKernelRuntime& kernel : m_Kernels)
    {
        if (kernel.program.IsValid())
            device.DestroyComputeProgram(kernel.program);
        // Resetting each handle makes a later dispatch stop at the program check in PrepareKernel
        // instead of running a destroyed program.
        kernel.program = ComputeProgramHandle();
        kernel.reflectedParams.clear();
    }
    if (m_BufferCount > 0)
        device.DestroyComputeConstantBuffers(m_BufferCount, m_DeviceBuffers);
    std::fill(std::begin(m_DeviceBuffers), std::end(m_DeviceBuffers), ComputeConstantBufferHandle());
}

// Builds the run-time state for the running device's variant in three stages: programs with their
// bind points, then the staging layout with its device buffers, and last the list of values nobody
// has set. Without a device it leaves everything empty. It expects ClearRuntimeState to have run,
// since it adds to the dirty mask and unset values rather than replacing them.
void ComputeShader::CreateKernels()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    ComputeShaderVariant& variant = GetVariant(kRunningDeviceRenderer, 0);
    // The reference points into m_Variants, so the subtraction recovers its index even when
    // GetVariant has just appended it.
    m_RuntimeVariant = static_cast<int>(&variant - m_Variants.data());
    // For OpenGL the stored list is dropped before the resolve call below receives it, so any
    // entries used afterwards come from that call.
    if (IsOpenGLFamily(variant.targetRenderer))
        variant.constantBuffers.clear();

    const size_t kernelCount = variant.kernels.size();
    m_Kernels.clear();
    m_Kernels.resize_initialized(kernelCount);
    m_UnsetResources.assign(kernelCount, UnsetResources());
    const char* assetName = GetName();

    for (size_t k = 0; k < kernelCount; ++k)
    {
        ComputeShaderKernel& kernel = variant.kernels[k];
        ComputeKernelRuntime& rt = m_Kernels[k];
        const char* kernelName = kernel.name.GetName();
        const std::string programName = std::string(assetName) + "." + kernelName;
        rt.program = device.CreateComputeProgram(kernel.code.data(), static_cast<uint32_t>(kernel.code.size()),
                                                 programName.c_str());
        // Must run before the counts are taken and the buffers laid out, because it is given the
        // kernel and the constant-buffer list that the rest of this function reads.
        device.ResolveComputeProgramResources(rt.program, &rt.reflectedParams, &variant.constantBuffers, &kernel,
                                              variant.resourcesResolved);

        // The run-time arrays have fixed sizes, so counts are cut to fit them. An excess is logged
        // and the first entries stay usable.
        auto limit = [&](size_t count, int maximum, const char* what)
        {
            if (count > size_t(maximum))
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                       "There are more %s (%d) than the maximum supported (%d) in ComputeShader '%s' "
                                       "kernel '%s'.",
                                       what, static_cast<int>(count), maximum, assetName, kernelName);
            return static_cast<int>(std::min(count, size_t(maximum)));
        };
        const int cbCount = limit(kernel.cbs.size(), ComputeKernelRuntime::kMaxConstantBuffers, "constant buffers");
        rt.textureCount = limit(kernel.textures.size(), ComputeKernelRuntime::kMaxTextures, "textures");
        rt.samplerCount = limit(kernel.builtinSamplers.size(), ComputeKernelRuntime::kMaxSamplers, "texture samplers");
        rt.bufferCount = limit(kernel.inBuffers.size(), ComputeKernelRuntime::kMaxBuffers, "buffers");
        rt.uavCount = limit(kernel.outBuffers.size(), ComputeKernelRuntime::kMaxUAVs, "uavs");

        for (int c = 0; c < cbCount; ++c)
        {
            const ComputeShaderResource& cb = kernel.cbs[size_t(c)];
            // Bind points are stored by the position in the variant's shared list, not by the
            // kernel's own order. With shared buffers A and B and a kernel using B at bind point
            // 0, slot 0 stays -1 and slot 1 becomes 0.
            for (size_t b = 0; b < variant.constantBuffers.size() && b < 16; ++b)
                if (variant.constantBuffers[b].name == cb.name)
                {
                    rt.cbBindPoints[b] = cb.bindPoint;
                    break;
                }
        }
        UnsetResources& unset = m_UnsetResources[k];
        for (int t = 0; t < rt.textureCount; ++t)
        {
            const ComputeShaderResource& r = kernel.textures[size_t(t)];
            rt.textureBindPoints[t] = r.bindPoint;
            rt.textureSamplerBindPoints[t] = r.samplerBindPoint;
            rt.textureIDs[t] = 0;
            rt.textureDimensions[t] = 2;
            // Listed as unset so that dispatches look the name up in the property sheet until a
            // caller sets it.
            unset.emplace(r.name.index, kShaderPropTexture);
        }
        for (int s = 0; s < rt.samplerCount; ++s)
        {
            rt.builtinSamplers[s] = kernel.builtinSamplers[size_t(s)].sampler;
            rt.builtinSamplerBindPoints[s] = kernel.builtinSamplers[size_t(s)].bindPoint;
        }
        for (int b = 0; b < rt.bufferCount; ++b)
        {
            const ComputeShaderResource& r = kernel.inBuffers[size_t(b)];
            rt.bufferBindPoints[b] = r.bindPoint;
            rt.bufferRuntimeWords[b] = RuntimeWords(r);
            rt.bufferHandles[b] = 0;
            unset.emplace(r.name.index, kShaderPropBuffer);
        }
        for (int u = 0; u < rt.uavCount; ++u)
        {
            const ComputeShaderResource& r = kernel.outBuffers[size_t(u)];
            rt.uavBindPoints[u] = r.bindPoint;
            rt.uavRuntimeWords[u] = RuntimeWords(r);
            // Writable resources are listed as buffers, so the sheet is searched for a buffer
            // under this name; a writable texture has to come through SetTextureParam.
            unset.emplace(r.name.index, kShaderPropBuffer);
        }
    }

    // Constant-buffer staging: each buffer at the running total; a parameter that would reach
    // past its buffer is refused here, so no later write can leave the buffer.
    m_BufferCount = static_cast<int>(std::min<size_t>(variant.constantBuffers.size(), 16));
    if (variant.constantBuffers.size() > 16)
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "ComputeShader '%s' has %d constant buffers; only the first 16 are used.", assetName,
                               static_cast<int>(variant.constantBuffers.size()));
    int64_t total = 0;
    uint32_t sizes[16] = {};
    for (int b = 0; b < m_BufferCount; ++b)
    {
        ComputeShaderCB& cb = variant.constantBuffers[size_t(b)];
        // The running total is kept in 64 bits and tested against the 32-bit limit, because the
        // offsets below are stored as int32_t. A refused buffer keeps its slot with size 0, so the
        // numbering shared with cbBindPoints does not shift.
        if (cb.byteSize < 0 || total + cb.byteSize > INT32_MAX)
        {
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "ComputeShader '%s': constant buffer '%s' has a bad size (%d).",
                                   assetName, cb.name.GetName(), cb.byteSize);
            cb.byteSize = 0;
            cb.params.clear();
        }
        // Walks backwards so that erasing an entry does not move those still to be visited.
        for (size_t p = cb.params.size(); p-- > 0;)
        {
            const ComputeShaderParam& param = cb.params[p];
            // A four-component vector at offset 60 ends at 76, so in a 64-byte buffer it is
            // dropped.
            const int64_t end = int64_t(param.offset) + ParamByteSize(param);
            if (param.offset < 0 || param.colCount < 0 || end > cb.byteSize)
            {
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                       "ComputeShader '%s': parameter '%s' (offset %d) lies outside constant buffer "
                                       "'%s' (%d bytes); it is ignored.",
                                       assetName, param.name.GetName(), param.offset, cb.name.GetName(), cb.byteSize);
                cb.params.erase(cb.params.begin() + p);
            }
        }
        // Buffers sit back to back in one staging block: sizes 64, 32 and 16 give offsets 0, 64
        // and 96, and a total of 112.
        m_BufferOffsets[b] = static_cast<int32_t>(total);
        m_BufferSizes[b] = cb.byteSize;
        sizes[b] = static_cast<uint32_t>(cb.byteSize);
        // Each buffer starts dirty so that the first dispatch uploads it even if no value is ever
        // set.
        m_DirtyMask |= 1u << b;
        total += cb.byteSize;
    }
    m_TotalSize = static_cast<int>(total);
    m_Staging.resize_initialized(size_t(total), uint8_t(0));
    if (m_BufferCount > 0)
        device.CreateComputeConstantBuffers(m_BufferCount, sizes, m_DeviceBuffers);

    // Runs after the bad parameters were erased, so a dropped parameter is not filled at dispatch.
    for (int b = 0; b < m_BufferCount; ++b)
        for (const ComputeShaderParam& p : variant.constantBuffers[size_t(b)].params)
        {
            // The kind selects how FillValuesFromSheet searches the sheet: 0 for one column, 1 for
            // a single row of several columns, 2 for a matrix. It is cast to ShaderPropertyKind
            // there, so these numbers must agree with that enum.
            const int kind = p.colCount == 1 ? 0 : (p.rowCount == 1 ? 1 : 2);
            m_UnsetValues.emplace(p.name.index, UnsetValue{kind, std::max(p.arraySize, 1), b});
        }
}

int ComputeShader::FindKernel(FastPropertyName name) const
{
    int index = m_RuntimeVariant;
    // Before the kernels are created the variant is picked here by the same rule. GetVariant is
    // not used because it could append a variant, which a const lookup must not do.
    if (index < 0 || size_t(index) >= m_Variants.size())
    {
        int renderer = 0, level = 0;
        ResolveRunningDevice(renderer, level);
        index = PickVariantIndex(renderer, level, true);
    }
    const ComputeShaderVariant* variant = index >= 0 ? &m_Variants[size_t(index)] : nullptr;
    if (variant != nullptr)
        for (size_t k = 0; k < variant->kernels.size(); ++k)
            if (variant->kernels[k].name == name)
                return static_cast<int>(k);
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Kernel '%s' not found", name.GetName());
    return -1;
}

// Writes a value into the staging block, or to the programs directly when no constant buffer holds
// the name. The first matching parameter takes it and ends the search. Each path returns true,
// even for an unknown name or a missing variant, so the result does not tell whether anything was
// stored.
bool ComputeShader::SetValueParam(int32_t name, uint32_t length, const void* data, uint32_t flags)
{
    // The fill at dispatch passes kSetKeepUnset because it is walking m_UnsetValues, and erasing
    // the current entry would break that walk. It also leaves the name open to a fresh value at
    // the next dispatch.
    if ((flags & kSetKeepUnset) == 0)
        m_UnsetValues.erase(name);
    ComputeShaderVariant* variant = GetRuntimeVariant();
    if (variant == nullptr || data == nullptr)
        return true;
    for (int b = 0; b < m_BufferCount; ++b)
    {
        for (const ComputeShaderParam& p : variant->constantBuffers[size_t(b)].params)
        {
            if (p.name.index != name)
                continue;
            uint8_t converted[4];
            const uint8_t* source = static_cast<const uint8_t*>(data);
            // The shorter of the two lengths is used: a long value is cut at the parameter's end,
            // and a short one leaves the remaining bytes as they were.
            uint64_t count = std::min<uint64_t>(uint64_t(std::max<int64_t>(ParamByteSize(p), 0)), length);
            // Values filled at dispatch come as floats, so integer parameters need converting;
            // copying the bits of 1.0f would store 1065353216. Ordinary sets pass flags of 0 and
            // must already hold the parameter's own type.
            if (flags != 0 && (p.type == 1 || p.type == 4 || p.type == 5) && length >= 4)
            {
                float f;
                std::memcpy(&f, data, 4);
                if (p.type == 5)
                {
                    const uint32_t u = FloatToUInt(f);
                    std::memcpy(converted, &u, 4);
                }
                else
                {
                    const int32_t i = FloatToInt(f);
                    std::memcpy(converted, &i, 4);
                }
                source = converted;
                count = 4;
            }
            const uint64_t at = uint64_t(m_BufferOffsets[b]) + uint64_t(p.offset);
            if (at > m_Staging.size() || count > m_Staging.size() - at)
                return true; // refused at creation; never written outside the staging buffer
            uint8_t* target = m_Staging.data() + at;
            const uint32_t bit = 1u << b;
            // A buffer already dirty will be uploaded anyway, so the comparison is skipped. For a
            // clean one, setting the same value again causes no upload.
            if ((m_DirtyMask & bit) != 0 || std::memcmp(target, source, size_t(count)) != 0)
            {
                std::memcpy(target, source, size_t(count));
                m_DirtyMask |= bit;
            }
            return true;
        }
    }
    if (!IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    // The name is in no constant buffer, so it may be a loose uniform. Uniforms belong to a
    // program, so each kernel that reflects the name gets its own copy.
    for (ComputeKernelRuntime& kernel : m_Kernels)
        for (const ComputeUniformParam& p : kernel.reflectedParams)
            if (p.nameIndex == name)
                device.SetComputeUniform(kernel.program, p, length, data);
    return true;
}

// Binds a texture to each read slot and each writable slot of the kernel with this name. A bad
// kernel index returns false without a message, unlike SetBufferParam.
bool ComputeShader::SetTextureParam(int kernel, int32_t name, uint32_t textureID, int dimension, int mipLevel,
                                    uint32_t flags, bool noUAVUsage)
{
    ComputeShaderVariant* variant = GetRuntimeVariant();
    if (kernel < 0 || size_t(kernel) >= m_Kernels.size() || variant == nullptr)
        return false;
    // Removing the name makes the caller's choice last: later dispatches no longer replace it from
    // the sheet.
    if ((flags & kSetKeepUnset) == 0)
        m_UnsetResources[size_t(kernel)].erase(name);
    // A render texture without memory for its kind has nothing a kernel could read or write.
    if (textureID != 0)
        if (const RenderTexture* target = dynamic_cast<const RenderTexture*>(Texture::FindTextureByID(textureID)))
            if (target->IsMemoryless())
                return true;
    const ComputeShaderKernel& source = variant->kernels[size_t(kernel)];
    ComputeKernelRuntime& rt = m_Kernels[size_t(kernel)];
    for (int t = 0; t < rt.textureCount; ++t)
        if (source.textures[size_t(t)].name.index == name)
        {
            rt.textureIDs[t] = textureID;
            rt.textureDimensions[t] = dimension;
        }
    for (int u = 0; u < rt.uavCount; ++u)
    {
        if (source.outBuffers[size_t(u)].name.index != name)
            continue;
        // Tested inside the writable loop, so a texture without the usage flag can still be bound
        // for reading. Any read slots of this name have been updated before the false return.
        if (noUAVUsage)
        {
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                   "Attempting to bind Texture ID %d as UAV, the texture wasn't created with the UAV "
                                   "usage flag set!",
                                   static_cast<int>(textureID));
            return false;
        }
        rt.uavTextureIDs[u] = textureID;
        rt.uavTextureDimensions[u] = dimension;
        // The level is stored in one byte, so it is clamped first; a plain cast would turn 256
        // into 0.
        rt.uavMipLevels[u] = static_cast<uint8_t>(std::clamp(mipLevel, 0, 255));
        // Bit 31 marks the slot as holding a texture. Bind point 3 becomes 0x80000003, and
        // SetBufferParam turns it back into 3.
        rt.uavBindPoints[u] = static_cast<int32_t>(uint32_t(rt.uavBindPoints[u]) | 0x80000000u);
    }
    return true;
}

bool ComputeShader::SetBufferParam(int kernel, int32_t name, uint32_t bufferHandle, uint32_t flags)
{
    ComputeShaderVariant* variant = GetRuntimeVariant();
    if (!CheckKernelIndex(kernel) || variant == nullptr)
        return false;
    if ((flags & kSetKeepUnset) == 0)
        m_UnsetResources[size_t(kernel)].erase(name);
    const ComputeShaderKernel& source = variant->kernels[size_t(kernel)];
    ComputeKernelRuntime& rt = m_Kernels[size_t(kernel)];
    for (int b = 0; b < rt.bufferCount; ++b)
        if (source.inBuffers[size_t(b)].name.index == name)
            rt.bufferHandles[b] = bufferHandle;
    // A writable slot can take either a buffer or a texture, and whichever was set last decides
    // through bit 31. The texture ID left by an earlier set is not cleared, but validation no
    // longer reads it.
    for (int u = 0; u < rt.uavCount; ++u)
        if (source.outBuffers[size_t(u)].name.index == name)
        {
            rt.uavBufferHandles[u] = bufferHandle;
            rt.uavBindPoints[u] = static_cast<int32_t>(uint32_t(rt.uavBindPoints[u]) & 0x7FFFFFFFu);
        }
    return true;
}

bool ComputeShader::CheckKernelIndex(int kernel) const
{
    if (kernel >= 0 && size_t(kernel) < m_Kernels.size())
        return true;
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Kernel index (%i) out of range", kernel);
    return false;
}

void ComputeShader::LogOnce(const std::string& text, bool withInstance)
{
    // insert reports whether the text was new, so a kernel dispatched every frame with the same
    // fault logs it once. The texts name the property and kernel index, so a different kernel
    // still gets its own message.
    if (!m_LoggedMessages.insert(text).second)
        return;
    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeScriptingError, withInstance ? GetInstanceID() : 0, "%s",
                            text.c_str());
}

// Gives a value to each parameter no caller has set. It runs on each dispatch, as the names stay
// listed and the sheet or the built-in values may have changed since. Values reach the staging
// block through SetValueParam, which cuts them to the parameter's size.
void ComputeShader::FillValuesFromSheet(const ShaderPropertySheet& sheet, const bool replaced[16])
{
    const BuiltinShaderValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    for (const auto& entry : m_UnsetValues)
    {
        const int32_t name = entry.first;
        const UnsetValue& value = entry.second;
        // The caller's own buffer stands in for this one, so staging values would not be read by
        // the kernel.
        if (value.buffer >= 0 && value.buffer < 16 && replaced[value.buffer])
            continue;
        const uint32_t tag = uint32_t(name) & FastPropertyName::kBuiltinTagMask;
        // A tagged name carries its table and index in its own bits, so no search is needed. Such
        // a name ends at the continue below even if its index is out of range, and does not fall
        // through to the sheet.
        if (name != FastPropertyName::kNotInitialized && tag != 0)
        {
            const int32_t index = static_cast<int32_t>(uint32_t(name) & FastPropertyName::kBuiltinIndexMask);
            if (tag == FastPropertyName::kBuiltinVectorTag && index < BuiltinShaderValues::kVectorCount)
            {
                // Three limits apply: the parameter's array size, the built-in's array size, and
                // the entries left in the table. A parameter of 8 vectors and a built-in array of
                // 6 starting 4 entries before the end copies 4, or 64 bytes.
                const int n = std::min({value.arraySize, int(std::max<uint16_t>(GetBuiltinVectorArraySize(index), 1)),
                                        BuiltinShaderValues::kVectorCount - index});
                SetValueParam(name, uint32_t(16 * n), builtins.vectors[index], kSetKeepUnset);
            }
            else if (tag == FastPropertyName::kBuiltinMatrixTag && index < kBuiltinMatrixCount)
            {
                const int n = std::min({value.arraySize, int(std::max<uint16_t>(GetBuiltinMatrixArraySize(index), 1)),
                                        int(kBuiltinMatrixCount) - index});
                SetValueParam(name, uint32_t(64 * n), &builtins.matrices[index], kSetKeepUnset);
            }
            else if (tag == FastPropertyName::kBuiltinTextureTag && index < BuiltinShaderValues::kTextureCount)
                SetValueParam(name, 24, builtins.textures[index], kSetKeepUnset);
            continue;
        }
        ShaderPropertyKind kind = static_cast<ShaderPropertyKind>(value.kind);
        int found = sheet.FindPropertyIndex(name, kind);
        // A vector array may be stored as a matrix. A parameter of 4 vectors with one matrix under
        // its name gets n = 1 and 64 bytes, which fills all four.
        if (found < 0 && kind == kShaderPropVector)
        {
            found = sheet.FindPropertyIndex(name, kShaderPropMatrix);
            kind = kShaderPropMatrix;
        }
        if (found < 0)
            continue;
        // The smaller array size wins, so the copy reads no further than the sheet's value;
        // elements past it keep their staging contents.
        const int n = std::min(value.arraySize, std::max(sheet.GetArraySize(found), 1));
        const uint8_t* bytes = sheet.GetValueBytes() + sheet.GetOffset(found);
        if (kind == kShaderPropVector)
            SetValueParam(name, uint32_t(16 * n), bytes, kSetKeepUnset);
        else if (kind == kShaderPropMatrix)
            SetValueParam(name, uint32_t(64 * n), bytes, kSetKeepUnset);
        else if (n == 1)
            SetValueParam(name, 4, bytes, kSetKeepUnset);
        else
        {
            // The sheet packs floats 4 bytes apart, but constant-buffer arrays put each element on
            // a 16-byte boundary. The values 1, 2, 3 are spread to 1,0,0,0, 2,0,0,0, 3,0,0,0,
            // which is 48 bytes.
            dynamic_array<float> lanes(size_t(n) * 4, 0.0f, kMemTempAlloc);
            for (int i = 0; i < n; ++i)
                std::memcpy(&lanes[size_t(i) * 4], bytes + 4 * i, 4);
            SetValueParam(name, uint32_t(16 * n), lanes.data(), kSetKeepUnset);
        }
    }
}

void ComputeShader::FillResourcesFromSheet(int kernel, const ShaderPropertySheet& sheet)
{
    // The sets below keep the names unset, so the map does not change while it is walked.
    for (const auto& entry : m_UnsetResources[size_t(kernel)])
    {
        if (entry.second == kShaderPropBuffer)
        {
            const int found = sheet.FindPropertyIndex(entry.first, kShaderPropBuffer);
            // A name missing from the sheet keeps its last binding, so a handle filled by an
            // earlier dispatch can remain in the slot.
            if (found < 0)
                continue;
            uint32_t handle;
            std::memcpy(&handle, sheet.GetValueBytes() + sheet.GetOffset(found), 4);
            SetBufferParam(kernel, entry.first, handle, kSetKeepUnset);
        }
        else if (entry.second == kShaderPropTexture)
        {
            const ShaderTextureValue* texture = nullptr;
            const int found = sheet.FindPropertyIndex(entry.first, kShaderPropTexture);
            if (found >= 0)
                texture = sheet.GetTextureAt(found);
            // Mip level 0 is passed because sheet textures carry none here.
            if (texture != nullptr)
                SetTextureParam(kernel, entry.first, texture->textureID, texture->dimension, 0, kSetKeepUnset);
        }
    }
}

// Tells whether each declared resource has something bound. It goes on after a failure, so one
// dispatch reports all the missing names. The caller must have checked the kernel index, since the
// variant is used without a null test.
bool ComputeShader::ValidateKernelResources(int kernel)
{
    const ComputeShaderKernel& source = GetRuntimeVariant()->kernels[size_t(kernel)];
    const ComputeKernelRuntime& rt = m_Kernels[size_t(kernel)];
    const char* asset = GetName();
    bool valid = true;
    char text[512];
    auto notSet = [&](const ComputeShaderResource& r)
    {
        std::snprintf(text, sizeof(text), "Compute shader (%s): Property (%s) at kernel index (%i) is not set", asset,
                      r.name.GetName(), kernel);
        LogOnce(text, true);
        valid = false;
    };
    for (int t = 0; t < rt.textureCount; ++t)
    {
        const ComputeShaderResource& r = source.textures[size_t(t)];
        if (rt.textureIDs[t] == 0)
            notSet(r);
        else if (r.texDimension != -1 && r.texDimension != rt.textureDimensions[t])
        {
            std::snprintf(text, sizeof(text),
                          "Compute shader (%s): Property (%s) at kernel index (%i) has mismatching texture dimension "
                          "(expected %d, got %d)",
                          asset, r.name.GetName(), kernel, r.texDimension, rt.textureDimensions[t]);
            LogOnce(text, false);
            valid = false;
        }
    }
    for (int b = 0; b < rt.bufferCount; ++b)
        if (rt.bufferHandles[b] == 0)
            notSet(source.inBuffers[size_t(b)]);
    for (int u = 0; u < rt.uavCount; ++u)
    {
        const ComputeShaderResource& r = source.outBuffers[size_t(u)];
        // Bit 31 decides which of the two stored bindings counts, so an old buffer handle does not
        // satisfy a slot last given a texture, nor the reverse.
        const bool texture = (uint32_t(rt.uavBindPoints[u]) & 0x80000000u) != 0;
        if (!texture)
        {
            // Names containing _counterBuf may stay unbound without failing the kernel.
            if (rt.uavBufferHandles[u] == 0 && std::strstr(r.name.GetName(), "_counterBuf") == nullptr)
                notSet(r);
        }
        else if (rt.uavTextureIDs[u] == 0)
            notSet(r);
        else if (r.texDimension != -1 && r.texDimension != rt.uavTextureDimensions[u])
        {
            std::snprintf(text, sizeof(text),
                          "Compute shader (%s): Property (%s) at kernel index (%i) has mismatching output texture "
                          "dimension (expected %d, got %d)",
                          asset, r.name.GetName(), kernel, r.texDimension, rt.uavTextureDimensions[u]);
            LogOnce(text, false);
            valid = false;
        }
    }
    return valid;
}

// Does everything a dispatch needs except starting the work, and is shared by both dispatch forms.
// Values and resources are filled before validation, which reads the bindings, and before the
// upload, which reads the staging block. A failure returns before the upload with the dirty bits
// intact, so the next attempt still uploads the changes.
bool ComputeShader::PrepareKernel(int kernel, const ShaderPropertySheet* sheet)
{
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) == 0 || !IsGfxDevice())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Platform does not support compute shaders");
        return false;
    }
    // Also shows that a runtime variant exists, because m_Kernels is filled only once one was
    // chosen; the dereference of GetRuntimeVariant below depends on that.
    if (!CheckKernelIndex(kernel))
        return false;
    ComputeKernelRuntime& rt = m_Kernels[size_t(kernel)];
    if (!rt.program.IsValid())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Kernel at index (%i) is invalid", kernel);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    device.SetComputeProgramActive(rt.program);

    if (sheet == nullptr)
    {
        // Without the global pass context (tools, tests) nothing is filled from a sheet.
        static const ShaderPropertySheet s_Empty(kMemShader);
        ShaderPassContext* global = GetGlobalShaderPassContextPtr();
        sheet = global != nullptr ? &global->properties : &s_Empty;
    }
    const ComputeShaderVariant& variant = *GetRuntimeVariant();
    ComputeConstantBufferHandle handles[16] = {};
    int bindPoints[16];
    uint32_t sizes[16] = {};
    uint32_t offsets[16] = {};
    bool replaced[16] = {};
    // Walks all 16 slots so that each bind point is set; those past m_BufferCount keep empty
    // handles and size 0.
    for (int b = 0; b < 16; ++b)
    {
        bindPoints[b] = rt.cbBindPoints[b];
        if (b >= m_BufferCount)
            continue;
        handles[b] = m_DeviceBuffers[b];
        sizes[b] = uint32_t(m_BufferSizes[b]);
        offsets[b] = uint32_t(m_BufferOffsets[b]);
        // Constant buffers can be replaced as a whole: the sheet is searched for a buffer under
        // the constant buffer's own name.
        const int found =
            sheet->FindPropertyIndex(variant.constantBuffers[size_t(b)].name.index, kShaderPropConstantBuffer);
        if (found < 0)
            continue;
        ShaderConstantBufferValue bound;
        // The sheet stores values as raw bytes, so the struct is copied out rather than read
        // through a cast pointer, which could be misaligned.
        std::memcpy(&bound, sheet->GetValueBytes() + sheet->GetOffset(found), sizeof(bound));
        if (bound.bufferHandle == 0)
            continue;
        // A buffer of the caller's replaces the shader's own; its bind point is marked (bit 31).
        handles[b].object = reinterpret_cast<void*>(uintptr_t(bound.bufferHandle));
        offsets[b] = bound.offset;
        sizes[b] = bound.size;
        // A bind point of -1 already has bit 31 set and stays -1, so a buffer this kernel does not
        // use remains unused.
        bindPoints[b] = static_cast<int>(uint32_t(bindPoints[b]) | 0x80000000u);
        m_DirtyMask |= 1u << b;
        replaced[b] = true;
    }
    FillValuesFromSheet(*sheet, replaced);
    FillResourcesFromSheet(kernel, *sheet);
    if (!ValidateKernelResources(kernel))
        return false;

    device.UpdateComputeConstantBuffers(m_BufferCount, handles, m_DirtyMask, uint64_t(m_TotalSize), m_Staging.data(),
                                        sizes, offsets, bindPoints);
    // The groups as the devices read them: textures (IDs, dimensions, bind points, sampler bind
    // points), built-in samplers (descriptions, bind points), read buffers (handles, bind points,
    // run-time words) and writable resources (buffer handles, texture IDs, dimensions, mips, bind
    // points, run-time words).
    ComputeResourceBindings r;
    r.textureCount = uint32_t(rt.textureCount);
    r.textureValues[0] = rt.textureIDs;
    r.textureValues[1] = reinterpret_cast<const uint32_t*>(rt.textureDimensions);
    r.textureValues[2] = reinterpret_cast<const uint32_t*>(rt.textureBindPoints);
    r.textureValues[3] = reinterpret_cast<const uint32_t*>(rt.textureSamplerBindPoints);
    r.bufferCount = uint32_t(rt.samplerCount);
    r.bufferValues[0] = rt.builtinSamplers;
    r.bufferValues[1] = reinterpret_cast<const uint32_t*>(rt.builtinSamplerBindPoints);
    r.constantCount = uint32_t(rt.bufferCount);
    r.constantValues[0] = rt.bufferHandles;
    r.constantValues[1] = reinterpret_cast<const uint32_t*>(rt.bufferBindPoints);
    r.constantWideValues = rt.bufferRuntimeWords;
    r.imageCount = uint32_t(rt.uavCount);
    r.imageValues[0] = rt.uavBufferHandles;
    r.imageValues[1] = rt.uavTextureIDs;
    r.imageValues[2] = reinterpret_cast<const uint32_t*>(rt.uavTextureDimensions);
    r.imageFlags = rt.uavMipLevels;
    r.imageMoreValues = reinterpret_cast<const uint32_t*>(rt.uavBindPoints);
    r.imageWideValues = rt.uavRuntimeWords;
    device.UpdateComputeResources(r);
    return true;
}

bool ComputeShader::Dispatch(int kernel, int x, int y, int z, const ShaderPropertySheet* sheet)
{
    if (!PrepareKernel(kernel, sheet))
        return false;
    // The counts are tested after preparing, so a refused dispatch has already activated the
    // program and uploaded. Its dirty bits stay set, and the next dispatch uploads again.
    if (x <= 0 || y <= 0 || z <= 0)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Thread group size must be above zero");
        return false;
    }
    // The limit holds for each axis on its own, not for the product of the three.
    if (x > kMaxThreadGroups || y > kMaxThreadGroups || z > kMaxThreadGroups)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Thread group count is above the maximum allowed limit. Maximum "
                                                "allowed thread group count is 65535.");
        return false;
    }
    ComputeKernelRuntime& rt = m_Kernels[size_t(kernel)];
    GetGfxDevice().DispatchComputeProgram(rt.program, uint32_t(x), uint32_t(y), uint32_t(z));
    // A bit is cleared only for buffers this kernel binds. If buffers 0 and 1 are dirty and the
    // kernel uses just 1, the mask goes from 3 to 1 and buffer 0 waits for a kernel that reads it.
    for (int b = 0; b < m_BufferCount; ++b)
        if (rt.cbBindPoints[b] >= 0)
            m_DirtyMask &= ~(1u << b);
    return true;
}

bool ComputeShader::DispatchIndirect(int kernel, ComputeBufferID arguments, uint32_t offset,
                                     const ShaderPropertySheet* sheet)
{
    // There are no group counts to test here, as they lie in the arguments buffer that the device
    // reads.
    if (!PrepareKernel(kernel, sheet))
        return false;
    ComputeKernelRuntime& rt = m_Kernels[size_t(kernel)];
    GetGfxDevice().DispatchComputeProgramIndirect(rt.program, arguments, offset);
    for (int b = 0; b < m_BufferCount; ++b)
        if (rt.cbBindPoints[b] >= 0)
            m_DirtyMask &= ~(1u << b);
    return true;
}

template <class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass handles the base class and leaves the variants out. The choice is made at
    // compile time, so the variant transfer is not instantiated for such a pass.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
        compute_transfer::TransferAligned(transfer, m_Variants, "variants");
}

IMPLEMENT_OBJECT_CLASS(ComputeShader, 72, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)
