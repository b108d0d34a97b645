#pragma once
// The sampler state every texture stores ("GLTextureSettings"): filter, anisotropy, mip bias and
// the three wrap modes, and how it reaches the device for a texture.
//
//   settings.Apply(GetGfxDevice(), id, kTexDim2D, hasMips, colorSpace, 2, isNonPowerOfTwo);
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/TextureDimension.h"

class GfxDevice;
typedef uint32_t TextureID;

enum TextureFilterMode : int32_t
{
    kTexFilterPoint = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
    kTexWrapMirror = 2,
    kTexWrapMirrorOnce = 3,
};

struct TextureSettings
{
    int32_t m_FilterMode = kTexFilterBilinear;
    // Requested anisotropy; 0 and 1 mean none.
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapU = kTexWrapRepeat;
    int32_t m_WrapV = kTexWrapRepeat;
    int32_t m_WrapW = kTexWrapRepeat;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    // Version 2; a stored version 1 record has one "m_WrapMode" for all three axes.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Filter into 0..2, wraps into 0..3.
    void CheckConsistency();

    // Sends the sampler record of a texture to the device: wraps clamped to their range (and to
    // Clamp for a non-power-of-two 2D texture on a device with restricted support), mirror-once
    // as mirror where the device lacks it (with a warning), trilinear without mips as bilinear,
    // the anisotropy within the global limits (1 for point filtering).
    void Apply(GfxDevice& device, TextureID id, int dimension, bool hasMips, int colorSpace, int samplingMode,
               bool nonPowerOfTwo) const;
};

// The global anisotropy limits every applied texture obeys.
struct AnisoLimits
{
    int minimum;
    int maximum;
};
AnisoLimits GetAnisoLimits();
// Stores the limits; a minimum below 1 or a maximum above 16 is reported, and stored anyway.
void SetAnisoLimits(int minimum, int maximum);

// Point filtering for a format whose sampled form (after the device's fallbacks for sampling)
// cannot be filtered linearly; the render-texture form follows the fallbacks for rendering.
void ClampFilterModeToFormat(TextureSettings& settings, TextureFormat format);
void ClampFilterModeToRenderFormat(TextureSettings& settings, GraphicsFormat format);
