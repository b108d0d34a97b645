#pragma once
// A decoded picture: its pixels, top row first (32-bit BGRA as the decoders give them, or 16-bit
// float depth), and the format code they are in. Reference-counted; whoever copies one from an
// output owns a reference.
#include <cstdint>
#include <vector>
#include "Platform/Foundation/NSObject.h"

// 'BGRA'
constexpr uint32_t kCVPixelFormatType_32BGRA = 1111970369u;
// 'hdep': one 16-bit float of depth a pixel.
constexpr uint32_t kCVPixelFormatType_DepthFloat16 = 0x68646570u;

class CVPixelBuffer : public NSObject
{
public:
    CVPixelBuffer(uint32_t width, uint32_t height, std::vector<uint8_t> bgra, uint32_t pixelFormat = kCVPixelFormatType_32BGRA)
        : m_Width(width), m_Height(height), m_PixelFormat(pixelFormat), m_Pixels(std::move(bgra))
    {
    }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    uint32_t GetPixelFormatType() const { return m_PixelFormat; }
    size_t GetBytesPerRow() const { return static_cast<size_t>(m_Width) * (m_PixelFormat == kCVPixelFormatType_DepthFloat16 ? 2 : 4); }
    const uint8_t* GetBaseAddress() const { return m_Pixels.data(); }
    size_t GetDataSize() const { return m_Pixels.size(); }

private:
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_PixelFormat;
    std::vector<uint8_t> m_Pixels;
};

inline void CVPixelBufferRelease(CVPixelBuffer* buffer)
{
    if (buffer != nullptr)
        buffer->release();
}
