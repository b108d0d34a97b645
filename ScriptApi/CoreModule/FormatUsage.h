#pragma once
// TevraEngine.Experimental.Rendering.FormatUsage: what a format is asked to be used for on the device.
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"

namespace TevraEngine::Experimental::Rendering
{
enum class FormatUsage : int32_t
{
    Sample = 0,
    Linear = 1,
    Render = 4,
    Blend = 5,
    SetPixels32 = 8,
    ReadPixels = 9,
    LoadStore = 10,
    MSAA2x = 11,
    MSAA4x = 12,
    MSAA8x = 13,
};
OSK_ENUM(FormatUsage);

osk::Class* GetFormatUsageClass();
} // namespace TevraEngine::Experimental::Rendering
