#include "Runtime/Graphics/Textures/TextureImageLoading.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/ImageCodecs/ImageDecoding.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

namespace
{
// Decodes straight into the top level of the texture's own pixels, sizing the texture first
// unless it already holds pixels of that size and format.
class TextureDecodeStorage : public ImageDecodeStorage
{
public:
    explicit TextureDecodeStorage(Texture2D& texture) : m_Texture(texture) {}

    uint8_t* PrepareImage(uint32_t width, uint32_t height, TextureFormat format, bool errorPicture,
                          size_t& rowBytes) override
    {
        // Larger than any texture: the texture's own check refuses it with its message.
        const int w = width > kMaxDecodedImageSide ? int(kMaxDecodedImageSide) + 1 : int(width);
        const int h = height > kMaxDecodedImageSide ? int(kMaxDecodedImageSide) + 1 : int(height);
        if (errorPicture)
        {
            if (!m_Texture.InitTexture(w, h, format, 0, 1, 1))
                return nullptr;
        }
        else
        {
            const bool keepMips = (m_Texture.GetCreationFlags() & kTextureCreateMipChain) != 0 || m_Texture.HasMipMap();
            const SharedTextureData* current = m_Texture.GetSharedTextureData();
            const bool fits = current != nullptr && current->HasData() && current->GetWidth() == w &&
                              current->GetHeight() == h && current->GetFormat() == format;
            const uint8_t flags = kTextureCreateDontFill | (keepMips ? kTextureCreateMipChain : 0);
            if (!fits && !m_Texture.InitTexture(w, h, format, flags, 1, keepMips ? -1 : 1))
                return nullptr;
        }
        SharedTextureData* data = m_Texture.GetWritableTextureData();
        uint8_t* pixels = data != nullptr ? data->GetImageData(0, 0) : nullptr;
        rowBytes = GetRowBytesFromWidthAndFormat(w, format);
        return pixels;
    }

private:
    Texture2D& m_Texture;
};
} // namespace

bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t byteCount)
{
    // The decode writes the pixels: they must be the texture's own.
    texture.GetWritableTextureData();
    TextureDecodeStorage storage(texture);
    if (DecodeImage(data, byteCount, storage) == kImageDecodeRefused)
        return false;
    texture.UpdateImageDataWithMips();
    return true;
}
