/*
 * Hashes a keyword set's raw words, so equal sets hash alike.
 */
#include "Runtime/Shaders/ShaderKeywordSet.h"
#define XXH_INLINE_ALL
#include <xxhash.h>

uint32_t ShaderKeywordSet::GetHash() const
{
    return XXH32(words, sizeof(words), 0x8F37154Bu);
}
