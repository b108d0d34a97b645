/*
 * Plays packed streams of shader parameter values into Metal constant buffers, converting the
 * floats to each parameter's type, and binds the textures and buffers listed after them.
 * SetGpuProgramsAndParams re-enters the constant buffers of the vertex and fragment stages, has
 * ApplyGpuProgram play each stage's stream, then records where the built-in matrices live. A
 * stream carries no total length, so its order must match the GpuProgramParameters given with it:
 * loose values, one section per constant buffer, textures, buffer parameters, samplers, bound
 * constant buffers.
 */
#include "Runtime/GfxDevice/metal/MetalProgramBinding.h"
#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kProgramBindingStackBytes = 2000;
// Stream bytes per scalar, vector and matrix, indexed by ProgramBindingElementClass. The stream
// holds floats whatever the shader's type: a half scalar takes 4 bytes here and 2 in the buffer.
constexpr uint32_t kProgramBindingElementSizes[3] = {4, 16, 64};

uint32_t ProgramBindingValueSize(int type)
{
    switch (type)
    {
        case kMetalValueBool: return 1;
        case kMetalValueHalf:
        case kMetalValueShort: return 2;
        default: return 4;
    }
}

// Casting a NaN or an out-of-range float to an integer is undefined in C++, so those cases are
// settled first. The comparison is in double, which holds both int32 limits exactly. -2.7 gives
// -2, 3e9 gives 2147483647 and NaN gives 0.
int32_t ProgramBindingTruncate(float value)
{
    if (!(value == value))
        return 0;
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated >= 2147483647.0)
        return 2147483647;
    if (truncated <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(truncated);
}

void ProgramBindingConvert(int type, const float* values, uint32_t count, uint8_t* out)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        switch (type)
        {
            case kMetalValueFloat: memcpy(out + 4 * i, &values[i], 4); break;
            case kMetalValueBool: out[i] = values[i] != 0.0f ? 1 : 0; break;
            case kMetalValueHalf:
            {
                const uint16_t half = MetalFloatToHalf(values[i]);
                memcpy(out + 2 * i, &half, 2);
                break;
            }
            case kMetalValueShort:
            {
                // Shorts wrap instead of clamping, as only the low 16 bits are kept: 70000 is
                // stored as 4464.
                const int16_t value = static_cast<int16_t>(static_cast<uint32_t>(ProgramBindingTruncate(values[i])) & 0xFFFF);
                memcpy(out + 2 * i, &value, 2);
                break;
            }
            default:
            {
                const int32_t value = ProgramBindingTruncate(values[i]);
                memcpy(out + 4 * i, &value, 4);
                break;
            }
        }
    }
}

// Parameters are ordered scalars, vectors, matrices, so the position alone tells the class. With 3
// scalars and 2 vectors, positions 0 to 2 give 0, 3 and 4 give 1, and 5 onwards gives 2.
int ProgramBindingElementClass(uint32_t position, uint32_t scalars, uint32_t vectors)
{
    return position < scalars ? 0 : position < scalars + vectors ? 1 : 2;
}

// Reads one section's records; with entry >= 0 writes them. Returns the stream after the end
// marker, or null when the stream names a parameter the section does not have.
const uint8_t* ProgramBindingSection(BufferBindingsMetal* bindings, int entry,
                                     const dynamic_array<ValueParameter>& params, uint32_t scalars, uint32_t vectors,
                                     const uint8_t* stream)
{
    for (;;)
    {
        uint32_t word;
        memcpy(&word, stream, 4);
        stream += 4;
        // The marker must be tested before the word is split into a position (low half) and an
        // element count (high half). 0x00020003 means two elements for parameter 3, so 32 bytes
        // follow if that is a vector.
        if (word == GpuProgramParameters::kSectionEnd)
            return stream;
        const uint32_t position = word & 0xFFFF;
        const uint32_t count = word >> 16;
        FAIL_IF_V(position >= params.size(), nullptr, "Metal: prepared values name parameter %u of %u", position,
                  static_cast<uint32_t>(params.size()));
        const int element = ProgramBindingElementClass(position, scalars, vectors);
        const float* floats = reinterpret_cast<const float*>(stream);
        // Stepping past the values comes before the destination check, so a section without a
        // buffer entry is still read to its end and the next one starts in the right place.
        stream += static_cast<size_t>(count) * kProgramBindingElementSizes[element];
        if (bindings == nullptr || entry < 0)
            continue;
        const ValueParameter& param = params[position];
        const uint32_t offset = static_cast<uint32_t>(param.m_Index);
        if (element == 2 || param.m_IsMatrix)
            WriteConstantValues(*bindings, entry, param.m_Type, offset, floats, count * 16);
        else if (element == 0 || param.m_ColCount == 1)
            WriteConstantValues(*bindings, entry, param.m_Type, offset, floats, count);
        else if (param.m_ColCount == 2)
        {
            // Two of each element's four floats: arrays of two-component vectors are 8 bytes apart.
            const uint32_t step = 2 * ProgramBindingValueSize(param.m_Type);
            // The step follows the converted type. For halves it is 4 bytes, so with offset 32
            // element 3 lands at 44, read from floats[12] and floats[13].
            for (uint32_t e = 0; e < count; ++e)
                WriteConstantValues(*bindings, entry, param.m_Type, offset + e * step, floats + 4 * e, 2);
        }
        else
            WriteConstantValues(*bindings, entry, param.m_Type, offset, floats, count * 4);
    }
}

