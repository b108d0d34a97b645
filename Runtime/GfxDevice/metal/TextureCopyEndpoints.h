#pragma once
// The two Metal textures of a texture copy and how much of them a copy may take: the slices and
// levels both have, the smallest level size of the source's format, and whether blits can do
// the copy or it must convert by drawing. Built on the stack by each copy; holds references to
// both textures for its lifetime.
//
//   TextureCopyEndpoints copy(srcID, dstID, 1); // a region copy: never converts by drawing
//   if (copy.source == nullptr || copy.destination == nullptr) return;
#include <cstdint>

class MTLTexture;
typedef uint32_t TextureID;

struct TextureCopyEndpoints
{
    // options bit 0: the copy must not convert by drawing (region copies).
    TextureCopyEndpoints(MTLTexture* sourceTexture, MTLTexture* destinationTexture, uint32_t options);
    // The textures of two IDs: the source entry's secondary (resolved) texture when it has one,
    // the destination entry's texture; nothing when either ID has no entry.
    TextureCopyEndpoints(TextureID sourceId, TextureID destinationId, uint32_t options);
    ~TextureCopyEndpoints();
    TextureCopyEndpoints(const TextureCopyEndpoints&) = delete;
    TextureCopyEndpoints& operator=(const TextureCopyEndpoints&) = delete;

    MTLTexture* source = nullptr;      // retained
    MTLTexture* destination = nullptr; // retained
    TextureID destinationID = 0;
    uint32_t sliceCount = 0;
    int32_t mipCount = 0;
    uint32_t minimumCopySize = 0;
    bool compatible = false;

private:
    void Fill(MTLTexture* sourceTexture, MTLTexture* destinationTexture, uint32_t options);
};
