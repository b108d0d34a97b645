/*
 * Builds the small built-in textures and keeps them in the static table s_Textures, which the
 * getters read. GenerateBuiltinTextures fills plain colours and computed patterns through
 * BuildTexture, makes one grey default per supported dimension, wraps the default IDs in shader
 * texture records and finally registers the set with the shaders. ClearBuiltinTextures empties the
 * table, so the texture getters return null before generation and after a clear. The noise state
 * lives outside the table and carries over from one generation to the next unless
 * SetBuiltinTextureNoiseSeed is called.
 */
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Camera/Lights/LightFalloff.h"
#include "Runtime/Graphics/Textures/BuildGeneratedTexture.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/GeneratedTexturesRegistration.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Graphics/Textures/VolumeTexturePattern.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// Only a pointer to this type is used here, so the incomplete declaration is enough.
struct ClassCodeRegistration;
// The render settings' class callbacks generate and clear these textures (Runtime/Camera); the
// reference keeps their registration in every program that holds the textures.
extern const ClassCodeRegistration* const kRenderSettingsClassCode;

namespace
{
// Nothing reads this variable, so without the attribute the compiler could drop it together with
// the reference the linker needs to see.
[[gnu::used]] const ClassCodeRegistration* const* const s_RenderSettingsLink = &kRenderSettingsClassCode;
constexpr uint32_t kMadeHideFlags = 61;
// Sizes both per-dimension tables and bounds every lookup by dimension, so each kTexDim value used
// as an index must be below it.
constexpr int kDimensionCount = 7;

// The four words of an xorshift generator. They must not all be 0, because the sequence would then
// stay at 0.
struct NoiseState
{
    uint32_t x, y, z, w;
};
// The same state that SetBuiltinTextureNoiseSeed computes for seed 0, so leaving the seed unset
// and setting it to 0 give the same noise.
NoiseState s_Noise = {0, 1, 0x6C078966u, 0x714ACB3Fu};

// Every member has a default, so assigning a fresh object empties the whole table at once. The
// pointers do not own the textures.
struct GeneratedTextures
{
    bool generated = false;
    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* linearGrey = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    Texture2D* ditherMask = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture3D* ditherMask3D = nullptr;
    Texture2D* nhxRoughness = nullptr;
    // Indexed by dimension. Dimensions the device does not support stay null.
    Texture* defaults[kDimensionCount] = {};
    ShaderTextureValue records[kDimensionCount];
};
GeneratedTextures s_Textures;
// Kept over clears: only generation changes them.
ShaderTextureValue s_Multisampled2D;
ShaderTextureValue s_Multisampled2DArray;

const char* const kDefaultRecordsName = "default TexEnvs";

// The bytes written are the same in both cases, but sampling differs: a stored 0x80 reads as about
// 0.50 from the UNorm format and about 0.22 from the sRGB one.
GraphicsFormat NeutralColorFormat()
{
    return GetActiveColorSpace() == 1 ? kFormatRGBA8_SRGB : kFormatRGBA8_UNorm;
}

// The lowest byte becomes the first channel, which matches the byte order FillWord produces on a
// little-endian machine.
ColorRGBA32 ColorFromWord(uint32_t word)
{
    return ColorRGBA32(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
}

void SetClamp(Texture& texture)
{
    TextureSettings& settings = texture.GetSettingsForWrite();
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
    // Changing the settings alone does not reach the device; this call passes them on.
    texture.ApplySettings();
}

uint32_t NextNoise()
{
    // Shifts the words along and mixes the oldest into the newest. From the initial state x is 0,
    // so t is 0 and the first result is 0x714ACB3F ^ (0x714ACB3F >> 19) = 0x714AC516.
    const uint32_t t = s_Noise.x ^ (s_Noise.x << 11);
    s_Noise.x = s_Noise.y;
    s_Noise.y = s_Noise.z;
    s_Noise.z = s_Noise.w;
    s_Noise.w = s_Noise.w ^ (s_Noise.w >> 19) ^ t ^ (t >> 8);
    return s_Noise.w;
}

uint8_t EncodeUnit(float v)
{
    // The clamp must come before the cast, as a value outside the byte range cannot be converted
    // reliably. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A built-in texture through the generated-texture builder: the fill sees the pixel as its
// element type.
template <class Pixel, class Fill>
Texture2D* BuildTexture(const char* name, int width, int height, GraphicsFormat format, Fill fill, bool mips)
{
    // Captures nothing, so it converts to a plain function pointer; the actual fill travels
    // through userData.
    auto call = [](Texture2D*, uint8_t* pixel, uint32_t x, uint32_t y, uint32_t w, uint32_t h, void* userData) {
        (*static_cast<Fill*>(userData))(reinterpret_cast<Pixel*>(pixel), int(x), int(y), int(w), int(h));
    };
    // Passes the address of a parameter, so the callback must not be used after this call returns.
    return BuildGeneratedTexture(name, uint32_t(width), uint32_t(height), format, call, mips, &fill);
}

// The fill gets a byte pointer to the start of the pixel and has to write all of its bytes itself,
// four for the RGBA8 formats.
template <class Fill>
Texture2D* BuildTexture8(const char* name, int width, int height, GraphicsFormat format, Fill fill, bool mips = false)
{
    return BuildTexture<uint8_t>(name, width, height, format, fill, mips);
}

auto FillWord(uint32_t word)
{
    // Always writes 4 bytes, so it fits only formats with 4 bytes per pixel. memcpy avoids any
    // alignment requirement on the pixel.
    return [word](uint8_t* pixel, int, int, int, int) { std::memcpy(pixel, &word, 4); };
}

Cubemap* BuildCubeTexture(const char* name, uint32_t color)
{
    Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture);
    cube->SetHideFlags(kMadeHideFlags);
    cube->SetName(name);
    // On failure the cube is still returned, without pixels, so callers get a non-null object
    // either way.
    if (!cube->InitTexture(1, 1, NeutralColorFormat(), 0, 1))
    {
        TEVRA_LOG_ERROR_OBJECT(cube->GetInstanceID(), "The built-in texture %s could not be made", name);
        return cube;
    }
    SharedTextureData* data = cube->GetWritableTextureData();
    for (int face = 0; face < 6; ++face)
    {
        // Faces lie one image size apart, and each is wrapped as a single texel with a row of 4
        // bytes.
        ImageReference texel(1, 1, 4, kTexFormatRGBA32, data->GetData() + face * data->GetImageSize());
        texel.ClearImage(ColorFromWord(color), 3);
    }
    cube->UpdateImageData();
    SetClamp(*cube);
    return cube;
}

// Expects the texels packed 4 bytes apart. That holds for elements of one 1x1 level, where six
// cube faces take 24 bytes.
void ClearTexels(uint8_t* pixels, int count, uint32_t color)
{
    for (int i = 0; i < count; ++i)
    {
        ImageReference texel(1, 1, 4, kTexFormatRGBA32, pixels + 4 * i);
        texel.ClearImage(ColorFromWord(color), 3);
    }
}

float AttenuationAt(int x, int width)
{
    // The last texel is forced to exactly 0, so that a clamped lookup at or past the end of the
    // range adds no light. With a width of 1024, x = 512 evaluates the falloff at 0.5 and x = 1023
    // gives 0.
    return x == width - 1 ? 0.0f : LightFalloff(float(x) / float(width));
}

Texture2D* BuildAttenuationTexture()
{
    const char* const name = "TevraAttenuation";
    const int width = 1024;
    GraphicsFormat format = static_cast<GraphicsFormat>(GetGraphicsCaps().attenuationTextureFormat);
    // The device's own choice wins. Only when it has none is 16-bit UNorm tried, and 8-bit is used
    // if that cannot be sampled.
    if (format == kFormatNone)
        format = GetGraphicsCaps().IsFormatSupported(kFormatR16_UNorm, kUsageSample, GraphicsCaps::kFallbackNotAllowed)
                     ? kFormatR16_UNorm
                     : kFormatR8_UNorm;
    switch (format)
    {
        case kFormatR16_UNorm:
            return BuildTexture<uint16_t>(name, width, 1, format,
                                          [](uint16_t* p, int x, int, int w, int) {
                                              *p = static_cast<uint16_t>(std::floor(AttenuationAt(x, w) * 65535.0f + 0.5f));
                                          },
                                          false);
        case kFormatR16_SFloat:
            return BuildTexture<uint16_t>(name, width, 1, format,
                                          [](uint16_t* p, int x, int, int w, int) { *p = FloatToHalf(AttenuationAt(x, w)); },
                                          false);
        case kFormatRGBA16_SFloat:
            return BuildTexture<uint64_t>(name, width, 1, format,
                                          [](uint64_t* p, int x, int, int w, int) {
                                              // Must be 64 bits wide, as shifts by 32 and 48 are
                                              // undefined on a smaller type. For 1.0 the half is
                                              // 0x3C00 and the pixel becomes 0x3C003C003C003C00.
                                              const uint64_t half = FloatToHalf(AttenuationAt(x, w));
                                              *p = half | (half << 16) | (half << 32) | (half << 48);
                                          },
                                          false);
        case kFormatR8_UNorm:
        // Both 8-bit formats leave the switch and share the byte fill below. An unsupported format
        // ends up there too, after switching to Alpha8.
        case kFormatAlpha8_UNorm: break;
        default:
            TEVRA_LOG_WARNING("TextureFormat %d is not supported as attenuation texture, falling back to Alpha8",
                              int(format));
            format = kFormatAlpha8_UNorm;
            break;
    }
    return BuildTexture8(name, width, 1, format, [](uint8_t* p, int x, int, int w, int) {
        *p = static_cast<uint8_t>(std::floor(AttenuationAt(x, w) * 255.0f + 0.5f));
    });
}

// One texel of the lobe table: x runs over 0 to 1 inclusive, y over the roughness-like value r.
// The result lies in 0 to 1, ready to be scaled to the integer format.
float SpecularLobe(int x, int y, int width, int height)
{
    const float nh = float(x) / float(width - 1);
    const float r = float(y) / (float(height) - 0.5f);
    // The logarithm's argument runs from 0.998 in row 0 down to about 0.038 in row 63 of 64. It
    // stays below 1, so the logarithm is never 0 and the division is defined. The result is
    // negative, but the next line squares it.
    const float l = 10.0f / std::log2(0.968f * (1.0f - r) + 0.03f);
    const float n = 0.25f * l * l;
    float v = std::pow(std::pow(nh, 0.25f), n) * ((n + 2.0f) / 6.2831855f) / 445.72195f;
    v = std::clamp(v, 0.0f, 1.0f);
    // Applies the sRGB encoding curve, so 0.5 is stored as about 0.735. Exactly 0 and 1 pass
    // through unchanged.
    if (v <= 0.0f)
        v = 0.0f;
    else if (v <= 0.0031308f)
        v = 12.92f * v;
    else if (v < 1.0f)
        v = 1.055f * std::pow(v, 0.41666669f) - 0.055f;
    // Fades the last column towards 0 in the first rows. With 64 rows r is y / 63.5, so rows 0 to
    // 3 are affected: row 0 becomes 0 and row 3 keeps about 94 percent.
    if (x == width - 1 && r <= 0.05f)
        v = v * r / 0.05f;
    return v;
}

Texture2D* BuildSpecularLobeTexture()
{
    const char* const name = "TevraNHxRoughness";
    Texture2D* texture = nullptr;
    if (GetGraphicsCaps().IsFormatSupported(kFormatR16_UNorm, kUsageSample, GraphicsCaps::kFallbackNotAllowed))
        texture = BuildTexture<uint16_t>(name, 256, 64, kFormatR16_UNorm,
                                         [](uint16_t* p, int x, int y, int w, int h) {
                                             *p = static_cast<uint16_t>(std::floor(SpecularLobe(x, y, w, h) * 65535.0f + 0.5f));
                                         },
                                         false);
    else
        texture = BuildTexture8(name, 256, 64, kFormatR8_UNorm, [](uint8_t* p, int x, int y, int w, int h) {
            *p = static_cast<uint8_t>(std::floor(SpecularLobe(x, y, w, h) * 255.0f + 0.5f));
        });
    // Without clamping, filtering at the edges would blend the first and last columns, which hold
    // very different values.
    SetClamp(*texture);
    return texture;
}

// A 4x4 threshold pattern, row by row, holding each value from 0 to 15 once.
constexpr uint8_t kDitherMatrix[16] = {0, 12, 3, 15, 8, 4, 11, 7, 2, 14, 1, 13, 10, 6, 9, 5};

Texture2D* MakeDitherTexture(const char* name, int height)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    texture->SetHideFlags(kMadeHideFlags);
    texture->SetName(name);
    // A failed texture is returned as well, so GenerateDitherTextures tests its pixel data before
    // writing.
    if (!texture->InitTexture(4, height, kTexFormatAlpha8, 0, 1, 1))
    {
        TEVRA_LOG_ERROR_OBJECT(texture->GetInstanceID(), "The built-in texture %s could not be made", name);
        return texture;
    }
    // Linear filtering would blend neighbouring thresholds and blur the pattern.
    texture->GetSettingsForWrite().m_FilterMode = kTexFilterPoint;
    texture->ApplySettings();
    return texture;
}

void GenerateDitherTextures()
{
    s_Textures.ditherMask = MakeDitherTexture("TevraDitherMask", 4);
    if (SharedTextureData* data = s_Textures.ditherMask->GetWritableTextureData())
    {
        // Spreads the 16 thresholds over the byte range in steps of 16, from 0 to 240.
        for (int i = 0; i < 16; ++i)
            data->GetData()[i] = uint8_t(kDitherMatrix[i] * 16);
        s_Textures.ditherMask->UpdateImageDataWithMips();
    }

    // Sixteen 4x4 patterns stacked vertically, 16 bytes each.
    s_Textures.ditherMask2D = MakeDitherTexture("TevraDitherMask2D", 64);
    SharedTextureData* levels = s_Textures.ditherMask2D->GetWritableTextureData();
    if (levels != nullptr)
    {
        uint8_t* bytes = levels->GetData();
        for (int level = 0; level < 8; ++level)
            for (int i = 0; i < 16; ++i)
            {
                // Entries from 8 up become 9, which no level from 0 to 7 exceeds, so they are
                // never lit in the lower half.
                const uint8_t entry = kDitherMatrix[i] >= 8 ? 9 : kDitherMatrix[i];
                const uint8_t lit = entry < level ? 255 : 0;
                bytes[level * 16 + i] = lit;
                // The upper half is the inverse of the lower one in reverse order. Level 3 lights
                // 3 texels and level 12 the other 13; level 0 is fully dark and level 15 fully
                // lit.
                bytes[(15 - level) * 16 + i] = uint8_t(~lit);
            }
    }

    if (GetGraphicsCaps().has3DTextures)
    {
        Texture3D* volume = CreateObjectFromCode<Texture3D>(kMemTexture);
        volume->SetHideFlags(kMadeHideFlags);
        volume->SetName("TevraDitherMask3D");
        if (volume->InitTexture(4, 4, 16, kFormatAlpha8_UNorm, 0, 1))
        {
            volume->GetSettingsForWrite().m_FilterMode = kTexFilterPoint;
            volume->ApplySettings();
            // The 4x64 mask and the 4x4x16 volume have the same byte order, 16 patterns of 16
            // bytes, so one copy of 256 bytes fills the volume.
            if (levels != nullptr)
                std::memcpy(volume->GetImageDataPointer(), levels->GetData(), 256);
            volume->UpdateImageData(false);
        }
        s_Textures.ditherMask3D = volume;
    }
    if (levels != nullptr)
        s_Textures.ditherMask2D->UpdateImageDataWithMips();
}

// The neutral grey default of an element kind: one 1 x 1 element (six faces for the cube array).
template <class T>
Texture* MakeElementDefault(const char* name, int texels)
{
    T* texture = CreateObjectFromCode<T>(kMemTexture);
    texture->SetHideFlags(kMadeHideFlags);
    texture->SetName(name);
    // Pixels are touched only after a successful init, since there is no buffer to write to
    // otherwise. The object is returned in both cases.
    if (texture->InitTexture(1, 1, 1, NeutralColorFormat(), 0, 1))
    {
        ClearTexels(texture->GetImageDataPointer(), texels, 0x80808080u);
        texture->UpdateImageData(false);
    }
    return texture;
}

TextureID IDOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : 0;
}
} // namespace

