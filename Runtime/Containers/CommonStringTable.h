#pragma once
// Index of the common names (CommonStrings.h): finds the block's copy of a text so that texts
// equal to a common name are kept as pointers into the block. Built once at start-up and only
// read afterwards.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

class CommonStringTable
{
public:
    enum
    {
        kBucketCount = 21
    };

    explicit CommonStringTable(MemLabelId label);
    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

    // The text itself when it is null or already inside the common block (no hashing);
    // otherwise the block's copy of an equal text, or null.
    const char* Find(const char* text) const;
    // The same for a text of the given length, which need not be terminated.
    const char* Find(const char* text, size_t length) const;

    static uint32_t Hash(const char* text, size_t length);

private:
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };

    MemLabelId m_Label;
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

// The table, or null before start-up and after shutdown.
CommonStringTable* GetCommonStringTable();

// The common block's copy of a text of that length, or null when it is not a common name.
// Works before the table exists too (by a scan of the block).
const char* FindCommonString(const char* text, size_t length);
