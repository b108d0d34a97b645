/*
 * Forwards format conversions and format tests from script code to the engine, and registers the
 * class with the script runtime. A wrapper resolves its engine entry by signature text, turns bool
 * arguments into InternalBool and turns InternalBool answers back into bool. GetGraphicsFormat
 * adds a decision of its own: it reduces a read/write mode and the active colour space to one sRGB
 * flag, then goes through the render-target wrapper.
 */
#include "ScriptApi/CoreModule/GraphicsFormatUtility.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GraphicsFormat.h"
#include "ScriptApi/CoreModule/QualitySettings.h"
#include "ScriptApi/CoreModule/TextureFormat.h"

namespace TevraEngine::Experimental::Rendering
{
namespace
{
constexpr int32_t kReadWriteDefault = 0;
constexpr int32_t kReadWriteSRGB = 2;
constexpr int32_t kLinearColorSpace = 1;

// The adjacent literals join into one signature with no space between them. The text must match
// the engine's entry exactly, parameter types included, and the function pointer type must agree
// with it.
InternalCall<int32_t (*)(int32_t, InternalBool)> s_FromTextureFormat(
    "TevraEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat("
    "TevraEngine.TextureFormat,System.Boolean)");
InternalCall<int32_t (*)(int32_t, InternalBool)> s_FromRenderTextureFormat(
    "TevraEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat("
    "TevraEngine.RenderTextureFormat,System.Boolean)");
InternalCall<InternalBool (*)(int32_t)> s_IsSRGBFormat(
    "TevraEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat("
    "TevraEngine.Experimental.Rendering.GraphicsFormat)");
InternalCall<InternalBool (*)(int32_t)> s_IsCompressedTextureFormat(
    "TevraEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat(TevraEngine.TextureFormat)");
} // namespace

int32_t GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(int32_t format, bool sRGB)
{
    return s_FromTextureFormat.Resolve()(format, ToInternalBool(sRGB));
}

int32_t GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat(int32_t format, bool sRGB)
{
    return s_FromRenderTextureFormat.Resolve()(format, ToInternalBool(sRGB));
}

int32_t GraphicsFormatUtility::GetGraphicsFormat(int32_t renderTextureFormat, int32_t readWrite)
{
    // The colour space is read whatever the mode.
    const int32_t colorSpace = QualitySettings::get_activeColorSpace();
    // Mode 0 takes its answer from the colour space: 1 gives true, 0 gives false. A non-zero mode
    // ignores the colour space, so 2 gives true, while 1 and unknown values such as 5 give false.
    const bool sRGB = readWrite != kReadWriteDefault ? readWrite == kReadWriteSRGB : colorSpace == kLinearColorSpace;
    return GetGraphicsFormat_Native_RenderTextureFormat(renderTextureFormat, sRGB);
}

bool GraphicsFormatUtility::IsSRGBFormat(int32_t format)
{
    return s_IsSRGBFormat.Resolve()(format) != 0;
}

bool GraphicsFormatUtility::IsCompressedTextureFormat(int32_t format)
{
    return s_IsCompressedTextureFormat.Resolve()(format) != 0;
}

bool GraphicsFormatUtility::IsCrunchFormat(int32_t /*format*/)
{
    // The answer does not depend on the format, so the parameter has no name and the engine is not
    // called.
    return false;
}

OSK_DEFINE_CLASS(GraphicsFormatUtility, kCoreModuleImageName, "TevraEngine.Experimental.Rendering")
{
    d.StaticClass();
    // The C++ side passes plain 32-bit codes; TypeIs and Param give the script runtime the enum
    // classes to declare in their place.
    OSK_METHOD(GetGraphicsFormat_Native_TextureFormat, osk::TypeIs(GetGraphicsFormatClass),
               osk::Param("format", &GetTextureFormatClass), "isSRGB", osk::kPrivate);
    OSK_METHOD(GetGraphicsFormat_Native_RenderTextureFormat, osk::TypeIs(GetGraphicsFormatClass), "format", "isSRGB",
               osk::kPrivate);
    OSK_METHOD(GetGraphicsFormat, osk::TypeIs(GetGraphicsFormatClass), "format", "readWrite");
    OSK_METHOD(IsSRGBFormat, osk::Param("format", &GetGraphicsFormatClass));
    OSK_METHOD(IsCompressedTextureFormat, osk::Param("format", &GetTextureFormatClass));
    OSK_METHOD(IsCrunchFormat, osk::Param("format", &GetTextureFormatClass));
}
} // namespace TevraEngine::Experimental::Rendering
