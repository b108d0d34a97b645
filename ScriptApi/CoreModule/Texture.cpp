/*
 * Supplies the format checks and creation flags that texture constructors share, and builds 2D
 * textures. A 2D constructor runs the base constructor, checks the legacy format, converts it to a
 * GraphicsFormat, derives the flags and asks the engine to create the texture. An unusable format
 * is logged and ends construction without an exception, while a creation the engine refuses raises
 * one. The full mip chain count is a static filled by the class constructor, so code here runs the
 * class constructor check before reading it.
 */
#include "ScriptApi/CoreModule/Texture.h"
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/FormatUsage.h"
#include "ScriptApi/CoreModule/GraphicsFormat.h"
#include "ScriptApi/CoreModule/GraphicsFormatUtility.h"
#include "ScriptApi/CoreModule/SystemInfo.h"
#include "ScriptApi/CoreModule/TevraException.h"
#include "ScriptApi/CoreModule/TextureFormat.h"

namespace TevraEngine
{
using Experimental::Rendering::GetFormatUsageClass;
using Experimental::Rendering::GetGraphicsFormatClass;
using Experimental::Rendering::GraphicsFormatUtility;

// Holds 0 until TextureClassConstructor sets it to -1, so a read that comes before the class
// constructor check could ask for 0 levels.
int32_t Texture::s_FullMipChain = 0;

namespace
{
// Must stay equal to TextureFormat::RGBA32; it is a plain integer because the constructors take
// formats as int32_t.
constexpr int32_t kTextureFormatRGBA32 = 4;

InternalCall<int32_t (*)(osk::Object*)> s_GetDataWidth("TevraEngine.Texture::GetDataWidth()");
InternalCall<int32_t (*)(osk::Object*)> s_GetDataHeight("TevraEngine.Texture::GetDataHeight()");
// After the receiver come width, height, mip count, format and flags, all int32_t, so the compiler
// cannot catch two of them being swapped.
InternalCall<InternalBool (*)(osk::Object*, int32_t, int32_t, int32_t, int32_t, int32_t, void*)> s_Create2D(
    "TevraEngine.Texture2D::Internal_CreateImpl(TevraEngine.Texture2D,System.Int32,System.Int32,System.Int32,"
    "TevraEngine.Experimental.Rendering.GraphicsFormat,TevraEngine.Experimental.Rendering.TextureCreationFlags,"
    "System.IntPtr)");
InternalCall<int32_t (*)(osk::Object*)> s_GetFormat("TevraEngine.Texture2D::get_format()");
InternalCall<osk::Array* (*)(osk::Object*)> s_GetRawTextureData("TevraEngine.Texture2D::GetRawTextureData()");

void TextureClassConstructor()
{
    Texture::s_FullMipChain = -1;
}

// The one-dimensional byte array class, needed because osk::Array* alone does not tell the runtime
// the element type GetRawTextureData returns.
osk::Class* ByteArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().byte, 1);
}

} // namespace

// The exception object is allocated first and then constructed by an explicit call, so its message
// is set before it is raised. Control does not come back to the caller.
void RaiseTextureCreateFailed(const char* message)
{
    auto* exception = static_cast<TevraException*>(osk::AllocateObject(TevraException::GetClass()));
    TevraException::Ctor(exception, osk::NewString(message));
    osk::Raise(exception);
}

// Constructors that go on to create an engine texture call this before their format check, because
// a failed check logs with the object as its context.
void Texture::Ctor(Texture* self)
{
    RunClassConstructorCheck(Texture::GetClass());
    Object::Ctor(self);
}

int32_t Texture::get_width(Texture* self)
{
    return GetDataWidth(self);
}

int32_t Texture::get_height(Texture* self)
{
    return GetDataHeight(self);
}

void Texture::set_width(Texture* /*self*/, int32_t /*value*/)
{
    osk::RaiseSystemException("NotImplementedException", "The size of a texture is fixed at creation.");
}

void Texture::set_height(Texture* /*self*/, int32_t /*value*/)
{
    osk::RaiseSystemException("NotImplementedException", "The size of a texture is fixed at creation.");
}

int32_t Texture::GetDataWidth(Texture* self)
{
    return s_GetDataWidth.Resolve()(self);
}

int32_t Texture::GetDataHeight(Texture* self)
{
    return s_GetDataHeight.Resolve()(self);
}

// Has three outcomes: a supported format passes silently, an unsupported compressed one passes
// with a warning, and any other unsupported one logs an error and returns false. The format's name
// is looked up only once the support test has failed, so the usual path builds no strings.
bool Texture::CheckTextureFormat(Texture* self, int32_t format)
{
    if (SystemInfo::SupportsTextureFormat(format))
        return true;
    const std::string name = osk::FormatEnumValue(GetTextureFormatClass(), format);
    if (GraphicsFormatUtility::IsCompressedTextureFormat(format))
    {
        Debug::LogWarningWithContext(
            osk::NewString("'" + name + "' is not supported on this platform. Decompressing texture. Use a texture "
                                        "format supported by the device to avoid the cost of decompressing."),
            self);
        return true;
    }
    Debug::LogErrorWithContext(osk::NewString("Texture creation failed. '" + name +
                                              "' is not supported on this platform. Use a texture format the "
                                              "device supports."),
                               self);
    return false;
}

