#pragma once
// The kit's stream interfaces, implemented by the host over its own files, and its releasable
// object base.
#include <cstddef>
#include <cstdint>

namespace Geo
{
class IGeoInputStream
{
public:
    virtual ~IGeoInputStream() {}
    // Reads count elements of size bytes; the number of whole elements read.
    virtual size_t Read(void* destination, size_t size, size_t count) = 0;
    // Reads up to capacity - 1 characters through the end of a line, terminated; the number read.
    virtual size_t ReadText(char* destination, size_t capacity);
    virtual int64_t Tell() = 0;
    virtual bool Seek(int64_t position) = 0;
    virtual bool IsEof() = 0;
    virtual bool IsOk() = 0;
};

class IGeoStream : public IGeoInputStream
{
public:
    virtual size_t Write(const void* source, size_t size, size_t count) = 0;
};

class IGeoReleasable
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IGeoReleasable() {}
};
} // namespace Geo
