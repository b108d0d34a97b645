/*
 * Turns a block of encoded bytes into pixels by running one decoder chosen from the first byte.
 * The decoder reads the header first, the storage is then asked for room of that size, and the
 * rows are decoded straight into it. Every path that does not succeed falls through to the error
 * picture, which asks the same storage again, so a storage must accept a second request that
 * replaces the first.
 */
#include "Runtime/Graphics/ImageCodecs/ImageDecoding.h"
#include <cstring>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/ImageCodecs/JpegDecoder.h"
#include "Runtime/Graphics/ImageCodecs/PngDecoder.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kErrorPictureSide = 8;

// Rows bottom-up, as a texture stores them: one bit per column, set for red.
constexpr uint8_t kErrorPictureRows[kErrorPictureSide] = {
    0b00011000, // columns 3 and 4: the dot
    0b00011000, //
    0b00000000, //
    0b00011000, // the stem
    0b00110000, // columns 4 and 5
    0b01100110, // columns 1, 2, 5 and 6
    0b01100110, //
    0b00111100, // columns 2 to 5: the top of the arc
};

// The table is already bottom-up, so its rows are written in order, without a flip. Returns false
// only when the storage gives no room.
bool WriteErrorPicture(ImageDecodeStorage& storage)
{
    size_t rowBytes = 0;
    uint8_t* pixels = storage.PrepareImage(kErrorPictureSide, kErrorPictureSide, kTexFormatRGB24, true, rowBytes);
    if (pixels == nullptr)
        return false;
    for (uint32_t y = 0; y < kErrorPictureSide; ++y)
    {
        uint8_t* row = pixels + rowBytes * y;
        for (uint32_t x = 0; x < kErrorPictureSide; ++x)
        {
            // Bit 0 is the leftmost column, so a literal reads mirrored: row 4, 0b00110000,
            // shifted by 4 gives 0b11, red at x = 4, while x = 3 gives 0b110, white.
            const bool red = (kErrorPictureRows[y] >> x) & 1;
            row[x * 3 + 0] = 255;
            row[x * 3 + 1] = red ? 0 : 255;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
    return true;
}

// On false the storage may already hold a partly written image, so the caller must not use its
// pixels.
bool TryDecode(ImageDecoder& decoder, const void* data, size_t byteCount, TextureFormat format,
               ImageDecodeStorage& storage)
{
    decoder.SetMemorySource(data, byteCount);
    if (decoder.HasFailed())
        return false;
    size_t rowBytes = 0;
    uint8_t* pixels = storage.PrepareImage(decoder.GetWidth(), decoder.GetHeight(), format, false, rowBytes);
    if (pixels == nullptr)
        return false;
    decoder.Decode(pixels, rowBytes, true, format);
    return !decoder.HasFailed();
}

class BufferStorage : public ImageDecodeStorage
{
public:
    explicit BufferStorage(DecodedImage& image) : m_Image(image) {}

    uint8_t* PrepareImage(uint32_t width, uint32_t height, TextureFormat format, bool, size_t& rowBytes) override
    {
        // Checked before the size is computed: at four bytes per pixel the largest image takes
        // 16384 * 4 * 16384 bytes, 1 GiB, so the products below cannot overflow.
        if (width > kMaxDecodedImageSide || height > kMaxDecodedImageSide)
        {
            TEVRA_LOG_ERROR("Could not decode an image of %u x %u: a side is larger than %u.", width, height,
                            kMaxDecodedImageSide);
            return nullptr;
        }
        rowBytes = size_t(width) * GetBytesPerPixelForTextureFormat(format);
        m_Image.width = width;
        m_Image.height = height;
        m_Image.format = format;
        // Resizing may move the pixels, so a pointer from an earlier call is no longer valid.
        m_Image.pixels.resize(rowBytes * height);
        return m_Image.pixels.data();
    }

private:
    DecodedImage& m_Image;
};
} // namespace

ImageDecodeResult DecodeImage(const void* data, size_t byteCount, ImageDecodeStorage& storage)
{
    if (data == nullptr || byteCount == 0)
        TEVRA_LOG_ERROR("Could not decode an image: there is no data.");
    else
    {
        const uint8_t first = *static_cast<const uint8_t*>(data);
        if (first == 0xFF)
        {
            JpegDecoder decoder;
            if (TryDecode(decoder, data, byteCount, kTexFormatRGB24, storage))
                return kImageDecoded;
        }
        else if (first == 0x89)
        {
            PngDecoder decoder;
            if (TryDecode(decoder, data, byteCount, kTexFormatARGB32, storage))
                return kImageDecoded;
        }
        else
            TEVRA_LOG_ERROR("Could not decode an image: data starting with byte 0x%02X is neither PNG nor JPEG.",
                            unsigned(first));
    }
    return WriteErrorPicture(storage) ? kImageDecodedErrorPicture : kImageDecodeRefused;
}

ImageDecodeResult DecodeImage(const void* data, size_t byteCount, DecodedImage& image)
{
    // The 8 x 8 error picture is within the side limit, so this storage does not refuse it.
    BufferStorage storage(image);
    return DecodeImage(data, byteCount, storage);
}
