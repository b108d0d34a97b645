#pragma once
// A Metal buffer: bytes of the given length. contents() answers the bytes for shared and managed
// storage and null for private storage (its bytes are reached only through blits).
#include "Platform/Metal/MTLResource.h"

class MTLTexture;
class MTLTextureDescriptor;

class MTLBuffer : public MTLResource
{
public:
    MTLBuffer(MTLDevice* device, uint64_t length, uint32_t options, MTLHeap* heap = nullptr);
    const char* className() const override { return "MTLBuffer"; }
    const char* protocolName() const override { return "MTLBuffer"; }

    uint64_t length() const { return m_Length; }
    void* contents() const;
    // Managed storage's note that the CPU wrote a range (nothing to do here).
    void didModifyRange(uint64_t /*location*/, uint64_t /*length*/) {}
    // A linear texture over the buffer's bytes from offset with the given row pitch; null
    // (logged) when the rows do not fit or the descriptor asks for more than one level.
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor, uint64_t offset, uint64_t bytesPerRow);

private:
    uint64_t m_Length;
};
