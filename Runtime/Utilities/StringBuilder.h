#pragma once
// A text builder that appends into fixed-size blocks (no copying as it grows) and joins them
// once at the end.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

class StringBuilder
{
public:
    explicit StringBuilder(size_t blockSize = 512, MemLabelId label = kMemString);
    ~StringBuilder();
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    StringBuilder& append(const char* data, size_t length);
    StringBuilder& append(const char* text);
    StringBuilder& append(const core::string& text) { return append(text.c_str(), text.size()); }
    // The integer's decimal text (as IntToString).
    StringBuilder& append(int32_t value);

    StringBuilder& operator<<(const char* text) { return append(text); }
    StringBuilder& operator<<(const core::string& text) { return append(text); }
    StringBuilder& operator<<(int32_t value) { return append(value); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    // Everything appended, as one string with the builder's label.
    core::string ToString() const;
    // Drops the text and frees the blocks.
    void clear();

private:
    struct Block
    {
        char* data;
        size_t size;
        size_t capacity;
    };

    size_t m_BlockSize;
    MemLabelId m_Label;
    size_t m_Size = 0;
    dynamic_array<Block> m_Blocks;
};
