/*
 * Picks the sub-shader of a replacement shader that stands in for a material's own, and forwards
 * an object's world matrix to the device. The material's override is looked up first and handed on
 * as a plain value, where 0 stands for no override; the second step then falls back to the
 * shader's own tag value.
 */
#include "Runtime/Camera/RenderLoops/ReplacementSubShader.h"
#include <algorithm>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/SharedMaterialData.h"

int SelectReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tag,
                               const SharedMaterialData& material)
{
    if (replacement == nullptr)
        return shader.GetActiveSubShaderIndex();
    const dynamic_array<SharedMaterialData::TagOverride>& overrides = material.tagOverrides;
    // The binary search needs the overrides sorted by ascending tag. It may stop at a larger tag,
    // hence the equality check afterwards.
    const SharedMaterialData::TagOverride* found =
        std::lower_bound(overrides.begin(), overrides.end(), tag,
                         [](const SharedMaterialData::TagOverride& entry, int32_t key) { return entry.tag < key; });
    const int32_t value = found != overrides.end() && found->tag == tag ? found->value : 0;
    return FindReplacementSubShader(shader, replacement, tag, value);
}

int FindReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tag, int32_t value)
{
    if (replacement == nullptr)
        return shader.GetActiveSubShaderIndex();
    // Tags start at 1; without one the first sub-shader serves.
    if (tag < 1)
        return 0;
    if (value < 1)
    {
        const ShaderImpl* runtime = shader.GetRuntimeShader();
        value = runtime != nullptr ? runtime->GetTag(tag, true) : 0;
        if (value < 1)
            return -1;
    }
    return replacement->GetSubShaderWithTagValue(tag, value);
}

void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    if (IsGfxDevice())
        GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}
