#pragma once
// TevraEngine.Texture, the base of the texture classes, and TevraEngine.Texture2D. The base adds
// no field; its format checks log through the texture being built and refuse, so a constructor
// whose format the device cannot use returns an object bound to no engine texture. A 2D texture
// whose engine creation fails raises TevraException from its constructor.
#include <cstdint>
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
// Creation flags the script side passes to the create calls.
inline constexpr int32_t kTextureCreationMipChain = 1;
inline constexpr int32_t kTextureCreationCrunch = 64;
// The create failure's message of the 2D and volume textures.
inline constexpr const char* kTextureCreateFailedMessage = "Failed to create texture because of invalid parameters.";

// Raises TevraException with the message: an engine texture creation failed.
[[noreturn]] void RaiseTextureCreateFailed(const char* message);

struct Texture : Object
{
    OSK_CLASS(Object);

    // The mip count that asks for every level; set by the class constructor.
    static int32_t s_FullMipChain;

    static void Ctor(Texture* self);
    static int32_t get_width(Texture* self);
    static int32_t get_height(Texture* self);
    // The size of a texture is fixed at creation: both raise NotImplementedException.
    static void set_width(Texture* self, int32_t value);
    static void set_height(Texture* self, int32_t value);
    static int32_t GetDataWidth(Texture* self);
    static int32_t GetDataHeight(Texture* self);
    // True when the device samples the legacy format; a compressed one it cannot sample passes
    // with a warning (the engine decodes it), anything else logs an error and fails.
    static bool CheckTextureFormat(Texture* self, int32_t format);
    // True when the device supports the GraphicsFormat for the usage; else logs an error.
    static bool CheckGraphicsFormat(Texture* self, int32_t format, int32_t usage);
    // The creation flags of a legacy format and mip count: a mip chain unless one level is asked.
    static int32_t CreationFlags(int32_t format, int32_t mipCount);
};

struct Texture2D : Texture
{
    OSK_CLASS(Texture);

    // width x height RGBA32 with a full mip chain, sRGB.
    static void Ctor(Texture2D* self, int32_t width, int32_t height);
    static void CtorFull(Texture2D* self, int32_t width, int32_t height, int32_t textureFormat, int32_t mipCount,
                         bool linear, void* nativeTexture);
    static void Internal_Create(Texture2D* self, int32_t width, int32_t height, int32_t mipCount, int32_t format,
                                int32_t flags, void* nativeTexture);
    static bool Internal_CreateImpl(Texture2D* self, int32_t width, int32_t height, int32_t mipCount, int32_t format,
                                    int32_t flags, void* nativeTexture);
    // The legacy TextureFormat of the texture.
    static int32_t get_format(Texture2D* self);
    // A new byte array with the pixel data as stored.
    static osk::Array* GetRawTextureData(Texture2D* self);
};
} // namespace TevraEngine
