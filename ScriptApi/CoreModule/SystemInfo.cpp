/*
 * Answers script questions about texture and graphics formats by forwarding them to the engine's
 * internal calls. SupportsTextureFormat adds a check of its own: it boxes the number as a
 * TextureFormat and has IsKnownEnumValue test it before the native call. Enum values travel as
 * plain int32_t throughout, and the declarations at the end tie them to their script types.
 */
#include "ScriptApi/CoreModule/SystemInfo.h"
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/FormatUsage.h"
#include "ScriptApi/CoreModule/GraphicsFormat.h"
#include "ScriptApi/CoreModule/TextureFormat.h"

namespace TevraEngine
{
namespace
{
InternalCall<InternalBool (*)(int32_t)>
    s_SupportsTextureFormatNative("TevraEngine.SystemInfo::SupportsTextureFormatNative(TevraEngine.TextureFormat)");
// The two literals join into one signature with no space after the comma between the parameter
// types.
InternalCall<InternalBool (*)(int32_t, int32_t)> s_IsFormatSupported(
    "TevraEngine.SystemInfo::IsFormatSupported(TevraEngine.Experimental.Rendering.GraphicsFormat,"
    "TevraEngine.Experimental.Rendering.FormatUsage)");
InternalCall<int32_t (*)(int32_t, int32_t)> s_GetCompatibleFormat(
    "TevraEngine.SystemInfo::GetCompatibleFormat(TevraEngine.Experimental.Rendering.GraphicsFormat,"
    "TevraEngine.Experimental.Rendering.FormatUsage)");
InternalCall<int32_t (*)(int32_t)>
    s_GetGraphicsFormat("TevraEngine.SystemInfo::GetGraphicsFormat(TevraEngine.Experimental.Rendering.DefaultFormat)");
} // namespace

bool SystemInfo::SupportsTextureFormat(int32_t format)
{
    // An unnamed number raises ArgumentException for "format" and never reaches the engine.
    if (!IsKnownEnumValue(osk::BoxEnum(GetTextureFormatClass(), format)))
        osk::RaiseArgumentException(kUnknownTextureFormatMessage, "format");
    return SupportsTextureFormatNative(format);
}

bool SystemInfo::SupportsTextureFormatNative(int32_t format)
{
    return s_SupportsTextureFormatNative.Resolve()(format) != 0;
}

// Tells whether the enumeration has a name for the boxed value by formatting it and comparing the
// result with its digits. If 4 has a name, that name differs from "4" and the answer is true; an
// unnamed 9999 formats as "9999" and gives false. This works because an enum member's name cannot
// be a number. Null and values that are not enums give false.
bool SystemInfo::IsKnownEnumValue(osk::Object* value)
{
    if (value == nullptr || value->klass == nullptr || !value->klass->enumType)
        return false;
    const int64_t number = osk::ReadEnumValue(value->klass, osk::Unbox(value));
    // A value without a name formats as its number.
    return osk::FormatEnumValue(value->klass, number) != std::to_string(number);
}

bool SystemInfo::IsFormatSupported(int32_t format, int32_t usage)
{
    return s_IsFormatSupported.Resolve()(format, usage) != 0;
}

int32_t SystemInfo::GetCompatibleFormat(int32_t format, int32_t usage)
{
    return s_GetCompatibleFormat.Resolve()(format, usage);
}

int32_t SystemInfo::GetGraphicsFormat(int32_t defaultFormat)
{
    return s_GetGraphicsFormat.Resolve()(defaultFormat);
}

OSK_DEFINE_CLASS(SystemInfo, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(SupportsTextureFormat, osk::Param("format", &GetTextureFormatClass));
    OSK_METHOD(SupportsTextureFormatNative, osk::Param("format", &GetTextureFormatClass), osk::kPrivate);
    OSK_METHOD(IsKnownEnumValue, osk::Param("value", &osk::ClassOf<osk::Object*>), osk::kPrivate);
    using Experimental::Rendering::GetFormatUsageClass;
    using Experimental::Rendering::GetGraphicsFormatClass;
    // The C++ parameters are plain integers, so each one names the enumeration that script code
    // sees; GetCompatibleFormat does the same for its result.
    OSK_METHOD(IsFormatSupported, osk::Param("format", &GetGraphicsFormatClass), osk::Param("usage", &GetFormatUsageClass));
    OSK_METHOD(GetCompatibleFormat, osk::TypeIs(GetGraphicsFormatClass), osk::Param("format", &GetGraphicsFormatClass),
               osk::Param("usage", &GetFormatUsageClass));
    OSK_METHOD(GetGraphicsFormat, "format");
}
} // namespace TevraEngine
