/*
 * Declares the native side of the constructors for four texture kinds. Each Ctor function returns
 * nothing and fills in the object it receives as self, so that object exists before the call.
 * Beside them, the Internal_Create of each class takes an explicit mip count, format and flags.
 * Sizes, formats, flags and counts are all plain int32_t, so the compiler cannot catch two of them
 * being swapped, and their order differs between the constructors and Internal_Create.
 */
#pragma once
// TevraEngine.Cubemap, TevraEngine.Texture3D, TevraEngine.Texture2DArray and
// TevraEngine.CubemapArray: their creating constructors. A format the device cannot use logs
// through the texture being built and leaves it bound to no engine texture; an engine creation
// that fails raises TevraException with the class's message.
#include <cstdint>
#include "ScriptApi/CoreModule/Texture.h"

namespace TevraEngine
{
// These constants are inline so that all source files including the header share one definition of
// each.
inline constexpr const char* kTexture2DArrayCreateFailedMessage =
    "Failed to create 2D array texture because of invalid parameters.";
inline constexpr const char* kCubemapCreateFailedMessage = "Failed to create Cubemap because of invalid parameters.";
inline constexpr const char* kCubemapArrayCreateFailedMessage =
    "Failed to create cube array texture because of invalid parameters.";

// One size serves for both width and height. Three of the constructors take the same C++ types,
// self and three int32_t, so they need different names and could not be overloads of one function.
struct Cubemap : Texture
{
    OSK_CLASS(Texture);

    static void CtorDefaultFormat(Cubemap* self, int32_t size, int32_t defaultFormat, int32_t flags);
    static void CtorGraphicsFormat(Cubemap* self, int32_t size, int32_t format, int32_t flags);
    static void CtorGraphicsFormatMips(Cubemap* self, int32_t size, int32_t format, int32_t flags, int32_t mipCount);
    static void CtorLegacy(Cubemap* self, int32_t size, int32_t textureFormat, int32_t mipCount, void* nativeTexture);
    static void CtorLegacyNoNative(Cubemap* self, int32_t size, int32_t textureFormat, int32_t mipCount);
    // The mip count stands before the format here but last in CtorGraphicsFormatMips: 5 mips go
    // second, straight after the size, and not after the flags.
    static void Internal_Create(Cubemap* self, int32_t size, int32_t mipCount, int32_t format, int32_t flags,
                                void* nativeTexture);
};

struct Texture3D : Texture
{
    OSK_CLASS(Texture);

    static void CtorDefaultFormat(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t defaultFormat,
                                  int32_t flags);
    static void CtorGraphicsFormat(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t format,
                                   int32_t flags);
    static void CtorGraphicsFormatMips(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t format,
                                       int32_t flags, int32_t mipCount);
    static void CtorLegacy(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t textureFormat,
                           int32_t mipCount);
    // Takes a yes or no where CtorLegacy takes a count. An int32_t converts silently to bool, so a
    // count passed here still compiles, and 1 and 8 both become true.
    static void CtorLegacyMipChain(Texture3D* self, int32_t width, int32_t height, int32_t depth,
                                   int32_t textureFormat, bool mipChain);
    static void Internal_Create(Texture3D* self, int32_t width, int32_t height, int32_t depth, int32_t mipCount,
                                int32_t format, int32_t flags);
};

struct Texture2DArray : Texture
{
    OSK_CLASS(Texture);

    static void CtorDefaultFormat(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                  int32_t defaultFormat, int32_t flags);
    static void CtorGraphicsFormat(Texture2DArray* self, int32_t width, int32_t height, int32_t depth, int32_t format,
                                   int32_t flags);
    static void CtorGraphicsFormatMips(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                       int32_t format, int32_t flags, int32_t mipCount);
    static void CtorLegacy(Texture2DArray* self, int32_t width, int32_t height, int32_t depth, int32_t textureFormat,
                           int32_t mipCount, bool linear);
    static void CtorLegacyMipChain(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                   int32_t textureFormat, bool mipChain, bool linear);
    // Has no linear parameter, unlike the two legacy forms above, so a caller cannot choose it
    // here.
    static void CtorLegacyMipChainGamma(Texture2DArray* self, int32_t width, int32_t height, int32_t depth,
                                        int32_t textureFormat, bool mipChain);
    static void Internal_Create(Texture2DArray* self, int32_t width, int32_t height, int32_t depth, int32_t mipCount,
                                int32_t format, int32_t flags);
};

struct CubemapArray : Texture
{
    OSK_CLASS(Texture);

    static void CtorGraphicsFormatMips(CubemapArray* self, int32_t size, int32_t count, int32_t format,
                                       int32_t flags, int32_t mipCount);
    // As in the other classes, mipCount comes ahead of format and flags, while the constructor
    // above takes it last.
    static void Internal_Create(CubemapArray* self, int32_t size, int32_t count, int32_t mipCount, int32_t format,
                                int32_t flags);
};
} // namespace TevraEngine
