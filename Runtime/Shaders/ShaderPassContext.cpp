/*
 * Owns the one shared context through a file-static pointer, whose null state means that no
 * context exists.
 */
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
ShaderPassContext* s_Context = nullptr;
} // namespace

bool CreateGlobalShaderPassContext()
{
    FAIL_IF_V(s_Context != nullptr, false, "The global shader pass context exists already");
    s_Context = TEVRA_NEW(ShaderPassContext, kMemShader)();
    return true;
}

void DeleteGlobalShaderPassContext()
{
    if (s_Context == nullptr)
        return;
    TEVRA_DELETE(s_Context, kMemShader);
    // Resetting the pointer makes a repeated delete do nothing and lets a later create succeed.
    s_Context = nullptr;
}

ShaderPassContext* GetGlobalShaderPassContextPtr()
{
    return s_Context;
}
