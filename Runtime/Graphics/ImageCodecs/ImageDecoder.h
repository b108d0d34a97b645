#pragma once
// The interface the PNG and JPEG decoders share: read the header for the size, then decode every
// row into a caller's buffer in an 8-bit-per-channel layout. Every input byte comes through a
// reader; the memory source is the reader over bytes already in memory.
//
//   PngDecoder decoder;
//   decoder.SetMemorySource(bytes, byteCount); // reads the header
//   std::vector<uint8_t> pixels(size_t(decoder.GetWidth()) * decoder.GetHeight() * 4);
//   decoder.Decode(pixels.data(), decoder.GetWidth() * 4, true, kTexFormatRGBA32);
//   if (decoder.HasFailed()) ...
#include <cstddef>
#include <cstdint>
#include "Runtime/Graphics/Format/GraphicsFormat.h"

// Copies up to count bytes into destination and returns how many it copied; fewer than asked
// means the input ends.
typedef size_t (*ImageReadFunction)(void* user, void* destination, size_t count);

class ImageDecoder
{
public:
    // Bytes in memory read from the front; the reader's user data for ReadFromMemory.
    struct MemorySource
    {
        const uint8_t* data = nullptr;
        uint64_t bytesLeft = 0;
    };
    // Copies min(count, bytes left), advancing the source.
    static size_t ReadFromMemory(void* source, void* destination, size_t count);

    ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;
    virtual ~ImageDecoder() = default;

    // Stores the reader, then reads the header.
    virtual void SetReader(void* user, ImageReadFunction read);
    // Creates the library state and reads up to the image size; on failure the decoder is failed,
    // its size 0 x 0.
    virtual void ReadHeader() = 0;
    // Writes height rows of width pixels in format, rowBytes apart; with flip the file's first
    // row goes last. A failed decoder writes nothing; an error fails the decoder.
    virtual void Decode(void* destination, size_t rowBytes, bool flip, TextureFormat format) = 0;

    // Reads from the memory source over the given bytes (which must outlive the decoder's use):
    // SetReader with it, so the header is read.
    void SetMemorySource(const void* data, uint64_t byteCount);

    bool HasFailed() const { return m_Failed; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

    // Pulls input through the reader (0 without one).
    size_t ReadInput(void* destination, size_t count);

    // What GetKnownInputLeft gives for a reader that does not tell how much input it has left.
    static constexpr uint64_t kUnknownInputLeft = ~uint64_t(0);

protected:
    // Marks the decoder failed: size 0 x 0, no further decoding.
    void SetFailed();
    // The input bytes the reader has still to give, when it tells (the memory source does);
    // kUnknownInputLeft for any other reader.
    uint64_t GetKnownInputLeft() const;
    // Refuses with an error a format outside the ones given, a null destination or rows that do
    // not fit rowBytes; false when refused (the decoder is then failed).
    bool CheckDecodeTarget(const void* destination, size_t rowBytes, TextureFormat format, const char* decoderName,
                           const TextureFormat* formats, size_t formatCount);

    bool m_Failed = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    void* m_ReadUser = nullptr;
    ImageReadFunction m_Read = nullptr;
    MemorySource m_MemorySource;
    // Owned by the decoder, released by its class (PNG: read and info structures; JPEG: the
    // decompressor and its error record).
    void* m_LibraryState = nullptr;
    void* m_LibraryInfo = nullptr;
};
