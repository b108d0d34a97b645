// A 2D texture's CPU pixels from code: rectangles of float colours, 32-bit colours of whole levels
// or rectangles, the active render target read back into the texture, and Apply, which sends the
// edited pixels to the device. Writers make the pixels the texture's own first; every refusal is
// logged and leaves the pixels as they were.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr int32_t kReadableCheckMode = kLogModeScriptingError;

// SetPixels32 accepts only these formats: one to four uncompressed channels of 8 bits. The colour
// formats appear as both sRGB and UNorm because SetPixels32 maps the texture's format through the
// active colour space, so the same texture may arrive here as either. A format added here must
// also be one that BlitPixels can write from RGBA32.
bool IsSetPixels32Format(GraphicsFormat format)
{
    switch (format)
    {
        case kFormatR8_SRGB:
        case kFormatRGB8_SRGB:
        case kFormatRGBA8_SRGB:
        case kFormatR8_UNorm:
        case kFormatRGB8_UNorm:
        case kFormatRGBA8_UNorm:
        case kFormatAlpha8_UNorm:
        case kFormatBGR8_SRGB:
        case kFormatBGRA8_SRGB:
        case kFormatBGR8_UNorm:
        case kFormatBGRA8_UNorm:
        case kFormatARGB8_SRGB:
        case kFormatARGB8_UNorm: return true;
        default: return false;
    }
}
} // namespace

// Decides by the pixels held in memory, not by m_IsReadable: a texture marked not readable still
// passes while it has its data, for instance before an upload drops it. The flag only picks the
// message once the data is gone. After a true answer callers rely on m_TexData being set and
// neither side being 0.
bool Texture2D::CheckReadable() const
{
    const SharedTextureData* data = m_TexData;
    std::string message;
    if (data != nullptr && (data->GetWidth() == 0 || data->GetHeight() == 0))
        message = "Texture '" + std::string(GetName()) + "' is degenerate (dimensions " +
                  std::to_string(data->GetWidth()) + "x" + std::to_string(data->GetHeight()) + ")";
    else if (data == nullptr && m_IsReadable)
        message = "Texture '" + std::string(GetName()) + "' has no data";
    else if (data == nullptr)
        message = "Texture '" + std::string(GetName()) +
                  "' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
                  "readable in the Texture Import Settings.";
    if (message.empty())
        return true;
    LogMessageOnce(message.c_str(), kReadableCheckMode, GetInstanceID());
    return false;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // The flag is cleared before the upload because UploadTexture looks at it last and then drops
    // the CPU pixels; cleared afterwards, they would stay in memory. m_KeepOnDevice goes with it:
    // with no pixels left to send again, UnloadFromGfxDevice leaves the device texture alone
    // unless forced.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_KeepOnDevice = true;
    }
    // Mips of compressed formats cannot be rebuilt, so their levels go to the device as they
    // stand, even when the caller asks for new ones.
    if (updateMipmaps && !IsCompressedTextureFormat(m_TextureFormat))
        UpdateImageDataWithMips();
    else
        UpdateImageData();
}

// Uses m_TexData without a null test, so callers run CheckReadable first. Levels and images count
// from 0: with 8 levels, mip 7 passes and mip 8 is refused.
bool Texture2D::CheckLevelAndImage(int mip, int image, const char* call) const
{
    if (mip < 0 || mip >= m_TexData->GetMipCount())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Invalid mip level");
        return false;
    }
    if (image < 0 || image >= m_TexData->GetImageCount())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "%s called on an undefined image (valid values are 0 - %d", call,
                               m_TexData->GetImageCount() - 1);
        return false;
    }
    return true;
}

