#pragma once
// The process's global shader keywords: each name gets the next index the first time it is
// created, and keeps it. Keyword sets address a keyword by that index.
//
//   int32_t index = ShaderGlobalKeywordMap::Create("FOG_LINEAR"); // same index on every call
//   ShaderGlobalKeywordMap::Find("UNKNOWN");                        // -1
#include <cstdint>

namespace ShaderGlobalKeywordMap
{
// The index of the named keyword, created when new; -1 for a null or empty name.
int32_t Create(const char* name);
// The index of the named keyword, or -1 when it does not exist.
int32_t Find(const char* name);
// The number of keywords created so far.
uint32_t GetCount();
} // namespace ShaderGlobalKeywordMap
