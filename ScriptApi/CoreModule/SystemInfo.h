#pragma once
// TevraEngine.SystemInfo: which texture and graphics formats the device can use. Format codes
// cross as their 32-bit values; an undefined legacy format is refused with an argument exception
// before the device is asked.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// The message of the argument exception for a legacy format value the enumeration lacks.
inline constexpr const char* kUnknownTextureFormatMessage = "Failed SupportsTextureFormat; format is not a valid TextureFormat";

struct SystemInfo : osk::Object
{
    OSK_CLASS(osk::Object);
    static bool SupportsTextureFormat(int32_t format);
    static bool SupportsTextureFormatNative(int32_t format);
    // Whether the boxed value is a named member of its enumeration (false for null or a non-enum).
    static bool IsKnownEnumValue(osk::Object* value);
    static bool IsFormatSupported(int32_t format, int32_t usage);
    static int32_t GetCompatibleFormat(int32_t format, int32_t usage);
    static int32_t GetGraphicsFormat(int32_t defaultFormat);
};
} // namespace TevraEngine
