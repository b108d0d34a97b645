#pragma once
// The process-wide allocator of texture IDs. An ID is 11 plus a handle; 0 names no texture. A
// freed ID goes to the back of a queue and is handed out again only once more than 1024 other
// freed IDs wait behind it, so that a stale ID held somewhere does not name a new texture soon.
// Any thread.
#include <cstdint>

typedef uint32_t TextureID;

namespace TextureIdAllocator
{
constexpr uint32_t kIdBase = 11;
constexpr int kReuseDelay = 1024;

// 0 (logged) when the handles run out.
TextureID Alloc();
// 0 is ignored; an ID that is not live is refused (logged).
void Free(TextureID id);
// Engine cleanup: releases the handles' storage; IDs start over afterwards.
void Cleanup();
} // namespace TextureIdAllocator
