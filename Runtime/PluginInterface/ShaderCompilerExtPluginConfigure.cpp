#include "Runtime/PluginInterface/ShaderCompilerExtPluginConfigure.h"
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderGlobalKeywordMap.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
typedef std::vector<ShaderCompilerExtPluginRecord, stl_allocator<ShaderCompilerExtPluginRecord, kMemShaderId>> PluginList;

RuntimeStatic<TevraShaderCompilerExtPluginConfigure> s_Configure(kMemShader, alignof(TevraShaderCompilerExtPluginConfigure),
                                                                 "Shader", "ShaderCompilerExtPluginConfigure");
RuntimeStatic<PluginList> s_Plugins(kMemShader, alignof(PluginList), "Shader", "ShaderCompilerExtPlugins");

bool AnyPluginHasBit(int32_t bit, uint32_t ShaderCompilerExtPluginRecord::*mask)
{
    if (bit < 0 || bit >= 32)
        return false;
    for (const ShaderCompilerExtPluginRecord& record : *s_Plugins)
    {
        if ((record.*mask & (1u << bit)) != 0)
            return true;
    }
    return false;
}
} // namespace

void TevraShaderCompilerExtPluginConfigure::ReserveKeyword(const char* name)
{
    if (name == nullptr)
        return;
    const int32_t index = ShaderGlobalKeywordMap::Create(name);
    if (index < 0 || index >= kPluginKeywordCapacity)
    {
        TEVRA_LOG_ERROR("Shader compiler plug-in: cannot reserve keyword '%s': its index %d lies outside the %d "
                        "keywords a plug-in may reserve",
                        name, index, int(kPluginKeywordCapacity));
        return;
    }
    m_Reserved.words[index / 64] |= uint64_t(1) << (index % 64);
}

TevraShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure()
{
    return *s_Configure;
}

bool ShaderKeywordsReservedByPlugins(const PluginKeywordSet& keywords)
{
    const PluginKeywordSet& reserved = s_Configure->GetReservedKeywords();
    int bits = 0;
    for (int i = 0; i < kPluginKeywordWordCount; ++i)
        bits += __builtin_popcountll(keywords.words[i] & reserved.words[i]);
    return bits != 0;
}

bool AnyPluginHandlesGpuProgram(int32_t programType)
{
    return AnyPluginHasBit(programType, &ShaderCompilerExtPluginRecord::programTypes);
}

bool AnyPluginHandlesSubProgramKind(int32_t kind)
{
    return AnyPluginHasBit(kind, &ShaderCompilerExtPluginRecord::subProgramKinds);
}
