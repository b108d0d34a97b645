#include "Runtime/Graphics/TextureDecrunch.h"

uint8_t* DecrunchTextureData(const uint8_t* /*stream*/, uint64_t& /*size*/, TextureFormat& /*format*/, int /*mipCount*/,
                             int /*width*/, int /*height*/, int /*imageCount*/, MemLabelId /*label*/, int /*firstMip*/)
{
    // No crunch decompressor yet: every crunched texture fails to decompress.
    return nullptr;
}
