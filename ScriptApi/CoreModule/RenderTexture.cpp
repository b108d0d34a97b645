/*
 * Creates render textures for scripts and passes their size, format and descriptor to the native
 * engine. Constructors that take arguments share one order: Texture::Ctor, a check of the format
 * or descriptor, Internal_Create, then the settings. Legacy formats first go through
 * ChooseCompatibleFormat, which may substitute another format, and then join the graphics-format
 * constructors. Descriptors carry the same settings in one value and pass ValidateDescriptor
 * before they reach the engine. The texture's state is read and written through native calls, not
 * held in C++ fields here.
 */
#include "ScriptApi/CoreModule/RenderTexture.h"
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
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

namespace TevraEngine
{
using Experimental::Rendering::GetGraphicsFormatClass;
using Experimental::Rendering::GraphicsFormatUtility;

namespace
{
// The usage passed to each format check in this file, so that validation, the constructors' checks
// and the fallback choice all judge a format by the same use.
constexpr int32_t kRenderUsage = 4;
constexpr int32_t kLegacyDefaultFormat = 7;
constexpr int32_t kDimension2D = 2;
constexpr int32_t kShadowSamplingNone = 2;

// Each text is the name under which the native function is looked up, so it must match the
// engine's registration exactly, parameter types included. The C++ signature beside it is not
// checked against the text; change both together.
InternalCall<void (*)(osk::Object*)>
    s_Create("TevraEngine.RenderTexture::Internal_Create(TevraEngine.RenderTexture)");
// The _Injected forms take the descriptor by address, which is why the C++ side passes a pointer.
InternalCall<void (*)(osk::Object*, const void*)> s_SetDescriptor(
    "TevraEngine.RenderTexture::SetRenderTextureDescriptor_Injected(TevraEngine.RenderTextureDescriptor&)");
InternalCall<void (*)(osk::Object*, void*)>
    s_GetDescriptor("TevraEngine.RenderTexture::GetDescriptor_Injected(TevraEngine.RenderTextureDescriptor&)");
InternalCall<int32_t (*)(osk::Object*)> s_GetWidth("TevraEngine.RenderTexture::get_width()");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetWidth("TevraEngine.RenderTexture::set_width(System.Int32)");
InternalCall<int32_t (*)(osk::Object*)> s_GetHeight("TevraEngine.RenderTexture::get_height()");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetHeight("TevraEngine.RenderTexture::set_height(System.Int32)");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetDepth("TevraEngine.RenderTexture::set_depth(System.Int32)");
InternalCall<void (*)(osk::Object*, int32_t)> s_SetGraphicsFormat(
    "TevraEngine.RenderTexture::set_graphicsFormat(TevraEngine.Experimental.Rendering.GraphicsFormat)");
InternalCall<void (*)(osk::Object*, InternalBool)>
    s_SetSRGBReadWrite("TevraEngine.RenderTexture::SetSRGBReadWrite(System.Boolean)");

// Gives the enum's name for a format code, for use in messages.
std::string FormatName(int32_t format)
{
    return osk::FormatEnumValue(GetGraphicsFormatClass(), format);
}

// Builds a descriptor within an expression, since Ctor fills an existing object and returns
// nothing.
RenderTextureDescriptor MakeDescriptor(int32_t width, int32_t height, int32_t format, int32_t depthBits,
                                       int32_t mipCount)
{
    RenderTextureDescriptor desc{};
    desc.Ctor(width, height, format, depthBits, mipCount);
    return desc;
}
} // namespace

// Clears the whole value first, so a reused descriptor keeps nothing from before, then fills in a
// plain 2D texture with one sample and one slice.
void RenderTextureDescriptor::Ctor(int32_t w, int32_t h, int32_t format, int32_t depthBufferBits, int32_t mips)
{
    *this = RenderTextureDescriptor{};
    width = w;
    height = h;
    // Must not stay at the cleared 0: ValidateDescriptor refuses a sample count or volume depth of
    // zero.
    sampleCount = 1;
    volumeDepth = 1;
    mipCount = mips;
    graphicsFormat = format;
    // Depth is kept as a table index and not as bits, so the requested number is rounded to a
    // step: 24 gives index 2.
    depthIndex = DepthIndexFromBits(depthBufferBits);
    dimension = kDimension2D;
    shadowSamplingMode = kShadowSamplingNone;
    usageCode = 0;
    // The sRGB flag follows from the format, so the two agree at construction. Assigning
    // graphicsFormat later does not update the flag.
    flags = kDefaultFlags | (GraphicsFormatUtility::IsSRGBFormat(format) ? kSRGBFlag : 0);
    memoryMode = 0;
}

// Maps bits to an index from 0 to 2: 0 or less gives 0, 1 to 16 give 1, and anything larger gives
// 2. So 10 is treated like 16, and 32 like 24.
int32_t RenderTextureDescriptor::DepthIndexFromBits(int32_t bits)
{
    if (bits <= 0)
        return 0;
    return bits <= 16 ? 1 : 2;
}

int32_t RenderTextureDescriptor::get_depthBufferBits() const
{
    // depthIndex is a field scripts can write, so it is checked before indexing the table; 3 or -1
    // raises the script exception instead of reading outside it.
    if (depthIndex < 0 || depthIndex >= 3)
        osk::RaiseIndexOutOfRangeException();
    return kDepthBitsByIndex[depthIndex];
}

// Creates no native texture: Internal_Create is left to the constructors that take arguments.
void RenderTexture::Ctor(RenderTexture* self)
{
    Texture::Ctor(self);
}

void RenderTexture::CtorWithDescriptor(RenderTexture* self, RenderTextureDescriptor desc)
{
    Texture::Ctor(self);
    // Validation comes before Internal_Create, so a refused descriptor raises before any native
    // texture is made.
    ValidateDescriptor(desc);
    Internal_Create(self);
    SetRenderTextureDescriptor(self, desc);
}

void RenderTexture::CtorWithTexture(RenderTexture* self, RenderTexture* textureToCopy)
{
    Texture::Ctor(self);
    // Tested with the engine object's own conversion to bool, not a pointer comparison, before the
    // source's descriptor is read.
    if (!Object::op_Implicit(textureToCopy))
        osk::RaiseArgumentNullException("textureToCopy");
    // The source's descriptor is validated like one given by a script. It is read again after
    // creation to be applied.
    ValidateDescriptor(GetDescriptor(textureToCopy));
    Internal_Create(self);
    SetRenderTextureDescriptor(self, GetDescriptor(textureToCopy));
}

// SystemInfo turns the default-format code into a graphics format. ChooseCompatibleFormat is not
// involved, so no substitute is looked for here.
void RenderTexture::CtorWithDefaultFormat(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                          int32_t defaultFormat)
{
    CtorWithGraphicsFormat(self, width, height, depth, SystemInfo::GetGraphicsFormat(defaultFormat));
}

void RenderTexture::CtorWithGraphicsFormat(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                           int32_t format)
{
    Texture::Ctor(self);
    // When the check fails, the constructor returns without calling Internal_Create, so the script
    // object exists but no native texture was created for it.
    if (!CheckGraphicsFormat(self, format, kRenderUsage))
        return;
    // The setters act on the native texture, so creation must come before them.
    Internal_Create(self);
    set_width(self, width);
    set_height(self, height);
    set_depth(self, depth);
    set_graphicsFormat(self, format);
    // Derived from the format, so callers do not state sRGB handling separately.
    SetSRGBReadWrite(self, GraphicsFormatUtility::IsSRGBFormat(format));
}

// Like CtorWithGraphicsFormat, but the mip count needs a descriptor, since there is no separate
// setter for it here.
void RenderTexture::CtorWithGraphicsFormatAndMips(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                                  int32_t format, int32_t mipCount)
{
    Texture::Ctor(self);
    if (!CheckGraphicsFormat(self, format, kRenderUsage))
        return;
    Internal_Create(self);
    set_width(self, width);
    set_height(self, height);
    set_depth(self, depth);
    set_graphicsFormat(self, format);
    // The descriptor comes last, so that the engine sees it over the values set one by one.
    set_descriptor(self, MakeDescriptor(width, height, format, depth, mipCount));
    // Repeated after the descriptor, so the setting that matches the format is the last one
    // applied.
    SetSRGBReadWrite(self, GraphicsFormatUtility::IsSRGBFormat(format));
}

// The read-write code serves only to choose the graphics format; from there on, sRGB handling is
// read back from that format.
void RenderTexture::CtorWithLegacyFormatAndReadWrite(RenderTexture* self, int32_t width, int32_t height,
                                                     int32_t depth, int32_t format, int32_t readWrite)
{
    CtorWithGraphicsFormat(self, width, height, depth, ChooseCompatibleFormat(format, readWrite));
}

void RenderTexture::CtorWithLegacyFormat(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                         int32_t format)
{
    CtorWithLegacyFormatAndReadWrite(self, width, height, depth, format, 0);
}

// The shortest form: the legacy default format and read-write code 0 go through the same fallback
// as an explicit format.
void RenderTexture::CtorWithDepth(RenderTexture* self, int32_t width, int32_t height, int32_t depth)
{
    CtorWithLegacyFormatAndReadWrite(self, width, height, depth, kLegacyDefaultFormat, 0);
}

// Read-write is fixed at 0. The format is resolved before the constructor runs, so a fallback
// warning appears even if that constructor then stops early.
void RenderTexture::CtorWithLegacyFormatAndMips(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                                                int32_t format, int32_t mipCount)
{
    CtorWithGraphicsFormatAndMips(self, width, height, depth, ChooseCompatibleFormat(format, 0), mipCount);
}

int32_t RenderTexture::get_width(RenderTexture* self)
{
    return s_GetWidth.Resolve()(self);
}

void RenderTexture::set_width(RenderTexture* self, int32_t value)
{
    s_SetWidth.Resolve()(self, value);
}

int32_t RenderTexture::get_height(RenderTexture* self)
{
    return s_GetHeight.Resolve()(self);
}

void RenderTexture::set_height(RenderTexture* self, int32_t value)
{
    s_SetHeight.Resolve()(self, value);
}

void RenderTexture::set_depth(RenderTexture* self, int32_t bits)
{
    s_SetDepth.Resolve()(self, bits);
}

void RenderTexture::set_graphicsFormat(RenderTexture* self, int32_t format)
{
    s_SetGraphicsFormat.Resolve()(self, format);
}

void RenderTexture::SetSRGBReadWrite(RenderTexture* self, bool srgb)
{
    s_SetSRGBReadWrite.Resolve()(self, srgb ? 1 : 0);
}

RenderTextureDescriptor RenderTexture::get_descriptor(RenderTexture* self)
{
    return GetDescriptor(self);
}

// Scripts come in here, so the descriptor is validated; SetRenderTextureDescriptor itself does no
// checking and relies on its callers having done it.
void RenderTexture::set_descriptor(RenderTexture* self, RenderTextureDescriptor desc)
{
    ValidateDescriptor(desc);
    SetRenderTextureDescriptor(self, desc);
}

void RenderTexture::Internal_Create(RenderTexture* self)
{
    s_Create.Resolve()(self);
}

void RenderTexture::SetRenderTextureDescriptor(RenderTexture* self, RenderTextureDescriptor desc)
{
    // The address is that of this method's own copy, valid only until the call returns.
    s_SetDescriptor.Resolve()(self, &desc);
}

RenderTextureDescriptor RenderTexture::GetDescriptor(RenderTexture* self)
{
    // Starts zeroed and is filled by the engine through the address, then returned by value;
    // changing the result does not change the texture until it is set again.
    RenderTextureDescriptor desc{};
    s_GetDescriptor.Resolve()(self, &desc);
    return desc;
}

// Raises an argument exception for the first rule that fails and returns normally when all hold.
// The order decides what is reported: with width and height both 0, the script hears about width.
void RenderTexture::ValidateDescriptor(RenderTextureDescriptor desc)
{
    // The format must be usable for rendering on the running platform, so the same descriptor can
    // pass on one device and fail on another.
    if (!SystemInfo::IsFormatSupported(desc.graphicsFormat, kRenderUsage))
    {
        const std::string message = "RenderTextureDesc graphicsFormat must be a supported GraphicsFormat. " +
                                    FormatName(desc.graphicsFormat) + " is not supported.";
        osk::RaiseArgumentException(message.c_str(), "desc.graphicsFormat");
    }
    if (desc.width <= 0)
        osk::RaiseArgumentException("RenderTextureDesc width must be greater than zero.", "desc.width");
    if (desc.height <= 0)
        osk::RaiseArgumentException("RenderTextureDesc height must be greater than zero.", "desc.height");
    if (desc.volumeDepth <= 0)
        osk::RaiseArgumentException("RenderTextureDesc volumeDepth must be greater than zero.", "desc.volumeDepth");
    // Zero is refused as well: a texture without multisampling has a count of 1.
    if (desc.sampleCount != 1 && desc.sampleCount != 2 && desc.sampleCount != 4 && desc.sampleCount != 8)
        osk::RaiseArgumentException("RenderTextureDesc msaaSamples must be 1, 2, 4, or 8.", "desc.msaaSamples");
    // An index outside the table raises an index exception here, before the bits are compared.
    const int32_t bits = desc.get_depthBufferBits();
    if (bits != 0 && bits != 16 && bits != 24)
        osk::RaiseArgumentException("RenderTextureDesc depthBufferBits must be 0, 16, or 24.", "desc.depthBufferBits");
}

// Translates a legacy format and read-write code to a graphics format, then asks for one the
// platform can render to. If the two differ, the substitute is returned with a warning instead of
// an exception, so a script keeps running with another format.
int32_t RenderTexture::ChooseCompatibleFormat(int32_t format, int32_t readWrite)
{
    const int32_t requested = GraphicsFormatUtility::GetGraphicsFormat(format, readWrite);
    const int32_t compatible = SystemInfo::GetCompatibleFormat(requested, kRenderUsage);
    // The usual case: the platform accepts the requested format, and nothing is logged.
    if (requested == compatible)
        return requested;
    Debug::LogWarning(osk::NewString("'" + FormatName(requested) + "' is not supported. RenderTexture::GetTemporary " +
                                     "fallbacks to " + FormatName(compatible) + " format on this platform. Use " +
                                     "'SystemInfo.IsFormatSupported' C# API to check format support."));
    return compatible;
}

OSK_DEFINE_CLASS(RenderTextureDescriptor, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    // These fields are public to scripts, so a descriptor can be changed after Ctor; this is why
    // validation happens on use.
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_FIELD(sampleCount);
    OSK_FIELD(volumeDepth);
    OSK_FIELD(mipCount);
    OSK_FIELD(graphicsFormat);
    OSK_FIELD(depthIndex);
    OSK_FIELD(dimension);
    OSK_FIELD(shadowSamplingMode);
    OSK_FIELD(usageCode);
    OSK_FIELD(flags);
    OSK_FIELD(memoryMode);
    // In C++ the format is a plain int32_t, so the enum class is named to give the script
    // parameter its proper type.
    OSK_METHOD_NAMED(".ctor", Ctor, "width", "height", osk::Param("colorFormat", &GetGraphicsFormatClass),
                     "depthBufferBits", "mipCount");
    OSK_METHOD(get_depthBufferBits);
}

OSK_DEFINE_CLASS(RenderTexture, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    // The C++ constructors have different names, but scripts see overloads of one .ctor, told
    // apart by their parameters. kReceiverFirst marks the leading self as the object being built,
    // so it has no name in the list.
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithDescriptor, "desc", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithTexture, "textureToCopy", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithGraphicsFormat, "width", "height", "depth",
                     osk::Param("format", &GetGraphicsFormatClass), kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithGraphicsFormatAndMips, "width", "height", "depth",
                     osk::Param("format", &GetGraphicsFormatClass), "mipCount", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithDefaultFormat, "width", "height", "depth", "defaultFormat", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithLegacyFormatAndReadWrite, "width", "height", "depth", "format", "readWrite",
                     kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithLegacyFormat, "width", "height", "depth", "format", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithDepth, "width", "height", "depth", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithLegacyFormatAndMips, "width", "height", "depth", "format", "mipCount",
                     kReceiverFirst);
    OSK_METHOD(get_width, kReceiverFirst);
    OSK_METHOD(set_width, "value", kReceiverFirst);
    OSK_METHOD(get_height, kReceiverFirst);
    OSK_METHOD(set_height, "value", kReceiverFirst);
    OSK_METHOD(set_depth, "value", kReceiverFirst);
    OSK_METHOD(set_graphicsFormat, osk::Param("value", &GetGraphicsFormatClass), kReceiverFirst);
    OSK_METHOD(SetSRGBReadWrite, "srgb", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(get_descriptor, kReceiverFirst);
    OSK_METHOD(set_descriptor, "value", kReceiverFirst);
    // Registered without kReceiverFirst, so the texture is an ordinary parameter, rt, of a static
    // script method.
    OSK_METHOD(Internal_Create, "rt", osk::kPrivate);
    OSK_METHOD(SetRenderTextureDescriptor, "desc", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(GetDescriptor, kReceiverFirst, osk::kPrivate);
    // Static as well: neither this nor ChooseCompatibleFormat takes a texture, so both can run
    // before a native one exists.
    OSK_METHOD(ValidateDescriptor, "desc", osk::kPrivate);
    OSK_METHOD(ChooseCompatibleFormat, "format", "readWrite", osk::kPrivate);
}
} // namespace TevraEngine