// Unlike the legacy check, this has no fallback for compressed formats: an unsupported format and
// usage pair fails in every case.
bool Texture::CheckGraphicsFormat(Texture* self, int32_t format, int32_t usage)
{
    if (SystemInfo::IsFormatSupported(format, usage))
        return true;
    const std::string formatName = osk::FormatEnumValue(GetGraphicsFormatClass(), format);
    const std::string usageName = osk::FormatEnumValue(GetFormatUsageClass(), usage);
    Debug::LogErrorWithContext(osk::NewString("Texture creation failed. '" + formatName +
                                              "' is not supported for " + usageName + " usage on this platform."),
                               self);
    return false;
}

int32_t Texture::CreationFlags(int32_t format, int32_t mipCount)
{
    // Only a count of exactly 1 leaves the mip chain flag out. A count of -1 with a crunched
    // format gives 1 | 64 = 65; a count of 1 with an uncrunched format gives 0.
    int32_t flags = mipCount != 1 ? kTextureCreationMipChain : 0;
    if (GraphicsFormatUtility::IsCrunchFormat(format))
        flags |= kTextureCreationCrunch;
    return flags;
}

void Texture2D::Ctor(Texture2D* self, int32_t width, int32_t height)
{
    // s_FullMipChain is read as an argument before CtorFull reaches Texture::Ctor, so the check
    // there would come too late for this read.
    RunClassConstructorCheck(Texture::GetClass());
    CtorFull(self, width, height, kTextureFormatRGBA32, s_FullMipChain, false, nullptr);
}

void Texture2D::CtorFull(Texture2D* self, int32_t width, int32_t height, int32_t textureFormat, int32_t mipCount,
                         bool linear, void* nativeTexture)
{
    Texture::Ctor(self);
    // On refusal the object is still a constructed Texture2D, but Internal_Create never runs for
    // it.
    if (!CheckTextureFormat(self, textureFormat))
        return;
    // The second argument asks for the sRGB variant, hence the negation: linear = false requests
    // sRGB.
    const int32_t format = GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(textureFormat, !linear);
    // Takes the legacy format, not the converted one, because the crunch test works on
    // TextureFormat values.
    const int32_t flags = CreationFlags(textureFormat, mipCount);
    Internal_Create(self, width, height, mipCount, format, flags, nativeTexture);
}

void Texture2D::Internal_Create(Texture2D* self, int32_t width, int32_t height, int32_t mipCount, int32_t format,
                                int32_t flags, void* nativeTexture)
{
    // Turns the engine's false result into an exception, so a constructor that gets this far
    // either returns with a created texture or raises.
    if (!Internal_CreateImpl(self, width, height, mipCount, format, flags, nativeTexture))
        RaiseTextureCreateFailed(kTextureCreateFailedMessage);
}

bool Texture2D::Internal_CreateImpl(Texture2D* self, int32_t width, int32_t height, int32_t mipCount, int32_t format,
                                    int32_t flags, void* nativeTexture)
{
    return s_Create2D.Resolve()(self, width, height, mipCount, format, flags, nativeTexture) != 0;
}

int32_t Texture2D::get_format(Texture2D* self)
{
    return s_GetFormat.Resolve()(self);
}

osk::Array* Texture2D::GetRawTextureData(Texture2D* self)
{
    return s_GetRawTextureData.Resolve()(self);
}

OSK_DEFINE_CLASS(Texture, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Abstract();
    OSK_FIELD(s_FullMipChain, osk::kInitOnly);
    // Ties the static above to the function that fills it.
    d.ClassConstructor(&TextureClassConstructor);
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    OSK_METHOD(get_width, kReceiverFirst);
    OSK_METHOD(set_width, "value", kReceiverFirst);
    OSK_METHOD(get_height, kReceiverFirst);
    OSK_METHOD(set_height, "value", kReceiverFirst);
    OSK_METHOD(GetDataWidth, kReceiverFirst, osk::kPrivate);
    OSK_METHOD(GetDataHeight, kReceiverFirst, osk::kPrivate);
    // The C++ parameter is a bare int32_t, so the enum class is named here to give scripts the
    // typed signature.
    OSK_METHOD(CheckTextureFormat, osk::Param("format", &GetTextureFormatClass), kReceiverFirst);
    OSK_METHOD(CheckGraphicsFormat, osk::Param("format", &GetGraphicsFormatClass),
               osk::Param("usage", &GetFormatUsageClass), kReceiverFirst);
}

OSK_DEFINE_CLASS(Texture2D, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, "width", "height", kReceiverFirst);
    // Shares the name .ctor with the declaration above; the parameter lists tell the two apart.
    OSK_METHOD_NAMED(".ctor", CtorFull, "width", "height", osk::Param("textureFormat", &GetTextureFormatClass),
                     "mipCount", "linear", osk::Param("nativeTex", osk::IntPtrClass), kReceiverFirst);
    OSK_METHOD(Internal_Create, "width", "height", "mipCount", "format", "flags",
               osk::Param("nativeTex", osk::IntPtrClass), kReceiverFirst, osk::kPrivate);
    OSK_METHOD(Internal_CreateImpl, "width", "height", "mipCount", "format", "flags",
               osk::Param("nativeTex", osk::IntPtrClass), kReceiverFirst, osk::kPrivate);
    OSK_METHOD(get_format, osk::TypeIs(GetTextureFormatClass), kReceiverFirst);
    OSK_METHOD(GetRawTextureData, osk::TypeIs(ByteArrayClass), kReceiverFirst);
}
} // namespace TevraEngine
