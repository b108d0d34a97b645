#pragma once
// A text that is set once and read often (object names, type-tree names), stored as one
// pointer: into the block of common names (no allocation, no count), or 8 bytes into a shared
// heap block {reference count, label, characters, zero} that copies share and the last
// release frees with the label stored in the block.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

class ConstantString
{
public:
    // The empty common text.
    ConstantString();
    ConstantString(const char* text, MemLabelId label);
    ConstantString(const char* text, size_t length, MemLabelId label);
    ConstantString(const ConstantString& other);
    ConstantString(ConstantString&& other) noexcept;
    ~ConstantString();

    ConstantString& operator=(const ConstantString& other);
    ConstantString& operator=(ConstantString&& other) noexcept;

    // A text equal to a common name points at the common block; any other text gets a heap
    // block of its own with the label. The source may be this string's own text. Null
    // assigns the empty text.
    void assign(const char* text, MemLabelId label);
    void assign(const char* text, size_t length, MemLabelId label);

    const char* c_str() const { return m_Buffer; }
    size_t size() const;
    bool empty() const { return m_Buffer[0] == 0; }

    bool operator==(const ConstantString& other) const;
    bool operator!=(const ConstantString& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    // True when the text is a shared heap copy rather than a common name.
    bool owns_heap_text() const;
    // The number of ConstantStrings sharing a heap text; 0 for common names.
    int32_t get_reference_count() const;

private:
    void acquire() const;
    void release();

    const char* m_Buffer;
};
