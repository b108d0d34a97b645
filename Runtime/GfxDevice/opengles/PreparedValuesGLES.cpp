/*
 * Walks one stage's packed values with a single byte cursor to find their total size and where the
 * texture list lies. The order is fixed: plain values, one section per constant buffer, then
 * textures, images, samplers and buffer bindings. No byte count comes in, so the parameters alone
 * bound the walk: a position or count is checked against them before the cursor moves by it.
 */
#include "Runtime/GfxDevice/opengles/PreparedValuesGLES.h"
#include <cstring>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
uint32_t ReadWord(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// One section of value entries up to its end mark; at moves past it.
bool SkipSection(const dynamic_array<ValueParameter>& values, uint32_t scalars, uint32_t vectors,
                 const uint8_t* prepared, size_t& at)
{
    for (;;)
    {
        const uint32_t head = ReadWord(prepared + at);
        at += 4;
        // Tested before the word is split, or the end mark would be taken for a position and a
        // count.
        if (head == GpuProgramParameters::kSectionEnd)
            return true;
        const uint32_t position = head & 0xFFFFu;
        const uint32_t count = head >> 16;
        FAIL_IF_V(position >= values.size(), false, "OpenGL ES: prepared values name value %u of %zu", position,
                  static_cast<size_t>(values.size()));
        // An array size of 0 still allows one element.
        const int declared = values[position].m_ArraySize > 0 ? values[position].m_ArraySize : 1;
        FAIL_IF_V(count > static_cast<uint32_t>(declared), false,
                  "OpenGL ES: prepared value %u holds %u elements of %d", position, count, declared);
        // The position alone gives the element size, as scalars come first, then vectors. With 2
        // scalars and 4 vectors, head 0x00030002 means 3 elements of value 2, a vector, so the
        // cursor moves 3 * 16 = 48 bytes.
        const size_t element = position < scalars ? 4 : position < scalars + vectors ? 16 : 64;
        at += element * count;
    }
}
} // namespace

bool MeasurePreparedValuesGLES(const GpuProgramParameters& params, const uint8_t* prepared, PreparedLayoutGLES& out)
{
    out = PreparedLayoutGLES();
    FAIL_IF_V(prepared == nullptr, false, "OpenGL ES: no prepared values");
    size_t at = 0;
    if (!SkipSection(params.GetValueParams(), params.GetScalarCount(), params.GetVectorCount(), prepared, at))
        return false;
    for (const ConstantBufferParameter& block : params.GetConstantBuffers())
        if (!SkipSection(block.m_ValueParams, block.m_ScalarCount, block.m_VectorCount, prepared, at))
            return false;

    const uint32_t textures = ReadWord(prepared + at);
    FAIL_IF_V(textures > params.GetTextureParams().size(), false, "OpenGL ES: prepared values list %u textures of %zu",
              textures, params.GetTextureParams().size());
    at += 4;
    out.texturesAt = at;
    out.textureCount = textures;
    at += 16u * textures;

    uint32_t uavs = 0;
    for (;;)
    {
        const uint32_t index = ReadWord(prepared + at);
        at += 4;
        if (index == GpuProgramParameters::kUAVListEnd)
            break;
        // This list has no count up front, so entries are counted as they come: with 2 image
        // parameters, a third entry fails.
        FAIL_IF_V(++uavs > params.GetUAVParams().size(), false, "OpenGL ES: prepared values list more than %zu images",
                  static_cast<size_t>(params.GetUAVParams().size()));
        at += 4;
    }
    const uint32_t samplers = ReadWord(prepared + at);
    FAIL_IF_V(samplers > params.GetSamplers().size(), false, "OpenGL ES: prepared values list %u samplers of %zu",
              samplers, static_cast<size_t>(params.GetSamplers().size()));
    at += 4 + 8u * samplers;
    const uint32_t bound = ReadWord(prepared + at);
    FAIL_IF_V(bound > params.GetConstantBuffers().size(), false,
              "OpenGL ES: prepared values bind %u constant buffers of %zu", bound,
              static_cast<size_t>(params.GetConstantBuffers().size()));
    at += 4 + 16u * bound;
    // Set only on success: after a failure size is still 0, though the texture fields may already
    // be filled.
    out.size = at;
    return true;
}
