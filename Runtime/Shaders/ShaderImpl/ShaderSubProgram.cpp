/*
 * Creates a shader variant's GPU program on demand and settles who destroys it. The constructor
 * copies the code and settings, EnsureGpuProgram turns them into a device program and publishes
 * the pointer atomically, and HasSupportedGpuProgram reads that pointer without creating anything.
 * Once a program is stored, the property names it reads are merged into the pass's sorted list.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
// Keeps the set sorted and free of duplicates: with {3, 9}, adding 5 finds the position of 9 and
// inserts before it, while adding 9 again changes nothing.
void AddNameOnce(ShaderPropertyNameSet& names, int32_t name)
{
    // Built-in values and unset names are not material properties.
    if (name < 0 || static_cast<uint32_t>(name) >= 0x40000000u)
        return;
    int32_t* at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}

void AddReferencedNames(const GpuProgramParameters& params, ShaderPropertyNameSet& names)
{
    for (const auto& value : params.GetValueParams())
        AddNameOnce(names, value.m_NameIndex);
    for (const auto& texture : params.GetTextureParams())
        AddNameOnce(names, texture.m_NameIndex);
    for (const auto& buffer : params.GetBufferParams())
        AddNameOnce(names, buffer.m_NameIndex);
    for (const auto& constantBuffer : params.GetConstantBuffers())
    {
        AddNameOnce(names, constantBuffer.m_NameIndex);
        for (const auto& value : constantBuffer.m_ValueParams)
            AddNameOnce(names, value.m_NameIndex);
    }
}
} // namespace

ShaderSubProgram::ShaderSubProgram(const char* shaderName, int32_t programType, const uint8_t* code, size_t codeSize,
                                   ShaderPropertyNameSet* usedProperties, const ShaderKeywordSet& keywords)
    : parameters(&m_Parameters), m_KeywordSet(keywords), m_ProgramType(programType), m_UsedProperties(usedProperties),
      m_OwnsProgram(true)
{
    ResetInputSlots();
    if (code != nullptr && codeSize != 0)
        m_Code.assign(code, code + codeSize);
    m_ShaderName = shaderName != nullptr ? shaderName : "";
}

ShaderSubProgram::~ShaderSubProgram()
{
    if (!m_OwnsProgram || program == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DestroyGpuProgram(program);
    else
        TEVRA_DELETE(program, kMemGfxDevice); // the device went first: only the object is left

}

bool ShaderSubProgram::HasSupportedGpuProgram() const
{
    // Acquire pairs with the release half of the exchange in EnsureGpuProgram, so a non-null
    // pointer comes with a fully set up program.
    const GpuProgram* made = __atomic_load_n(&program, __ATOMIC_ACQUIRE);
    return made != nullptr && made->IsSupported();
}

GpuProgram* ShaderSubProgram::EnsureGpuProgram()
{
    GpuProgram* existing = __atomic_load_n(&program, __ATOMIC_ACQUIRE);
    // An unsupported program is returned here too, so creation is not tried again for it.
    if (existing != nullptr || !IsGfxDevice())
        return existing;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<uint8_t> code(kMemTempAlloc);
    code.assign(m_Code.data(), m_Code.data() + m_Code.size());
    CreateGpuProgramOutput output;
    output.vertexInputSourceMask = m_ChannelMask;
    for (int channel = 0; channel < kInputSlotCount && channel < kShaderChannelCount; ++channel)
        output.vertexInputs[channel] = m_InputSlots[channel];
    output.ownParameters = m_Parameters;
    GpuProgram* made = device.CreateGpuProgram(m_ProgramType, code, output);
    // Nothing is stored and the code is kept, so a later call tries again.
    if (made == nullptr)
        return nullptr;
    if (made->IsSupported())
    {
        // Done before the pointer is published, as other threads may use the program right after
        // the exchange.
        device.SetGpuProgramName(made, m_ShaderName.c_str());
        made->SetVertexInputs(m_ChannelMask, m_InputSlots);
    }
    GpuProgram* expected = nullptr;
    if (!__atomic_compare_exchange_n(&program, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    {
        device.DestroyGpuProgram(made);
        return expected;
    }
    // Overwritten in place, so the parameters pointer set by the constructor stays valid.
    if (output.parameters != nullptr)
        m_Parameters = *output.parameters;
    if (m_UsedProperties != nullptr)
        AddReferencedNames(m_Parameters, *m_UsedProperties);
    if (made->GetVertexInputSourceMask() != -1)
        m_ChannelMask = made->GetVertexInputSourceMask();
    // Later calls return the stored program early and no longer read the code; clear alone would
    // keep the capacity.
    m_Code.clear();
    m_Code.shrink_to_fit();
    m_ShaderName.clear();
    return made;
}
