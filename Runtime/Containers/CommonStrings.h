#pragma once
// The engine's built-in block of common names: 107 zero-terminated texts laid out back to back,
// then an empty text. Type names and field names equal to one of them are stored as pointers
// into this block and never allocate. A pointer counts as common when it lies inside the block.
#include <cstddef>
#include <cstdint>
#include <functional>

enum
{
    kCommonStringCount = 108, // the empty text included
    kCommonStringBlockSize = 1162,
};

extern const char kCommonStringBlock[];

inline bool IsCommonString(const char* text)
{
    return std::greater_equal<const char*>()(text, kCommonStringBlock) &&
           std::less<const char*>()(text, kCommonStringBlock + kCommonStringBlockSize);
}

// The empty text at the end of the block.
inline const char* GetCommonEmptyString()
{
    return kCommonStringBlock + kCommonStringBlockSize - 1;
}
