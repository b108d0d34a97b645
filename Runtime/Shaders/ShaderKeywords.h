#pragma once
// Conversions between keyword sets and keyword names: the names of a set (for logs and for the
// stored shader form), the stored form's per-pass name table with the 16-bit keyword lists of its
// sub-programs, and the renumbering of stored vertex channel bindings of older data.
//
//   KeywordSetToNames(space, variant.keywords, globalNames, localNames);   // each sorted
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"

typedef std::vector<core::string, stl_allocator<core::string, kMemShaderId>> ShaderKeywordNames;

// Clears both lists, then puts the name of every set index into the local list (the space's local
// map knows it) or the global list; an index neither knows is logged and skipped. Both lists end
// sorted byte-wise.
void KeywordSetToNames(const ShaderLocalKeywordSpace& space, const ShaderKeywordSet& set,
                       ShaderKeywordNames& globalNames, ShaderKeywordNames& localNames);

// A stored pass's name table ("m_NameIndices"): every parameter and keyword name its
// sub-programs use, with the integer that stands for it. Names get integers in order of first
// appearance.
class StoredNameTable
{
public:
    typedef std::map<core::string, int32_t, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, int32_t>, kMemShaderId>>
        Map;

    void Clear() { m_Indices.clear(); }
    // The name's integer, a new one (the table's size) when the name is new.
    int32_t Add(const char* name);
    const Map& GetIndices() const { return m_Indices; }
    Map& GetIndices() { return m_Indices; }

private:
    Map m_Indices;
};

// The reverse of a name table, for reading: integer to name.
class StoredNameLookup
{
public:
    explicit StoredNameLookup(const StoredNameTable& table);
    // The name, or null for an integer the table does not hold.
    const char* Find(int32_t index) const;

private:
    std::map<int32_t, const char*, std::less<int32_t>,
             stl_allocator<std::pair<const int32_t, const char*>, kMemShaderId>>
        m_Names;
};

typedef std::vector<uint16_t, stl_allocator<uint16_t, kMemShaderId>> StoredKeywordIndices;

// A sub-program's keyword set as the two stored lists of name-table integers, in sorted name order.
void WriteStoredKeywordIndices(StoredNameTable& table, const ShaderLocalKeywordSpace& space,
                               const ShaderKeywordSet& set, StoredKeywordIndices& globalIndices,
                               StoredKeywordIndices& localIndices);
// The reverse: the set is cleared, then each listed name is created in its map (global or the
// space's local one) and its bit set. Integers the table does not hold, and names a map refuses,
// set nothing.
void ReadStoredKeywordIndices(const StoredNameLookup& names, ShaderLocalKeywordSpace& space,
                              const StoredKeywordIndices& globalIndices, const StoredKeywordIndices& localIndices,
                              ShaderKeywordSet& set);

// One stored vertex channel binding.
// A binding that a read adds starts as all-one bytes until its stored values arrive.
struct ShaderBindChannel
{
    int8_t source = -1;
    int8_t target = -1;
};

// Data written before the vertex channel numbering gained a channel at position 2: the source
// map and each binding are renumbered to the current channels.
void UpgradeStoredChannelBindings(int32_t& sourceMap, ShaderBindChannel* channels, size_t count);