uint32_t ProgramBindingWord(const uint8_t* at)
{
    uint32_t word;
    memcpy(&word, at, 4);
    return word;
}

// The lists after the value sections: textures, buffer parameters, samplers (not used: Metal
// samplers come with the textures) and the constant buffers bound from buffers.
void ProgramBindingResources(BufferBindingsMetal& bindings, ShaderType stage, const GpuProgramParameters& parameters,
                             const uint8_t* stream, const MetalParameterResources& resources)
{
    const int textureStage = stage == kShaderVertex ? 1 : stage == kShaderFragment ? 2 : 0;
    const int bufferStage = stage == kShaderVertex ? kMetalStageVertex : stage == kShaderFragment ? kMetalStageFragment
                                                                                                 : kMetalStageCompute;
    const uint32_t textures = ProgramBindingWord(stream);
    stream += 4;
    FAIL_IF(textures > parameters.GetTextureParams().size(), "Metal: prepared values list %u textures of %u", textures,
            static_cast<uint32_t>(parameters.GetTextureParams().size()));
    for (uint32_t t = 0; t < textures; ++t, stream += sizeof(GfxTextureBinding))
    {
        GfxTextureBinding binding;
        memcpy(&binding, stream, sizeof(binding));
        if (binding.textureID != 0 && resources.textures != nullptr)
            resources.textures->SetTexture(textureStage, binding.index, binding.samplerIndex, -1, binding.textureID);
    }
    const dynamic_array<UAVParameter>& uavs = parameters.GetUAVParams();
    for (uint32_t count = 0;; ++count)
    {
        const uint32_t index = ProgramBindingWord(stream);
        stream += 4;
        if (index == GpuProgramParameters::kUAVListEnd)
            break;
        // This list ends with a marker instead of starting with a count, so the second test stops
        // one that is longer than the program's buffer parameters even when its indices are valid.
        FAIL_IF(index >= uavs.size() || count >= uavs.size(), "Metal: prepared values name buffer parameter %u of %u",
                index, static_cast<uint32_t>(uavs.size()));
        const uint32_t handle = ProgramBindingWord(stream);
        stream += 4;
        MTLBuffer* buffer = handle != 0 && resources.findBuffer != nullptr ? resources.findBuffer(resources.owner, handle)
                                                                           : nullptr;
        if (buffer == nullptr)
            continue;
        bindings.SetBuffer(bufferStage, uavs[index].m_Index, buffer, 0, 0);
        bindings.UnbindConstantBufferSlot(uavs[index].m_Index, bufferStage);
    }
    const uint32_t samplers = ProgramBindingWord(stream);
    FAIL_IF(samplers > parameters.GetSamplers().size(), "Metal: prepared values list %u samplers of %u", samplers,
            static_cast<uint32_t>(parameters.GetSamplers().size()));
    // Samplers are skipped unread, a count word plus 8 bytes each: 3 samplers move the stream by
    // 28 bytes.
    stream += 4 + 8u * samplers;
    const std::vector<ConstantBufferParameter>& blocks = parameters.GetConstantBuffers();
    const uint32_t bound = ProgramBindingWord(stream);
    stream += 4;
    FAIL_IF(bound > blocks.size(), "Metal: prepared values bind %u constant buffers of %u", bound,
            static_cast<uint32_t>(blocks.size()));
    for (uint32_t b = 0; b < bound; ++b, stream += 16)
    {
        // A record is four words: block index, buffer handle, byte offset, and a fourth that is
        // not read here.
        const uint32_t block = ProgramBindingWord(stream);
        const uint32_t handle = ProgramBindingWord(stream + 4);
        const uint32_t offset = ProgramBindingWord(stream + 8);
        FAIL_IF(block >= blocks.size(), "Metal: prepared values bind constant buffer %u of %u", block,
                static_cast<uint32_t>(blocks.size()));
        MTLBuffer* buffer = handle != 0 && resources.findBuffer != nullptr ? resources.findBuffer(resources.owner, handle)
                                                                           : nullptr;
        if (buffer == nullptr || blocks[block].m_BindIndex < 0)
            continue;
        bindings.SetBuffer(bufferStage, blocks[block].m_BindIndex, buffer, static_cast<int32_t>(offset), 0);
        bindings.UnbindConstantBufferSlot(blocks[block].m_BindIndex, bufferStage);
    }
}
} // namespace

