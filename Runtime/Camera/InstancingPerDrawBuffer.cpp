/*
 * Recognises the instanced per-draw constant buffer by name, then accepts its layout only if it
 * has no plain values and one structure whose members all match a table of names and offsets.
 * Names are resolved from property indices and compared as text. The result is a bit mask, built
 * member by member.
 */
#include "Runtime/Camera/InstancingPerDrawBuffer.h"
#include <cstring>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
const char* InstancingNameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

struct InstancedArray
{
    const char* name;
    int32_t offset;
    uint32_t bit;
};

constexpr InstancedArray kInstancedArrays[] = {
    {"tevra_ObjectToWorldArray", 0, kInstancingObjectToWorldArray},
    {"tevra_WorldToObjectArray", 64, kInstancingWorldToObjectArray},
    {"tevra_PreviousMatrixArray", 128, kInstancingPreviousMatrixArray},
    {"tevra_PreviousMatrixIArray", 192, kInstancingPreviousMatrixIArray},
};
} // namespace

uint32_t CheckInstancingPerDrawBuffer(const ConstantBufferParameter& buffer, int32_t& structSize)
{
    structSize = 0;
    const char* bufferName = InstancingNameOf(buffer.m_NameIndex);
    if (bufferName == nullptr || std::strcmp(bufferName, "TevraInstancing_PerDraw0") != 0)
        return 0;
    if (buffer.m_StructParams.size() != 1)
        return kInstancingPerDrawUnknownLayout;
    const StructParameter& instanced = buffer.m_StructParams[0];
    // Set before the remaining checks, so callers get the size even when the layout is rejected.
    structSize = instanced.m_StructSize;
    if (!buffer.m_ValueParams.empty())
        return kInstancingPerDrawUnknownLayout;
    uint32_t mask = 0;
    for (const StructMemberParameter& member : instanced.m_Members)
    {
        const char* name = InstancingNameOf(member.m_NameIndex);
        uint32_t bit = 0;
        for (const InstancedArray& known : kInstancedArrays)
        {
            if (name != nullptr && std::strcmp(name, known.name) == 0 && member.m_Index == known.offset)
                bit = known.bit;
        }
        // One unmatched member discards the bits gathered so far; ObjectToWorld at 0 plus
        // WorldToObject at 64 alone would return 1 | 2 = 3.
        if (bit == 0)
            return kInstancingPerDrawUnknownLayout;
        mask |= bit;
    }
    return mask;
}
