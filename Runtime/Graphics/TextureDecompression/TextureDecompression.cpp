/*
 * Picks the decoder for a compressed image after checking the formats, sizes and pointers. The
 * checks run before any decoder is called, so a rejected call leaves the destination as it was.
 * PVRTC is chosen by format; what remains is offered to the ETC family first and to ASTC last.
 */
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Graphics/TextureDecompression/ASTCDecompression.h"
#include "Runtime/Graphics/TextureDecompression/ETCDecompression.h"
#include "Runtime/Graphics/TextureDecompression/PVRTCDecompression.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Gate for the dispatch below: a new format must be admitted here as well as by a decoder, or it
// is turned away first. ASTC formats are recognised by having a block size; the size itself is
// dropped.
bool IsDecodedHere(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
        case kTexFormatETC_RGB4:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC2_RGBA8:
        case kTexFormatEAC_R:
        case kTexFormatEAC_RG: return true;
        default:
            int blockWidth = 0;
            int blockHeight = 0;
            return GetASTCBlockSize(format, blockWidth, blockHeight);
    }
}

// Sides of images and destinations: above 0, and small enough that no pixel offset of even
// the widest pixel overflows.
const int64_t kMaxPixelCount = int64_t(1) << 36;

bool IsValidSize(int width, int height)
{
    // Widened before multiplying: 65536 x 65536 is 2^32, too large for an int yet within the limit
    // of 2^36.
    return width > 0 && height > 0 && static_cast<int64_t>(width) * height <= kMaxPixelCount;
}
// The decoders that write four bytes per pixel whatever the target (PVRTC, and EAC outside its
// own one- and two-byte targets).
bool WritesFourBytePixels(TextureFormat sourceFormat, TextureFormat targetFormat)
{
    // EAC_R into R8 gives false, but EAC_R into RG16 gives true, and the caller then refuses it
    // because RG16 has only two bytes per pixel.
    switch (sourceFormat)
    {
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4: return true;
        case kTexFormatEAC_R: return targetFormat != kTexFormatR8;
        case kTexFormatEAC_RG: return targetFormat != kTexFormatRG16;
        default: return false;
    }
}
} // namespace

bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                                   const void* source, int destinationWidth, int destinationHeight,
                                   void* destination)
{
    // Comes before the other checks, so a format not handled here returns false without an error
    // message, whatever the sizes and pointers.
    if (!IsDecodedHere(sourceFormat))
        return false;
    FAIL_IF_V(!IsValidSize(width, height), false, "Cannot decompress an image of %d x %d pixels.", width, height);
    FAIL_IF_V(!IsValidSize(destinationWidth, destinationHeight), false,
              "Cannot decompress into a destination of %d x %d pixels.", destinationWidth, destinationHeight);
    // Neither buffer's length is passed in, so providing enough bytes for the given sizes is up to
    // the caller.
    FAIL_IF_V(source == nullptr || destination == nullptr, false, "Cannot decompress without source or destination.");
    // A destination laid out for smaller pixels would be overrun.
    if (WritesFourBytePixels(sourceFormat, targetFormat) && GetBytesPerPixelForTextureFormat(targetFormat) < 4)
    {
        TEVRA_LOG_ERROR("Cannot decompress TextureFormat(%d) into TextureFormat(%d): its pixels are smaller than four bytes.",
                        static_cast<int>(sourceFormat), static_cast<int>(targetFormat));
        // True only says that the source format belongs here; callers cannot take it as proof that
        // pixels were written.
        return true;
    }
    const uint8_t* blocks = static_cast<const uint8_t*>(source);
    uint8_t* pixels = static_cast<uint8_t*>(destination);
    switch (sourceFormat)
    {
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
        {
            // Only the bit rate is passed on; the decoder is not told whether the format was RGB
            // or RGBA.
            const bool twoBitsPerPixel = sourceFormat == kTexFormatPVRTC_RGB2 || sourceFormat == kTexFormatPVRTC_RGBA2;
            return DecompressPVRTC(twoBitsPerPixel, width, height, blocks, destinationWidth, destinationHeight, pixels);
        }
        default: break;
    }
    // False moves on to ASTC, the only family IsDecodedHere admits that is still untried.
    if (DecompressETCFamily(sourceFormat, targetFormat, width, height, blocks, destinationWidth, destinationHeight,
                            pixels))
        return true;
    return DecompressASTC(sourceFormat, targetFormat, width, height, blocks, destinationWidth, destinationHeight,
                          pixels);
}

// Leaving out the last argument selects the eight-argument overload; passing it on would make this
// one call itself.
bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat targetFormat, int width, int height,
                                   const void* source, int destinationWidth, int destinationHeight,
                                   void* destination, int /*unused*/)
{
    return DecompressNativeTextureFormat(sourceFormat, targetFormat, width, height, source, destinationWidth,
                                         destinationHeight, destination);
}
