#pragma once
// The base of the handlers that supply a web request's body: a byte source read from its start
// (after a rewind) in pieces. Reference counted (the request holds one reference).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/CoreString.h"

class UploadHandler
{
public:
    UploadHandler() = default;
    virtual ~UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    virtual void Rewind() = 0;
    // The next bytes, at most size of them (size receives how many); null at the end.
    virtual const uint8_t* GetData(size_t& size) = 0;
    virtual void Advance(size_t count) = 0;
    virtual uint64_t GetRemainingLength() const = 0;
    virtual uint64_t GetBytesSent() const = 0;
    virtual float GetProgress() const = 0;

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const core::string& type) { m_ContentType = type; }

private:
    std::atomic<uint32_t> m_ReferenceCount{1};
    core::string m_ContentType;
};
