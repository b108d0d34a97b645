#pragma once
// A byte range of a movie file exposed as a readable, seekable stream; positions count from the
// start of the range. The back ends read file slices through it. No lock of its own: its user
// serialises reads.
#include <cstdint>
#include "Runtime/Core/CoreString.h"

class File;

class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;
    virtual bool Init(const core::string& path, uint64_t offset, uint64_t size) = 0;
    virtual uint64_t Read(uint64_t size, void* buffer) = 0;
    virtual uint64_t ReadAt(uint64_t position, uint64_t size, void* buffer) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetPosition() const = 0;
};

class VideoDataFileProvider : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;
    VideoDataFileProvider(const VideoDataFileProvider&) = delete;
    VideoDataFileProvider& operator=(const VideoDataFileProvider&) = delete;

    // Opens the file and exposes [offset, offset + size) of it, cut to the file's end; an offset
    // beyond the end exposes an empty range there, a size of 0 everything to the end. False when
    // the file cannot be opened (size 0 then).
    bool Init(const core::string& path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t size, void* buffer) override;
    uint64_t ReadAt(uint64_t position, uint64_t size, void* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Size; }
    uint64_t GetPosition() const override;
    const core::string& GetPath() const { return m_Path; }

private:
    void CloseFile();

    File* m_File = nullptr;
    core::string m_Path;
    uint64_t m_Size = 0;
    uint64_t m_Offset = 0;
};
