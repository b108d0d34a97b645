/*
 * Makes one SplatMaterialData at start-up, whose constructor looks up its property ids and shader
 * tags by name, and deletes it at shutdown. Readers get a const pointer, which is null before the
 * first callback and after the second.
 */
#include "Modules/Terrain/Public/SplatMaterialData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
SplatMaterialData* s_SplatMaterialData = nullptr;

void CreateSplatMaterialData(void*)
{
    s_SplatMaterialData = TEVRA_NEW(SplatMaterialData, kMemTerrain)();
}

void DestroySplatMaterialData(void*)
{
    TEVRA_DELETE(s_SplatMaterialData, kMemTerrain);
    s_SplatMaterialData = nullptr;
}

// After the property names and tags exist.
StaticCallbackNode s_SplatMaterialDataNode(&CreateSplatMaterialData, &DestroySplatMaterialData,
                                           kStaticCallbackOrderAfterDefaults);
} // namespace

SplatMaterialData::SplatMaterialData()
{
    // The label is set while the arrays are still empty, so whatever they allocate later is
    // counted under terrain memory.
    for (dynamic_array<uint8_t>& array : arrays)
        array.set_memory_label(kMemTerrain);
    controlProperty = FastPropertyName::FromName("_Control").index;
    dstBlendProperty = FastPropertyName::FromName("_DstBlend").index;
    splatCountTag = ShaderTags::GetTagID("SplatCount");
    nameTag = ShaderTags::GetTagID("Name");
    formatTag = ShaderTags::GetTagID("Format");
    sizeTag = ShaderTags::GetTagID("Size");
}

const SplatMaterialData* GetSplatMaterialData()
{
    return s_SplatMaterialData;
}
