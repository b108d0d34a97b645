/*
 * Keeps two process-wide statics: the configuration that holds the reserved keywords, and a list
 * of plug-in records. Reserving turns a name into a global keyword index and enables it in the
 * reserved set, which the variant check intersects with the caller's keywords. The two handler
 * queries share one bit search over the records and never touch the configuration.
 */
#include "Runtime/PluginInterface/ShaderCompilerExtPluginConfigure.h"
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
typedef std::vector<ShaderCompilerExtPluginRecord, stl_allocator<ShaderCompilerExtPluginRecord, kMemShaderId>>
    PluginList;

RuntimeStatic<TevraShaderCompilerExtPluginConfigure> s_Configure(kMemShader,
                                                                 alignof(TevraShaderCompilerExtPluginConfigure),
                                                                 "Shader", "ShaderCompilerExtPluginConfigure");
RuntimeStatic<PluginList> s_Plugins(kMemShader, alignof(PluginList), "Shader", "ShaderCompilerExtPlugins");

bool AnyPluginHasBit(int32_t bit, uint32_t ShaderCompilerExtPluginRecord::*mask)
{
    // Shifting a 32-bit value by a negative count, or by 32 or more, is undefined, so such bits
    // are answered before the loop.
    if (bit < 0 || bit >= 32)
        return false;
    for (const ShaderCompilerExtPluginRecord& record : *s_Plugins)
    {
        // Bit 3 tests 0x8: a mask of 0xA matches, a mask of 0x5 does not.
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
    const int32_t index = GetGlobalKeywordMap().Create(name);
    if (index < 0)
    {
        TEVRA_LOG_ERROR("Shader compiler plug-in: cannot reserve keyword '%s': the global keyword map refused it",
                        name);
        return;
    }
    m_Reserved.Enable(index);
}

TevraShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure()
{
    return *s_Configure;
}

bool ShaderKeywordsReservedByPlugins(const ShaderKeywordSet& keywords)
{
    const ShaderKeywordSet& reserved = s_Configure->GetReservedKeywords();
    return keywords.Intersects(reserved);
}

bool AnyPluginHandlesGpuProgram(int32_t programType)
{
    return AnyPluginHasBit(programType, &ShaderCompilerExtPluginRecord::programTypes);
}

bool AnyPluginHandlesSubProgramKind(int32_t kind)
{
    return AnyPluginHasBit(kind, &ShaderCompilerExtPluginRecord::subProgramKinds);
}
