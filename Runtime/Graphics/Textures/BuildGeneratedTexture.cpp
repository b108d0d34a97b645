/*
 * Creates a hidden texture object, gives it storage through InitTexture, lets the caller's
 * function write the texels of the top level, and then uploads the result. The object is returned
 * on each path, so a non-null result does not prove that there are pixels or that an upload took
 * place.
 */
#include "Runtime/Graphics/Textures/BuildGeneratedTexture.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kGeneratedHideFlags = 125;
// Formats past the end of the legacy table have no legacy counterpart.
constexpr int kLastLegacyMappedFormat = 150;
} // namespace

Texture2D* BuildGeneratedTexture(const char* name, uint32_t width, uint32_t height, GraphicsFormat format,
                                 GeneratedTexturePixelFunc pixel, bool buildMips, void* userData)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemBaseObject);
    texture->SetHideFlags(kGeneratedHideFlags);
    // A format value of 151 or more is not looked up; it reaches InitTexture as legacy format 0.
    const TextureFormat legacy =
        int(format) > kLastLegacyMappedFormat ? static_cast<TextureFormat>(0) : GetTextureFormat(format);
    // Sizes past what an int holds are refused by the initialisation like any size above 16384.
    const int w = width > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(width);
    const int h = height > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(height);
    const bool made = texture->InitTexture(w, h, legacy, buildMips ? kTextureCreateMipChain : 0, 1, -1);
    if (name != nullptr)
        texture->SetName(name);
    texture->GetSettingsForWrite().m_Aniso = 0;
    if (!made)
    {
        TEVRA_LOG_ERROR_OBJECT(texture->GetInstanceID(), "The generated texture %s could not be made",
                               name != nullptr ? name : "");
        return texture;
    }
    // The legacy format given to InitTexture does not say whether texels are sRGB, so the colour
    // space is taken from the graphics format, and set before the upload.
    texture->SetColorSpaceNoApply(IsSRGBFormat(format) ? 1 : 0);
    SharedTextureData* data = texture->GetWritableTextureData();
    if (data == nullptr || pixel == nullptr)
        return texture;
    const uint32_t dataWidth = static_cast<uint32_t>(texture->GetDataWidth());
    const uint32_t dataHeight = static_cast<uint32_t>(texture->GetDataHeight());
    const uint32_t bytesPerPixel = GetBytesPerPixelForTextureFormat(texture->GetTextureFormat());
    uint8_t* cursor = data->GetData();
    // The cursor advances by one texel and never skips at a row's end, so rows must be tightly
    // packed. With 8 texels per row of 4 bytes each, texel (3, 2) is written at byte (2 * 8 + 3) *
    // 4 = 76.
    for (uint32_t y = 0; y < dataHeight; ++y)
        for (uint32_t x = 0; x < dataWidth; ++x, cursor += bytesPerPixel)
            pixel(texture, cursor, x, y, dataWidth, dataHeight, userData);
    // Mips are derived from the top level, so this has to follow the pixel loop.
    if (buildMips)
        texture->UpdateImageDataWithMips();
    else
        texture->UpdateImageData();
    return texture;
}