// Rounds to nearest with ties away from zero and keeps the sign. For 1.5, fraction is 0.75 and
// exp2 is 1, so the exponent becomes 15 and the mantissa 512, giving 0x3E00.
uint16_t MetalFloatToHalf(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    // Bit 0x200 keeps a NaN a NaN: the shift may drop the only mantissa bits set, and a zero
    // mantissa would mean infinity.
    if (exponent == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00 | (mantissa != 0 ? 0x200 | (mantissa >> 13) : 0));
    const float magnitude = std::fabs(value);
    if (magnitude >= 65520.0f) // rounds past the largest half
        return static_cast<uint16_t>(sign | 0x7C00);
    // The bound is 2^-25, half the smallest subnormal. Anything below becomes a signed zero, while
    // exactly 2^-25 rounds up to one unit in the subnormal branch.
    if (magnitude < 5.96046448e-8f * 0.5f)
        return sign;
    int exp2 = 0;
    const float fraction = std::frexp(magnitude, &exp2); // magnitude = fraction * 2^exp2, fraction in [0.5, 1)
    int halfExponent = exp2 - 1 + 15;
    uint32_t halfMantissa;
    if (halfExponent <= 0)
    {
        // Subnormal: units of 2^-24.
        halfMantissa = static_cast<uint32_t>(std::floor(std::ldexp(magnitude, 24) + 0.5f));
        if (halfMantissa >= 0x400)
            return static_cast<uint16_t>(sign | 0x400);
        return static_cast<uint16_t>(sign | halfMantissa);
    }
    halfMantissa = static_cast<uint32_t>(std::floor(std::ldexp(fraction * 2.0f - 1.0f, 10) + 0.5f));
    // Rounding up to 1024 carries into the exponent: 1.9998 scales to about 1023.8, rounds to 1024
    // and becomes 2.0, or 0x4000.
    if (halfMantissa == 0x400)
    {
        halfMantissa = 0;
        ++halfExponent;
    }
    if (halfExponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00);
    return static_cast<uint16_t>(sign | (halfExponent << 10) | halfMantissa);
}

// `count` is in components, not elements, and `offset` is in bytes. Four halves write 8 bytes. A
// negative entry or a zero count writes nothing and returns false.
bool WriteConstantValues(BufferBindingsMetal& bindings, int entry, int type, uint32_t offset, const float* values,
                         uint32_t count)
{
    if (entry < 0 || count == 0)
        return false;
    const uint32_t bytes = count * ProgramBindingValueSize(type);
    if (type == kMetalValueFloat)
        return bindings.WriteConstants(entry, offset, values, bytes);
    uint8_t stack[kProgramBindingStackBytes];
    // Exactly 2000 bytes, such as 500 ints, already takes the heap path. Either buffer is gone
    // when this returns, so WriteConstants must be finished with the pointer by then.
    uint8_t* converted = bytes < sizeof(stack) ? stack : static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempAlloc, bytes));
    ProgramBindingConvert(type, values, count, converted);
    const bool written = bindings.WriteConstants(entry, offset, converted, bytes);
    if (converted != stack)
        TEVRA_FREE(kMemTempAlloc, converted);
    return written;
}

