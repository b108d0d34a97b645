/*
 * Constructs cubemaps, volume textures, 2D texture arrays and cubemap arrays. Constructors taking
 * a default format resolve it to a GraphicsFormat and forward, and those without a mip count fill
 * in the full chain; legacy ones check a TextureFormat and convert it. Each route runs the base
 * constructor, then the format check, then Internal_Create, which calls the engine and raises if
 * it reports failure. A refused format raises nothing: the constructor returns early and no engine
 * texture is created.
 */
#include "ScriptApi/CoreModule/TextureKinds.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GraphicsFormat.h"
#include "ScriptApi/CoreModule/GraphicsFormatUtility.h"
#include "ScriptApi/CoreModule/SystemInfo.h"
#include "ScriptApi/CoreModule/TextureFormat.h"

namespace TevraEngine
{
using Experimental::Rendering::GetGraphicsFormatClass;
using Experimental::Rendering::GraphicsFormatUtility;

namespace
{
// The usage each GraphicsFormat constructor here checks against; the caller's creation flags play
// no part in that check.
constexpr int32_t kUsageSample = 0;

// Takes one size for both sides of a face, and is the only create call in this group that accepts
// a native texture pointer.
InternalCall<InternalBool (*)(osk::Object*, int32_t, int32_t, int32_t, int32_t, void*)> s_CreateCube(
    "TevraEngine.Cubemap::Internal_CreateImpl(TevraEngine.Cubemap,System.Int32,System.Int32,"
    "TevraEngine.Experimental.Rendering.GraphicsFormat,TevraEngine.Experimental.Rendering.TextureCreationFlags,"
    "System.IntPtr)");
// Depth comes before the mip count. This pointer type is identical to the array call's below, so
// only the signature text separates the two.
InternalCall<InternalBool (*)(osk::Object*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> s_Create3D(
    "TevraEngine.Texture3D::Internal_CreateImpl(TevraEngine.Texture3D,System.Int32,System.Int32,System.Int32,"
    "System.Int32,TevraEngine.Experimental.Rendering.GraphicsFormat,"
    "TevraEngine.Experimental.Rendering.TextureCreationFlags)");
InternalCall<InternalBool (*)(osk::Object*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> s_CreateArray(
    "TevraEngine.Texture2DArray::Internal_CreateImpl(TevraEngine.Texture2DArray,System.Int32,System.Int32,"
    "System.Int32,System.Int32,TevraEngine.Experimental.Rendering.GraphicsFormat,"
    "TevraEngine.Experimental.Rendering.TextureCreationFlags)");
// The number of cubes follows the face size and precedes the mip count.
InternalCall<InternalBool (*)(osk::Object*, int32_t, int32_t, int32_t, int32_t, int32_t)> s_CreateCubeArray(
    "TevraEngine.CubemapArray::Internal_CreateImpl(TevraEngine.CubemapArray,System.Int32,System.Int32,System.Int32,"
    "TevraEngine.Experimental.Rendering.GraphicsFormat,TevraEngine.Experimental.Rendering.TextureCreationFlags)");

// Gives -1, the value s_FullMipChain holds once set, without reading the static, so callers need
// no class constructor check. CreationFlags then turns -1 into the mip chain flag and 1 into no
// mip flag.
int32_t MipCountOf(bool mipChain)
{
    return mipChain ? -1 : 1;
}
} // namespace

// --- Cubemap ---

void Cubemap::CtorDefaultFormat(Cubemap* self, int32_t size, int32_t defaultFormat, int32_t flags)
{
    // The resolved format still passes through the support check further down, like one the caller
    // named directly.
    CtorGraphicsFormat(self, size, SystemInfo::GetGraphicsFormat(defaultFormat), flags);
}

void Cubemap::CtorGraphicsFormat(Cubemap* self, int32_t size, int32_t format, int32_t flags)
{
    // s_FullMipChain is read on the next line, before Texture::Ctor has run, so the class
    // constructor must have finished by now or the count could be 0.
    RunClassConstructorCheck(Texture::GetClass());
    CtorGraphicsFormatMips(self, size, format, flags, s_FullMipChain);
}

void Cubemap::CtorGraphicsFormatMips(Cubemap* self, int32_t size, int32_t format, int32_t flags, int32_t mipCount)
{
    // Runs before the check so that a logged error has a constructed object as its context.
    Texture::Ctor(self);
    if (!CheckGraphicsFormat(self, format, kUsageSample))
        return;
    // The flags go through exactly as given; the mip count does not add the mip chain flag, as it
    // does on the legacy route. The null means no existing native texture is supplied.
    Internal_Create(self, size, mipCount, format, flags, nullptr);
}

void Cubemap::CtorLegacy(Cubemap* self, int32_t size, int32_t textureFormat, int32_t mipCount, void* nativeTexture)
{
    Texture::Ctor(self);
    if (!CheckTextureFormat(self, textureFormat))
        return;
    // A cube made from a legacy format is never sRGB; the crunch test is not consulted.
    const int32_t format = GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(textureFormat, false);
    // A count of 1 gives flags 0; any other count, such as -1 or 5, gives 1.
    Internal_Create(self, size, mipCount, format, mipCount != 1 ? kTextureCreationMipChain : 0, nativeTexture);
}

// The same construction as CtorLegacy with no native texture to wrap.
void Cubemap::CtorLegacyNoNative(Cubemap* self, int32_t size, int32_t textureFormat, int32_t mipCount)
{
    CtorLegacy(self, size, textureFormat, mipCount, nullptr);
}

// The mip count moves ahead of format and flags here, while the constructors take it last. All are
// int32_t, so a call in the wrong order would still compile.
void Cubemap::Internal_Create(Cubemap* self, int32_t size, int32_t mipCount, int32_t format, int32_t flags,
                              void* nativeTexture)
{
    // The engine's result is an InternalBool, so failure is tested as 0.
    if (s_CreateCube.Resolve()(self, size, mipCount, format, flags, nativeTexture) == 0)
        RaiseTextureCreateFailed(kCubemapCreateFailedMessage);
}

// --- Texture3D ---

void Texture3D::CtorDefaultFormat(Texture3D* self, int32_t width, int32_t height, int32_t depth,
                                  int32_t defaultFormat, int32_t flags)
{
    // Only the format is translated; the three dimensions and the flags are forwarded untouched,
    // and the mip count is added by the next constructor.
    CtorGraphicsFormat(self, width, height, depth, SystemInfo::GetGraphicsFormat(defaultFormat), flags);
}

void Texture3D::CtorGraphicsFormat(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t format,
                                   int32_t flags)
{
    // Needed ahead of the static read below, which happens before the base constructor's own
    // check.
    RunClassConstructorCheck(Texture::GetClass());
    CtorGraphicsFormatMips(self, width, height, depth, format, flags, s_FullMipChain);
}

void Texture3D::CtorGraphicsFormatMips(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t format,
                                       int32_t flags, int32_t mipCount)
{
    Texture::Ctor(self);
    // A refusal leaves the volume object constructed but without an engine texture; the error has
    // already been logged by the check.
    if (!CheckGraphicsFormat(self, format, kUsageSample))
        return;
    Internal_Create(self, width, height, depth, mipCount, format, flags);
}

void Texture3D::CtorLegacy(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t textureFormat,
                           int32_t mipCount)
{
    Texture::Ctor(self);
    if (!CheckTextureFormat(self, textureFormat))
        return;
    // A volume made from a legacy format is never sRGB.
    const int32_t format = GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(textureFormat, false);
    // Flags come from the legacy format, so a crunched one adds 64, which the cubemap's legacy
    // route leaves out. A crunched format with a count of 1 gives 64, and with -1 gives 65.
    Internal_Create(self, width, height, depth, mipCount, format, CreationFlags(textureFormat, mipCount));
}

void Texture3D::CtorLegacyMipChain(Texture3D* self, int32_t width, int32_t height, int32_t depth,
                                   int32_t textureFormat, bool mipChain)
{
    // mipChain = true becomes a count of -1 and so the mip chain flag; false becomes a single
    // level without it.
    CtorLegacy(self, width, height, depth, textureFormat, MipCountOf(mipChain));
}

void Texture3D::Internal_Create(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t mipCount,
                                int32_t format, int32_t flags)
{
    // Shares its failure message with 2D textures, whereas the cubemap and array types each have
    // their own.
    if (s_Create3D.Resolve()(self, width, height, depth, mipCount, format, flags) == 0)
        RaiseTextureCreateFailed(kTextureCreateFailedMessage);
}

// --- Texture2DArray ---

void Texture2DArray::CtorDefaultFormat(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                       int32_t defaultFormat, int32_t flags)
{
    // Here depth is passed along the same path as a volume's, up to the array's own create call.
    CtorGraphicsFormat(self, width, height, depth, SystemInfo::GetGraphicsFormat(defaultFormat), flags);
}

void Texture2DArray::CtorGraphicsFormat(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                        int32_t format, int32_t flags)
{
    // Makes sure the full chain count is -1 before it is passed as an argument.
    RunClassConstructorCheck(Texture::GetClass());
    CtorGraphicsFormatMips(self, width, height, depth, format, flags, s_FullMipChain);
}

void Texture2DArray::CtorGraphicsFormatMips(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                            int32_t format, int32_t flags, int32_t mipCount)
{
    Texture::Ctor(self);
    if (!CheckGraphicsFormat(self, format, kUsageSample))
        return;
    // Reorders the arguments: the mip count arrives last but is passed right after depth.
    Internal_Create(self, width, height, depth, mipCount, format, flags);
}

void Texture2DArray::CtorLegacy(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                int32_t textureFormat, int32_t mipCount, bool linear)
{
    Texture::Ctor(self);
    // An unsupported compressed format gets past this with a warning; other unsupported formats
    // stop here.
    if (!CheckTextureFormat(self, textureFormat))
        return;
    // The one legacy route in this group that can ask for sRGB: linear = false requests it, linear
    // = true does not.
    const int32_t format = GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat(textureFormat, !linear);
    Internal_Create(self, width, height, depth, mipCount, format, CreationFlags(textureFormat, mipCount));
}

void Texture2DArray::CtorLegacyMipChain(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                        int32_t textureFormat, bool mipChain, bool linear)
{
    // Both booleans are independent: mipChain settles the level count, and linear only the choice
    // of colour space.
    CtorLegacy(self, width, height, depth, textureFormat, MipCountOf(mipChain), linear);
}

void Texture2DArray::CtorLegacyMipChainGamma(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                             int32_t textureFormat, bool mipChain)
{
    // The fixed false is the linear argument, so this overload requests the sRGB variant.
    CtorLegacy(self, width, height, depth, textureFormat, MipCountOf(mipChain), false);
}

void Texture2DArray::Internal_Create(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                     int32_t mipCount, int32_t format, int32_t flags)
{
    // Raised after the base constructor has run, so the script's constructor call ends in the
    // exception and not in a usable array.
    if (s_CreateArray.Resolve()(self, width, height, depth, mipCount, format, flags) == 0)
        RaiseTextureCreateFailed(kTexture2DArrayCreateFailedMessage);
}

// --- CubemapArray ---

void CubemapArray::CtorGraphicsFormatMips(CubemapArray* self, int32_t size, int32_t count, int32_t format,
                                          int32_t flags, int32_t mipCount)
{
    // The only constructor of this type here, so the caller always supplies the mip count and no
    // static is read. The order is the same as for the other kinds: base constructor, sample
    // check, creation.
    Texture::Ctor(self);
    if (!CheckGraphicsFormat(self, format, kUsageSample))
        return;
    Internal_Create(self, size, count, mipCount, format, flags);
}

void CubemapArray::Internal_Create(CubemapArray* self, int32_t size, int32_t count, int32_t mipCount, int32_t format,
                                   int32_t flags)
{
    // Zero from the engine becomes an exception with the cubemap array's own message.
    if (s_CreateCubeArray.Resolve()(self, size, count, mipCount, format, flags) == 0)
        RaiseTextureCreateFailed(kCubemapArrayCreateFailedMessage);
}

OSK_DEFINE_CLASS(Cubemap, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    // This overload, the GraphicsFormat one below and CtorLegacyNoNative all take three int32_t
    // values in C++. The enum classes given for the format parameters are what set their script
    // signatures apart, so dropping one would make overloads look alike.
    OSK_METHOD_NAMED(".ctor", CtorDefaultFormat, "width", "format", "flags", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorGraphicsFormat, "width", osk::Param("format", &GetGraphicsFormatClass), "flags",
                     kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorGraphicsFormatMips, "width", osk::Param("format", &GetGraphicsFormatClass),
                     "flags", "mipCount", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorLegacy, "width", osk::Param("textureFormat", &GetTextureFormatClass), "mipCount",
                     osk::Param("nativeTexturePtr", osk::IntPtrClass), kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorLegacyNoNative, "width", osk::Param("textureFormat", &GetTextureFormatClass),
                     "mipCount", kReceiverFirst);
    // The declared names follow the C++ parameters by position; the size is exposed as width.
    OSK_METHOD(Internal_Create, "width", "mipCount", "format", "flags", osk::Param("nativeTex", osk::IntPtrClass),
               kReceiverFirst, osk::kPrivate);
}

OSK_DEFINE_CLASS(Texture3D, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    // Shares its five-integer shape with the GraphicsFormat overload and with CtorLegacy below;
    // the declared format class distinguishes them.
    OSK_METHOD_NAMED(".ctor", CtorDefaultFormat, "width", "height", "depth", "format", "flags", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorGraphicsFormat, "width", "height", "depth",
                     osk::Param("format", &GetGraphicsFormatClass), "flags", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorGraphicsFormatMips, "width", "height", "depth",
                     osk::Param("format", &GetGraphicsFormatClass), "flags", "mipCount", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorLegacy, "width", "height", "depth",
                     osk::Param("textureFormat", &GetTextureFormatClass), "mipCount", kReceiverFirst);
    // Differs from CtorLegacy in the type of its last parameter: a bool here, an int32_t count
    // there.
    OSK_METHOD_NAMED(".ctor", CtorLegacyMipChain, "width", "height", "depth",
                     osk::Param("textureFormat", &GetTextureFormatClass), "mipChain", kReceiverFirst);
    OSK_METHOD(Internal_Create, "width", "height", "depth", "mipCount", "format", "flags", kReceiverFirst,
               osk::kPrivate);
}

OSK_DEFINE_CLASS(Texture2DArray, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", CtorDefaultFormat, "width", "height", "depth", "format", "flags", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorGraphicsFormat, "width", "height", "depth",
                     osk::Param("format", &GetGraphicsFormatClass), "flags", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorGraphicsFormatMips, "width", "height", "depth",
                     osk::Param("format", &GetGraphicsFormatClass), "flags", "mipCount", kReceiverFirst);
    // An integer count followed by a bool, while the next overload has two bools; the parameter
    // types keep them separate.
    OSK_METHOD_NAMED(".ctor", CtorLegacy, "width", "height", "depth",
                     osk::Param("textureFormat", &GetTextureFormatClass), "mipCount", "linear", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorLegacyMipChain, "width", "height", "depth",
                     osk::Param("textureFormat", &GetTextureFormatClass), "mipChain", "linear", kReceiverFirst);
    // The shortest legacy overload, without a linear parameter for scripts to set.
    OSK_METHOD_NAMED(".ctor", CtorLegacyMipChainGamma, "width", "height", "depth",
                     osk::Param("textureFormat", &GetTextureFormatClass), "mipChain", kReceiverFirst);
    OSK_METHOD(Internal_Create, "width", "height", "depth", "mipCount", "format", "flags", kReceiverFirst,
               osk::kPrivate);
}

OSK_DEFINE_CLASS(CubemapArray, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    // Names are matched by position, so faceSize and cubemapCount label size and count and must
    // keep that order.
    OSK_METHOD_NAMED(".ctor", CtorGraphicsFormatMips, "faceSize", "cubemapCount",
                     osk::Param("format", &GetGraphicsFormatClass), "flags", "mipCount", kReceiverFirst);
    OSK_METHOD(Internal_Create, "faceSize", "cubemapCount", "mipCount", "format", "flags", kReceiverFirst,
               osk::kPrivate);
}
} // namespace TevraEngine
