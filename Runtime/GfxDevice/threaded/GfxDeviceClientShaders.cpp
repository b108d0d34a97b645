// The threaded client's texture bindings, shader properties and pass programs: the data that
// crosses to the render thread with them is copied into the command (textures, flattened sheets,
// prepared parameter values) or, for a shared sheet, passed by a counted reference.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

void GfxDeviceClient::SendStageList(GfxCommand id, ShaderType stage, int count, const void* entries, uint32_t entrySize)
{
    const uint64_t size = uint64_t(count) * entrySize;
    FAIL_IF(size > m_CommandQueue->GetMaxSingleWrite(), "%d bindings of shader stage %d do not fit the command ring",
            count, int(stage));
    Send(id, int32_t(stage), int32_t(count));
    if (count > 0)
        Out().WriteArray(entries, size);
}

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    FAIL_IF(count < 0 || (count > 0 && textures == nullptr), "SetTextures: %d textures at %p refused", count,
            static_cast<const void*>(textures));
    if (!m_Serialize)
        m_RealDevice->SetTextures(stage, count, textures);
    else
        SendStageList(kGfxCmdSetTextures, stage, count, textures, sizeof(GfxTextureParam));
}

void GfxDeviceClient::SetExtraShaderBindings(ShaderType stage, int count, const uint64_t* bindings)
{
    FAIL_IF(count < 0 || (count > 0 && bindings == nullptr), "SetExtraShaderBindings: %d bindings at %p refused", count,
            static_cast<const void*>(bindings));
    if (!m_Serialize)
        m_RealDevice->SetExtraShaderBindings(stage, count, bindings);
    else
        SendStageList(kGfxCmdSetExtraShaderBindings, stage, count, bindings, sizeof(uint64_t));
}

void GfxDeviceClient::SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings)
{
    // Forwarded while the calling thread holds the real device, as the texture uploads are: the
    // render thread goes on reading the ring then, and would set the texture's sampler at the same
    // time as the holding thread uses the device.
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureParams(texture, settings);
        return;
    }
    Send(kGfxCmdSetTextureParams, texture, settings);
    Submit();
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    if (sheet.GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->SetShaderPropertiesCopied(sheet);
        return;
    }
    const uint64_t size = sheet.GetFlattenedSize();
    Send(kGfxCmdSetShaderPropertiesCopied, size);
    if (size <= m_CommandQueue->GetMaxSingleWrite())
    {
        // Flattened in place: the sheet's bytes are copied once, into the stream.
        if (void* p = Out().Reserve(uint32_t(size), 4))
        {
            sheet.WriteFlattened(p);
            memset(static_cast<uint8_t*>(p) + size, 0, gfx_command_detail::RoundUp4(size) - size);
        }
        return;
    }
    // Too large for one piece of the ring: streamed through it.
    dynamic_array<uint8_t> flat(kMemTempAlloc);
    flat.resize_uninitialized(size_t(size));
    sheet.WriteFlattened(flat.data());
    Out().WriteBufferData(flat.data(), size, false);
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& sheet)
{
    if (sheet.GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->SetShaderPropertiesShared(sheet);
        return;
    }
    // Released by the render thread once it has applied the sheet.
    sheet.AddRef();
    Send(kGfxCmdSetShaderPropertiesShared, &sheet);
}

