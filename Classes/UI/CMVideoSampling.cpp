/*
 * Turns a movie's pictures into one engine texture that is reused from picture to picture. A
 * CMVideoSampling starts with VideoSamplingInit, takes each picture through
 * CMVideoSampling_SampleBuffer and ends with VideoSamplingRelease. It owns both the texture and a
 * reference to the last picture given, so callers borrow the texture and must not destroy it.
 */
#include "Classes/UI/CMVideoSampling.h"

#include <cstdio>
#include <cstring>
#include "Platform/AVFoundation/CVPixelBuffer.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"

// Only overwrites the pointers and frees nothing, so a struct that still holds a picture or a
// texture must go through VideoSamplingRelease first.
void VideoSamplingInit(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
}

// The texture returned stays the same while size and format do, but a change destroys it, so
// callers should use the latest answer and not keep an older pointer.
Texture2D* CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, CVPixelBuffer* image, uint32_t* width, uint32_t* height)
{
    if (image == nullptr)
        return nullptr;
    // Retained before the old picture is released: if both are the same buffer, the other order
    // could free it in between.
    image->retain();
    CVPixelBufferRelease(sampling->cvImageBuffer);
    sampling->cvImageBuffer = image;
    const uint32_t w = image->GetWidth();
    const uint32_t h = image->GetHeight();
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    const uint32_t format = image->GetPixelFormatType();
    // Colour pictures become a colour texture, depth pictures a one-channel half-float one.
    const TextureFormat textureFormat = format == kCVPixelFormatType_32BGRA          ? kTexFormatBGRA32
                                        : format == kCVPixelFormatType_DepthFloat16 ? kTexFormatRHalf
                                                                                     : kTexFormatNone;
    if (textureFormat == kTexFormatNone)
    {
        // The format packs four characters, highest byte first: 0x34323076 prints as '420v'. The
        // final 0 ends the string.
        const char code[5] = {char(format >> 24), char(format >> 16), char(format >> 8), char(format), 0};
        printf("CMVideoSampling_SampleBuffer: unexpected pixel format '%s'\n", code);
        return nullptr;
    }
    const size_t row = image->GetBytesPerRow();
    // The copy below reads row * h bytes, so a shorter buffer would be read past its end. At 5120
    // bytes a row and 720 rows, 3686400 bytes are needed.
    if (w == 0 || h == 0 || image->GetDataSize() < row * h)
    {
        printf("CMVideoSampling_SampleBuffer: a picture of %ux%u holds %zu bytes\n", w, h, image->GetDataSize());
        return nullptr;
    }
    Texture2D* texture = sampling->cvTextureCacheTexture;
    if (texture != nullptr && (texture->GetDataWidth() != static_cast<int>(w) || texture->GetDataHeight() != static_cast<int>(h) ||
                               texture->GetTextureFormat() != textureFormat))
    {
        DestroySingleObject(texture);
        // The struct still holds the destroyed texture's address here; the block below overwrites
        // it on success and on failure alike.
        texture = nullptr;
    }
    if (texture == nullptr)
    {
        texture = CreateObjectFromCode<Texture2D>(kMemVideo);
        // Hidden and never saved, like the engine's own generated textures.
        texture->SetHideFlags(61);
        texture->SetName("VideoFrame");
        TextureSettings& settings = texture->GetSettingsForWrite();
        settings.m_FilterMode = kTexFilterBilinear;
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
        settings.m_Aniso = 0;
        if (!texture->InitTexture(static_cast<int>(w), static_cast<int>(h), textureFormat, 0, 1, 1))
        {
            DestroySingleObject(texture);
            // Cleared so that the next picture tries again with a new texture.
            sampling->cvTextureCacheTexture = nullptr;
            return nullptr;
        }
        texture->ApplySettings();
        sampling->cvTextureCacheTexture = texture;
    }
    // The picture's top row first; the texture's row 0 is its bottom.
    uint8_t* pixels = texture->GetWritableTextureData()->GetData();
    // With h = 4, picture row 0 goes to texture row 3 and picture row 3 to texture row 0.
    for (uint32_t y = 0; y < h; ++y)
        memcpy(pixels + static_cast<size_t>(h - 1 - y) * row, image->GetBaseAddress() + static_cast<size_t>(y) * row, row);
    texture->UpdateImageData();
    return texture;
}

// Null until a first picture has been uploaded; after a picture refused for its format or length,
// still the texture of the one before.
Texture2D* VideoSamplingCurrentTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture;
}

void VideoSamplingRelease(CMVideoSampling* sampling)
{
    CVPixelBufferRelease(sampling->cvImageBuffer);
    // Both pointers are cleared, so the struct can take pictures again without another
    // VideoSamplingInit.
    sampling->cvImageBuffer = nullptr;
    if (sampling->cvTextureCacheTexture != nullptr)
        DestroySingleObject(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
}
