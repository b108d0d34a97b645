#pragma once
// Allocations cut one after another from a buffer the caller owns: null once the buffer is full
// (nothing changes then); Deallocate does nothing.
#include <cstdint>
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"

namespace skelvor::memory
{
class InPlaceAllocator : public RuntimeBaseAllocator
{
public:
    InPlaceAllocator(void* buffer, size_t size)
        : m_Cursor(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size)
    {
    }
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    // The next free byte (before alignment).
    uint8_t* GetCursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor;
    uint8_t* m_Start;
    size_t m_Size;
};
} // namespace skelvor::memory