// Only the random rotation texture draws from this state, so a seed takes effect at the next
// generation. Any seed gives a usable state: if the first word is 0, the second is 1.
void SetBuiltinTextureNoiseSeed(uint32_t seed)
{
    uint32_t state[4];
    state[0] = seed;
    for (int i = 0; i < 3; ++i)
        state[i + 1] = state[i] * 1812433253u + 1u;
    s_Noise = {state[0], state[1], state[2], state[3]};
}

void ClearBuiltinTextures()
{
    // Drops the pointers without destroying the objects. The two multisampled records lie outside
    // the table and keep their values.
    s_Textures = GeneratedTextures();
    UnregisterGeneratedTexturesFromShaders();
}

bool AreBuiltinTexturesGenerated()
{
    return s_Textures.generated;
}

void GenerateBuiltinTextures()
{
    // A repeated call first withdraws the old set from the shaders, then builds everything anew.
    if (s_Textures.generated)
        ClearBuiltinTextures();
    s_Textures.generated = true;
    const GraphicsFormat color = NeutralColorFormat();

    // Stored as bytes 7F 7F FF FF: x and y close to 0 after unpacking, z at 1. The format is
    // always UNorm because these are directions, not colours.
    s_Textures.normalMap = BuildTexture8("TevraNormalMap", 4, 4, kFormatRGBA8_UNorm, FillWord(0xFFFF7F7Fu));
    s_Textures.white = BuildTexture8("TevraWhite", 4, 4, color, FillWord(0xFFFFFFFFu));
    s_Textures.black = BuildTexture8("TevraBlack", 4, 4, color, FillWord(0));
    s_Textures.randomRotation =
        BuildTexture8("TevraRandomRotation", 16, 16, kFormatRGBA8_UNorm, [](uint8_t* p, int, int, int, int) {
            // Keeps 23 random bits and multiplies by about 2^-23, giving a fraction from 0 to 1
            // that is then turned into an angle.
            const float r = float(NextNoise() & 0x7FFFFF) * 1.1920930e-7f;
            const float theta = r * 6.2831855f;
            const float s = std::sin(theta), c = std::cos(theta);
            // The four channels hold a 2x2 rotation matrix, cos, -sin, sin, cos, moved from -1..1
            // to 0..1. An angle of 0 gives 255, 128, 128, 255.
            p[0] = EncodeUnit(c * 0.5f + 0.5f);
            p[1] = EncodeUnit(0.5f - s * 0.5f);
            p[2] = EncodeUnit(s * 0.5f + 0.5f);
            p[3] = p[0];
        });
    s_Textures.red = BuildTexture8("TevraRed", 4, 4, color, FillWord(0x000000FFu), true);
    s_Textures.grey = BuildTexture8("TevraGrey", 4, 4, color, FillWord(0x7F7F7F7Fu));
    // Has the same bytes as the grey above but is always UNorm, so sampling does not decode it
    // when the active colour space selects the sRGB format.
    s_Textures.linearGrey = BuildTexture8("TevraLinearGrey", 4, 4, kFormatRGBA8_UNorm, FillWord(0x7F7F7F7Fu));
    // The width of 256 makes x itself the byte value, copied into all four channels.
    s_Textures.grayscaleRamp =
        BuildTexture8("TevraGrayscaleRamp", 256, 2, kFormatRGBA8_UNorm,
                      [](uint8_t* p, int x, int, int, int) { std::memset(p, x, 4); });
    SetClamp(*s_Textures.grayscaleRamp);
    s_Textures.halo = BuildTexture8("TevraHalo", 64, 64, kFormatAlpha8_UNorm, [](uint8_t* p, int x, int y, int w, int h) {
        // The half texel centres the pattern between texels 31 and 32, which get -0.5 / 32 and
        // +0.5 / 32. Brightness falls linearly with the squared distance, and min keeps the
        // corners at 0 instead of going negative.
        const float dx = (float(x) - float(w / 2) + 0.5f) / float(w / 2);
        const float dy = (float(y) - float(h / 2) + 0.5f) / float(h / 2);
        const float d = dx * dx + dy * dy;
        *p = static_cast<uint8_t>(std::floor((1.0f - std::min(d, 1.0f)) * 255.0f + 0.5f));
    });
    SetClamp(*s_Textures.halo);
    s_Textures.attenuation = BuildAttenuationTexture();
    SetClamp(*s_Textures.attenuation);

    s_Textures.blackCube = BuildCubeTexture("TevraBlackCube", 0);
    s_Textures.defaults[kTexDim2D] = BuildTexture8("TevraDefault2D", 16, 16, color, FillWord(0x80808080u));
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Each of these three is made only where the device supports it. Otherwise its slot stays null
    // and its record gets texture ID 0.
    if (caps.has3DTextures)
        s_Textures.defaults[kTexDim3D] = MakeElementDefault<Texture3D>("TevraDefault3D", 1);
    if (DeviceSupports2DArrayTextures())
        s_Textures.defaults[kTexDim2DArray] = MakeElementDefault<Texture2DArray>("TevraDefault2DArray", 1);
    if (DeviceSupportsCubeArrayTextures())
        s_Textures.defaults[kTexDimCubeArray] = MakeElementDefault<CubemapArray>("TevraDefaultCubeArray", 6);
    s_Textures.defaults[kTexDimCube] = BuildCubeTexture("TevraDefaultCube", 0x80808080u);

    // The records take the ID of each default as it is now, so every default they should name must
    // exist before this loop.
    for (int dimension = 0; dimension < kDimensionCount; ++dimension)
        SetShaderTextureBinding(s_Textures.records[dimension], IDOf(s_Textures.defaults[dimension]), dimension, 0, 0,
                                kDefaultRecordsName);
    // The multisampled records name the same textures as the plain ones and differ only in the
    // last number passed.
    SetShaderTextureBinding(s_Multisampled2D, IDOf(s_Textures.defaults[kTexDim2D]), kTexDim2D, 0, 1,
                            kDefaultRecordsName);
    SetShaderTextureBinding(s_Multisampled2DArray, IDOf(s_Textures.defaults[kTexDim2DArray]), kTexDim2DArray, 0, 1,
                            kDefaultRecordsName);

    GenerateDitherTextures();
    s_Textures.nhxRoughness = BuildSpecularLobeTexture();
    // After the records: record 1 keeps no texture while the table answers the 2D default.
    s_Textures.defaults[kTexDimAny] = s_Textures.defaults[kTexDim2D];
    // Comes last, when every entry of the table has been filled.
    RegisterGeneratedTexturesWithShaders();
}

