#pragma once
// Tevra.Collections.NativeArrayView: a view of native memory that script code reads and writes in
// place (nothing is copied): its address, its length in elements and the code of the allocator
// that owns it (Tevra.Collections.Allocator). The engine hands such views over memory it owns
// (allocator None: script code never frees them).
//
//   const NativeArrayView indices = context.get_visibleIndices();
//   int32_t* visible = static_cast<int32_t*>(indices.GetUnsafePtr());
//   for (int32_t i = 0; i < indices.get_Length(); ++i) ...
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct NativeArrayView
{
    OSK_STRUCT;
    intptr_t m_Buffer;
    int32_t m_Length;
    int32_t m_AllocatorLabel;

    // A view over existing memory, which stays the owner's.
    static NativeArrayView ConvertExistingDataToNativeArray(intptr_t dataPointer, int32_t length, int32_t allocator);
    int32_t get_Length() const { return m_Length; }
    void* GetUnsafePtr() const { return reinterpret_cast<void*>(m_Buffer); }
    // Whether the view names memory.
    bool get_IsCreated() const { return m_Buffer != 0; }
};
static_assert(sizeof(NativeArrayView) == 16, "an address, a length and an allocator code");
} // namespace TevraEngine
