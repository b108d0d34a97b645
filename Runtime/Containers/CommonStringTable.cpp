/*
 * Finds the common block's own copy of a text through a small hash table. The constructor files
 * every text of the block under its hash, and Find hashes its argument the same way and searches
 * one bucket. Callbacks create and delete the single table; FindCommonString uses it while it
 * exists and scans the block otherwise.
 */
#include "Runtime/Containers/CommonStringTable.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

static CommonStringTable* s_CommonStringTable = nullptr;

// A common text equals (text, length) when it has exactly that length and those bytes.
static bool IsSameText(const char* common, const char* text, size_t length)
{
    // The length is checked first, reading at most length + 1 bytes: for a length of 3, a longer
    // common text yields 4 and is rejected before memcmp.
    return strnlen(common, length + 1) == length && memcmp(common, text, length) == 0;
}

uint32_t CommonStringTable::Hash(const char* text, size_t length)
{
    // 32-bit FNV-1a.
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<uint8_t>(text[i])) * 16777619u;
    return hash;
}

CommonStringTable::CommonStringTable(MemLabelId label) : m_Label(label)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.set_memory_label(m_Label);
    // Stepping over the terminator advances by at least 1, so the closing empty text is indexed as
    // well and the walk ends.
    for (const char* text = kCommonStringBlock; text < kCommonStringBlock + kCommonStringBlockSize;
         text += strlen(text) + 1)
    {
        const uint32_t hash = Hash(text, strlen(text));
        m_Buckets[hash % kBucketCount].push_back(Entry{hash, text});
    }
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.shrink_to_fit();
}

const char* CommonStringTable::Find(const char* text) const
{
    // Any pointer into the block is returned as it is, even one to the tail of a name.
    if (text == nullptr || IsCommonString(text))
        return text;
    return Find(text, strlen(text));
}

const char* CommonStringTable::Find(const char* text, size_t length) const
{
    if (text == nullptr)
        return nullptr;
    // A pointer into the block is its own common copy only when the block's text there has
    // exactly this length; a shorter slice of a common name is an ordinary text.
    if (IsCommonString(text) && strnlen(text, length + 1) == length)
        return text;
    const uint32_t hash = Hash(text, length);
    const dynamic_array<Entry>& bucket = m_Buckets[hash % kBucketCount];
    for (size_t i = 0; i < bucket.size(); ++i)
    {
        const Entry& entry = bucket[i];
        // Different hashes share buckets, 5 and 26 both landing in bucket 5, so the full hash is
        // compared before the characters.
        if (entry.hash == hash && IsSameText(entry.text, text, length))
            return entry.text;
    }
    return nullptr;
}

CommonStringTable* GetCommonStringTable()
{
    return s_CommonStringTable;
}

const char* FindCommonString(const char* text, size_t length)
{
    if (const CommonStringTable* table = s_CommonStringTable)
        return table->Find(text, length);
    if (text == nullptr)
        return nullptr;
    for (const char* common = kCommonStringBlock; common < kCommonStringBlock + kCommonStringBlockSize;
         common += strlen(common) + 1)
        if (IsSameText(common, text, length))
            return common;
    return nullptr;
}

static void CreateCommonStringTable(void*)
{
    // A repeated call keeps the existing table, so pointers to it stay good.
    if (s_CommonStringTable == nullptr)
        s_CommonStringTable = TEVRA_NEW_ALIGNED(CommonStringTable, kMemString, 8)(kMemString);
}

static void DestroyCommonStringTable(void*)
{
    TEVRA_DELETE(s_CommonStringTable, kMemString);
    // Cleared so that later look-ups fall back to the scan instead of reading the deleted table.
    s_CommonStringTable = nullptr;
}

static StaticCallbackNode s_CommonStringTableNode(CreateCommonStringTable, DestroyCommonStringTable,
                                                  kStaticCallbackOrderEarly);