void ApplyGpuProgram(BufferBindingsMetal& bindings, ShaderType stage, const GpuProgramParameters& parameters,
                     const uint8_t* values, const MetalParameterResources* resources)
{
    // The loose values are not written: with null bindings this call only finds where the first
    // constant buffer's section starts.
    const uint8_t* stream = ProgramBindingSection(nullptr, -1, parameters.GetValueParams(), parameters.GetScalarCount(),
                                                  parameters.GetVectorCount(), values);
    for (const ConstantBufferParameter& buffer : parameters.GetConstantBuffers())
    {
        if (stream == nullptr)
            return;
        // The key pairs name and size just as SetGpuProgramsAndParams does when it enters the
        // buffers, which has to happen first. A negative entry makes the section be walked over
        // without writing.
        const int entry = bindings.FindConstantBuffer(MakeConstantBufferKey(buffer.m_NameIndex, static_cast<uint32_t>(buffer.m_Size)));
        stream = ProgramBindingSection(&bindings, entry, buffer.m_ValueParams, buffer.m_ScalarCount,
                                       buffer.m_VectorCount, stream);
    }
    if (stream == nullptr || resources == nullptr)
        return;
    ProgramBindingResources(bindings, stage, parameters, stream, *resources);
}

void SetGpuProgramsAndParams(BufferBindingsMetal& bindings, MetalProgramState& state,
                             const GpuProgram* const programs[kShaderTypeCount],
                             const GpuProgramParameters* const parameters[kShaderTypeCount],
                             const uint8_t* const values[kShaderTypeCount],
                             const MetalParameterResources* resources)
{
    bindings.ClearConstantBuffers();
    for (ShaderType stage : {kShaderVertex, kShaderFragment})
    {
        // The state keeps plain pointers to programs and parameters, and to matrix entries further
        // down, so these must outlive its use. Null is stored too, so a stage that is now empty
        // does not keep its former program.
        state.programs[stage] = programs[stage];
        state.parameters[stage] = parameters[stage];
        if (programs[stage] == nullptr || parameters[stage] == nullptr)
            continue;
        const int bindingStage = stage == kShaderVertex ? 1 : 2;
        for (const ConstantBufferParameter& buffer : parameters[stage]->GetConstantBuffers())
        {
            // A buffer without a bind index is not entered for this stage, yet its section is
            // still in the stream and ApplyGpuProgram still steps through it.
            if (buffer.m_BindIndex < 0)
                continue;
            bindings.AddConstantBuffer(MakeConstantBufferKey(buffer.m_NameIndex, static_cast<uint32_t>(buffer.m_Size)),
                                       static_cast<uint32_t>(buffer.m_Size), buffer.m_Kind == kConstantBufferInstancing,
                                       bindingStage, buffer.m_BindIndex);
        }
    }
    // Values go in only after both stages' buffers are entered, because ApplyGpuProgram finds its
    // destinations by key.
    for (ShaderType stage : {kShaderVertex, kShaderFragment})
        if (programs[stage] != nullptr && parameters[stage] != nullptr && values[stage] != nullptr)
            ApplyGpuProgram(bindings, stage, *parameters[stage], values[stage], resources);
    for (int row = 0; row < kMetalBuiltinMatrixRows; ++row)
    {
        MetalBuiltinMatrixRow& matrices = state.matrices[row];
        // Starting from a fresh row matters because stageMask is only ever added to below; bits of
        // the previous programs would otherwise survive.
        matrices = MetalBuiltinMatrixRow();
        for (int stage = 0; stage < kMetalMatrixStages; ++stage)
        {
            const GpuProgramParameters* params = parameters[stage];
            if (params == nullptr)
                continue;
            const BuiltinMatrixParameter& entry = params->GetBuiltinMatrixParam(row);
            matrices.entries[stage] = &entry;
            if (entry.location < 0)
                continue;
            matrices.stageMask |= static_cast<uint8_t>(1u << stage);
            // This lookup relies on the buffers entered above. A matrix with a location in stages
            // 0 and 1 ends with stageMask 3 and one buffer entry per stage.
            matrices.constantBuffers[stage] = bindings.FindConstantBuffer(entry.constantBufferKey);
        }
    }
}