bool Texture2D::SetPixels(int x, int y, int width, int height, const ColorRGBAf* colors, int64_t colorCount, int mip,
                          int image)
{
    // An empty rectangle succeeds before any check, even on an unreadable texture; GetPixels tests
    // readability first and refuses there.
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable() || !CheckLevelAndImage(mip, image, "SetPixels"))
        return false;
    SharedTextureData* data = GetWritableTextureData();
    if (!SetImagePixels(data->GetImageData(image, mip), data->GetMipWidth(mip), data->GetMipHeight(mip),
                        data->GetFormat(), x, y, width, height, colorCount, colors))
        return false;
    IncrementUpdateCount();
    return true;
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colors, int image) const
{
    if (!CheckReadable())
        return false;
    if (width == 0 || height == 0)
        return true;
    if (!CheckLevelAndImage(mip, image, "GetPixels"))
        return false;
    const SharedTextureData* data = m_TexData;
    return GetImagePixels(data->GetImageData(image, mip), data->GetMipWidth(mip), data->GetMipHeight(mip),
                          data->GetFormat(), x, y, width, height, colors);
}

bool Texture2D::GetPixels32Rect(int x, int y, int width, int height, int mip, ColorRGBA32* colors, int image) const
{
    if (!CheckReadable())
        return false;
    if (width == 0 || height == 0)
        return true;
    if (!CheckLevelAndImage(mip, image, "GetPixels"))
        return false;
    const SharedTextureData* data = m_TexData;
    return GetImagePixels32(data->GetImageData(image, mip), data->GetMipWidth(mip), data->GetMipHeight(mip),
                            data->GetFormat(), x, y, width, height, colors);
}

bool Texture2D::GetPixels32(int mip, ColorRGBA32* pixels, int64_t pixelCount) const
{
    // The degenerate case is tested ahead of CheckReadable, so it is logged on each call and names
    // this method. A null m_TexData falls through to CheckReadable, which refuses it before data
    // is used.
    const SharedTextureData* data = m_TexData;
    if (data != nullptr && (data->GetWidth() == 0 || data->GetHeight() == 0))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "GetPixels32 called on a degenerate image (dimensions %dx%d)",
                               data->GetWidth(), data->GetHeight());
        return false;
    }
    if (!CheckReadable() || !CheckLevelAndImage(mip, 0, "GetPixels32"))
        return false;
    int width = data->GetMipWidth(mip);
    int height = data->GetMipHeight(mip);
    // Compressed levels decode whole blocks: at least the format's smallest size.
    if (IsCompressedTextureFormat(data->GetFormat()))
    {
        // A 2 x 1 level in a format whose smallest size is 4 therefore needs room for 16 colours,
        // not 2.
        const int minimum = int(GetTextureFormatMinimumSize(data->GetFormat()));
        width = std::max(width, minimum);
        height = std::max(height, minimum);
    }
    // Widened to 64 bits before multiplying, so large levels cannot overflow. A buffer larger than
    // needed is accepted, whereas SetPixels32 wants the exact count.
    if (pixels == nullptr || pixelCount < int64_t(width) * height)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "GetPixels32 failed: insufficent pixel buffer size (%lld), must be at least %d x %d",
                               static_cast<long long>(pixelCount), width, height);
        return false;
    }
    return GetImagePixels32(data->GetImageData(0, mip), data->GetMipWidth(mip), data->GetMipHeight(mip),
                            data->GetFormat(), 0, 0, data->GetMipWidth(mip), data->GetMipHeight(mip), pixels);
}

bool Texture2D::SetPixels32(int mip, const ColorRGBA32* pixels, int64_t pixelCount)
{
    // The format is checked before GetWritableImageReference, so an unsupported texture is refused
    // without its pixels being made its own or its update count rising.
    const GraphicsFormat format = GetGraphicsFormat(m_TextureFormat, GetActiveTextureColorSpace() != 0);
    if (!IsSetPixels32Format(format))
    {
        ReportSetPixels32FormatError(format, *this);
        return false;
    }
    ImageReference level;
    if (!GetWritableImageReference(0, mip, level))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Invalid texture format (%d) for Texture2D::SetPixels32",
                               int(m_TextureFormat));
        return false;
    }
    // The size is that of the chosen mip: for a 128 x 64 texture, mip 2 takes exactly 32 x 16 =
    // 512 colours.
    if (pixels == nullptr || pixelCount != int64_t(level.GetWidth()) * level.GetHeight())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "SetPixels32 called with invalid number of pixels in the array");
        return false;
    }
    // Wraps the caller's array as an RGBA32 image with tight rows, 4 bytes a pixel, so that the
    // blit converts it to the level's own channels. The const_cast is needed because
    // ImageReference takes a mutable pointer; the array is only the source of the blit.
    const ImageReference from(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                              const_cast<ColorRGBA32*>(pixels));
    BlitPixels(from, level, kBlitModeCopy);
    return true;
}

