/*
 * Both functions use one seed, so a 56-byte key hashes alike through either.
 */
#include "Runtime/Serialize/GfxDoubleCache.h"
#define XXH_INLINE_ALL
#include <xxhash.h>

uint32_t GfxGenericHashBytes(const void* bytes, size_t size)
{
    return XXH32(bytes, size, 0x8f37154b);
}

uint32_t GfxGenericHashBytes56(const void* bytes)
{
    return XXH32(bytes, 56, 0x8f37154b);
}
