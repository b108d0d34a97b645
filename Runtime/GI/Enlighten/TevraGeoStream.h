#pragma once
// The GI kit's stream over an open engine file: small reads are served from one 4096-byte page,
// large ones go straight into their destination. The accessor is not owned and must stay open
// while the stream is used. Any failed read or write clears the ok flag for good. Written bytes
// still held in the page are written out before the page is reused and when the stream goes.
#include <cstdint>
#include "Platform/GIKit/GeoStream.h"

class FileAccessor;

class TevraGeoStream : public Geo::IGeoStream
{
public:
    explicit TevraGeoStream(FileAccessor& accessor);
    ~TevraGeoStream() override;

    size_t Read(void* destination, size_t size, size_t count) override;
    int64_t Tell() override { return int64_t(m_Position); }
    bool Seek(int64_t position) override
    {
        m_Position = uint64_t(position);
        return true;
    }
    bool IsEof() override { return m_EndReached; }
    bool IsOk() override { return m_Ok; }
    size_t Write(const void* source, size_t size, size_t count) override;

    static constexpr uint64_t kPageSize = 4096;
    static constexpr uint64_t kDirectPieceSize = 0x20000000;

private:
    // Writes out a page holding written bytes; false (ok flag cleared) when the file refuses.
    bool WriteOutWindow();

    FileAccessor& m_Accessor;
    bool m_Ok = true;
    bool m_EndReached = false;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    bool m_WindowWritten = false;
    uint8_t m_Page[kPageSize];
};