bool Texture2D::ExtractImage(const ImageReference& destination, int blitMode, bool useMatchingMip, int image) const
{
    if (m_TexData == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Texture is not accessible.");
        return false;
    }
    return m_TexData->ExtractImage(destination, blitMode, useMatchingMip, image);
}

// Hands out a view into the texture's own pixels, not a copy, so it must not outlive that block.
// The update count rises here, when the view is handed out, and callers do not count again after
// writing.
bool Texture2D::GetWritableImageReference(int image, int mip, ImageReference& reference)
{
    SharedTextureData* data = GetWritableTextureData();
    if (data == nullptr || image < 0 || image >= data->GetImageCount() || mip < 0 || mip >= data->GetMipCount())
        return false;
    IncrementUpdateCount();
    reference = data->GetImageReference(image, mip);
    return reference.GetImageData() != nullptr;
}

bool Texture2D::ReadPixels(int image, int sourceX, int sourceY, int width, int height, int destX, int destY,
                           uint32_t flags)
{
    const int id = GetInstanceID();
    // The bounds are those of level 0, the only level the read writes; the smaller ones change
    // only through the rebuild at the end.
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "Trying to read pixels out of bounds");
        return false;
    }
    if (width < 0 || height < 0)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "Negative read pixels rectangle %s", width < 0 ? "width" : "height");
        return false;
    }
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    if (device.IsRenderingToBackBuffer() && !device.IsInsideFrame())
        TEVRA_LOG_ERROR_OBJECT(id, "ReadPixels was called to read pixels from system frame buffer, while not inside "
                                   "drawing frame.");
    const int images = m_TexData != nullptr ? m_TexData->GetImageCount() : m_ImageCount;
    if (image < 0 || image >= images)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "ReadPixels called on undefined image %d (valid values are 0 - %d", image,
                               images - 1);
        return false;
    }
    const GraphicsFormat format = GetGraphicsFormat(m_TextureFormat, GetActiveTextureColorSpace() != 0);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.IsReadPixelsFormat(format))
    {
        TEVRA_LOG_ERROR_OBJECT(id,
                               "Texture2D: Unsupported texture format for ReadPixels (%s, %d). Use "
                               "SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to check supported "
                               "formats",
                               GetFormatString(format).c_str(), int(m_TextureFormat));
        return false;
    }
    ImageReference level;
    if (!GetWritableImageReference(image, 0, level))
    {
        TEVRA_LOG_ERROR_OBJECT(id, "Unable to retrieve image reference");
        return false;
    }
    // A rectangle starting left of or below the target reads from its edge, that much narrower.
    if (sourceX < 0)
    {
        // With sourceX = -10 and width = 64 the read covers columns 0 to 53 and lands at destX,
        // not at destX + 10.
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0)
    {
        height += sourceY;
        sourceY = 0;
    }
    // Clipped to the texture after the source was adjusted, since the other order would lose
    // columns. At destX = 100 in a 128 wide texture, width 64 from sourceX = -10 gives min(54, 28)
    // = 28; clipping first would leave 28 - 10 = 18.
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    if (width <= 0 || height <= 0)
        return true;
    // The device converts into the level's format; the flip reverses the rows it wrote.
    ImageReference destination = level.ClipImage(destX, destY, width, height);
    if (!device.ReadbackImage(sourceX, sourceY, sourceX + width, sourceY + height, destination))
        return false;
    // flags packs two switches: any bit in the low byte flips the rows and any bit in the second
    // byte rebuilds the mips, so 0x0101 asks for both. The flip comes first so that the smaller
    // levels are made from the final rows, and it touches just the clipped rectangle.
    if ((flags & 0xFF) != 0)
        destination.FlipImageY();
    if ((flags & 0xFF00) != 0 && (HasMipMap() || (m_CreationFlags & kTextureCreateMipChain) != 0))
        RebuildMipMap();
    return true;
}
