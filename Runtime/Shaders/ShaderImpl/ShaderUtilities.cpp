#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
MemLabelId* s_LabelCell = nullptr;

void InitializeShaderSubsystemCallback(void*)
{
    InitializeShaderSubsystem();
}

void CleanupShaderSubsystemCallback(void*)
{
    CleanupShaderSubsystem();
}

StaticCallbackNode s_ShaderSubsystemNode(&InitializeShaderSubsystemCallback, &CleanupShaderSubsystemCallback,
                                         kStaticCallbackOrderEarly);
} // namespace

MemLabelId GetShaderAllocationLabel()
{
    return s_LabelCell != nullptr ? *s_LabelCell : kMemShader;
}

void InitializeShaderSubsystem()
{
    if (s_LabelCell == nullptr)
        s_LabelCell = TEVRA_NEW(MemLabelId, kMemShader)(kMemShader);
    InitializeGlobalKeywordMap();
    ShaderTags::Initialize();
}

void CleanupShaderSubsystem()
{
    ShaderTags::Cleanup();
    CleanupGlobalKeywordMap();
    if (s_LabelCell != nullptr)
    {
        TEVRA_DELETE(s_LabelCell, kMemShader);
        s_LabelCell = nullptr;
    }
}