void GfxDeviceClient::SetShadersMainThread(const ShaderSubProgram* const subPrograms[kShaderTypeCount],
                                           const ShaderPropertySheet* first, const ShaderPropertySheet* second)
{
    const GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const ShaderSubProgram* sub = subPrograms != nullptr ? subPrograms[stage] : nullptr;
        if (sub == nullptr || sub->program == nullptr)
            continue;
        programs[stage] = sub->program;
        parameters[stage] = sub->parameters;
    }
    m_CurrentContext->shaderStageActive = GetActiveShaderStages(programs);
    m_CurrentContext->hasSetShaders = true;

    // Each present stage's values, back to back; the offsets where each begins. While recording,
    // the values to refresh at each replay get patch records, at positions within the prepared
    // values until the values land in the recording stream; patchBegins holds each stage's first
    // record of each kind.
    const bool recording = m_RecordingDepth > 0;
    GfxPatchCollector* patches = recording ? &m_CurrentContext->patches : nullptr;
    size_t patchBegins[kShaderTypeCount + 1][kGfxPatchKindCount] = {};
    m_PreparedValues.clear();
    size_t begins[kShaderTypeCount + 1] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        begins[stage] = m_PreparedValues.size();
        for (int kind = 0; kind < kGfxPatchKindCount && recording; ++kind)
            patchBegins[stage][kind] = patches->patches[kind].size();
        if (parameters[stage] == nullptr)
            continue;
        bool missingTexture = false;
        parameters[stage]->PrepareValues(first, second, m_Builtins, m_PreparedValues, 0, patches, &missingTexture);
        // A texture found nowhere is bound as the default one, which no replay could change.
        if (recording && missingTexture)
            MarkRecordFailed();
    }
    begins[kShaderTypeCount] = m_PreparedValues.size();
    for (int kind = 0; kind < kGfxPatchKindCount && recording; ++kind)
        patchBegins[kShaderTypeCount][kind] = patches->patches[kind].size();

    if (m_Serialize)
    {
        GfxSetShadersCommand record = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            record.programs[stage] = uint64_t(uintptr_t(programs[stage]));
            record.parameters[stage] = uint64_t(uintptr_t(parameters[stage]));
        }
        Send(kGfxCmdSetShadersThreadable, record);
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (programs[stage] == nullptr)
                continue;
            uint64_t size = begins[stage + 1] - begins[stage];
            if (size > m_CommandQueue->GetMaxSingleWrite())
            {
                TEVRA_LOG_ERROR("The prepared values of shader stage %d (%llu bytes) do not fit the command ring; the "
                                "stage is bound without them",
                                stage, (unsigned long long)size);
                size = 0;
            }
            Out().WriteValue<uint32_t>(uint32_t(size));
            void* at = size > 0 ? Out().Reserve(uint32_t(size), 4) : nullptr;
            if (at != nullptr)
                memcpy(at, m_PreparedValues.data() + begins[stage], size);
            if (!recording)
                continue;
            // The stage's patch records move from the prepared values to the recorded bytes;
            // values that did not get there leave the recording without a list, and their records
            // a place outside the bytes, so that the list made for the one replay drops them.
            if (at == nullptr)
                MarkRecordFailed();
            const uint64_t streamAt =
                at != nullptr ? uint64_t(static_cast<const uint8_t*>(at) -
                                         static_cast<const uint8_t*>(m_CommandQueue->GetReadDataPointer()))
                              : 0;
            for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
                for (size_t i = patchBegins[stage][kind]; i < patchBegins[stage + 1][kind]; ++i)
                {
                    GfxPatchRecord& patch = patches->patches[kind][i];
                    patch.position = at != nullptr ? patch.position - begins[stage] + streamAt : UINT64_MAX;
                }
        }
        Submit();
        return;
    }

    if (GfxThreadableDevice* threadable = m_ThreadableRealDevice)
    {
        const uint8_t* values[kShaderTypeCount] = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (programs[stage] != nullptr)
                values[stage] = m_PreparedValues.data() + begins[stage];
        threadable->SetShadersThreadable(programs, parameters, values);
    }
    else
        m_RealDevice->SetShadersMainThread(subPrograms, first, second);
    m_RealDevice->ClearMatrixChangeFlags();
}

bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    return stage >= 0 && stage < kShaderTypeCount && (m_CurrentContext->shaderStageActive & (1u << stage)) != 0;
}

void GfxDeviceClient::DestroySubProgram(void* subProgramData)
{
    // A display list replayed later would use the program after it is gone.
    if (m_Serialize)
        MarkRecordFailed();
    SubmitOrForward(kGfxCmdDestroySubProgram, &GfxDevice::DestroySubProgram, subProgramData);
}
