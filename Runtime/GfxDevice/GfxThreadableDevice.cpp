#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/Logging/LogAssert.h"

void GfxThreadableDevice::SetShadersMainThread(const ShaderSubProgram* const* /*subPrograms*/,
                                               const ShaderPropertySheet* /*first*/,
                                               const ShaderPropertySheet* /*second*/)
{
    TEVRA_LOG_ERROR("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}