Texture2D* GetWhiteTexture()
{
    return s_Textures.white;
}
Texture2D* GetBlackTexture()
{
    return s_Textures.black;
}
Texture2D* GetAttenuationTexture()
{
    return s_Textures.attenuation;
}
Texture2D* GetHaloTexture()
{
    return s_Textures.halo;
}
Cubemap* GetBlackCubeTexture()
{
    return s_Textures.blackCube;
}
TextureID GetBlackTextureID()
{
    return IDOf(s_Textures.black);
}
TextureID GetBlackCubeTextureID()
{
    return IDOf(s_Textures.blackCube);
}

Texture* GetDefaultTextureObjectForDimension(int dimension)
{
    // Out-of-range dimensions give null, the same answer as an unsupported one, and the ID lookup
    // turns both into 0.
    return dimension >= 0 && dimension < kDimensionCount ? s_Textures.defaults[dimension] : nullptr;
}

TextureID GetDefaultTextureIDForDimension(int dimension)
{
    return IDOf(GetDefaultTextureObjectForDimension(dimension));
}

const ShaderTextureValue& GetDefaultTextureForDimension(int dimension, bool multisampled)
{
    // For multisampled requests every dimension other than the 2D array gets the 2D record, with
    // no range check needed.
    if (multisampled)
        return dimension == kTexDim2DArray ? s_Multisampled2DArray : s_Multisampled2D;
    // Static, so the returned reference stays valid for an out-of-range dimension. The other
    // references point at static records too, whose contents change with the next generation.
    static const ShaderTextureValue kNone;
    return dimension >= 0 && dimension < kDimensionCount ? s_Textures.records[dimension] : kNone;
}

Texture* GetBuiltinTexturePropertyTexture(int index)
{
    // Several indices share one texture, and an unknown index gives null.
    switch (index)
    {
        case 0: return s_Textures.white;
        case 1: return s_Textures.black;
        case 2: return s_Textures.red;
        case 3:
        case 4: return s_Textures.grey;
        case 5:
        case 6: return s_Textures.linearGrey;
        case 7:
        case 8: return s_Textures.grayscaleRamp;
        case 9: return s_Textures.normalMap;
        case 10: return s_Textures.blackCube;
        case 11:
        case 12:
        case 13: return s_Textures.black;
        case 14: return s_Textures.white;
        case 15:
        case 16:
        case 17: return s_Textures.black;
        case 18: return s_Textures.ditherMask;
        // The volume mask sits between the two flat ones, unlike the order in the table. It is
        // null on devices without 3D textures.
        case 19: return s_Textures.ditherMask3D;
        case 20: return s_Textures.ditherMask2D;
        case 21: return s_Textures.randomRotation;
        case 22: return s_Textures.nhxRoughness;
        case 23: return s_Textures.blackCube;
        default: return nullptr;
    }
}
