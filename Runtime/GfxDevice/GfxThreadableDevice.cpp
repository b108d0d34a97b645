#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

void GfxThreadableDevice::SetShadersMainThread(const ShaderSubProgram* const* /*subPrograms*/,
                                               const ShaderPropertySheet* /*first*/,
                                               const ShaderPropertySheet* /*second*/)
{
    TEVRA_LOG_ERROR("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

const char* GfxThreadableDevice::CheckMinimumAPI() const
{
    // Start-up asks once on the main thread; the text lives until the next question. A buffer of
    // its own keeps no engine allocation alive past shutdown (a long renderer name is cut).
    static char s_Text[512];
    const core::string text = GetGraphicsCaps().CheckMinimumRequirements(GetRenderer());
    const size_t length = std::min(text.size(), sizeof(s_Text) - 1);
    std::memcpy(s_Text, text.c_str(), length);
    s_Text[length] = '\0';
    return s_Text;
}
