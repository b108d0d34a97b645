/*
 * Turns the bits of a keyword set into sorted name lists and, through a name table, into 16-bit
 * integers that can be stored and read back. Writing goes from set to names to integers; reading
 * goes from integer through the reverse lookup to a name, which is then created in a keyword map.
 * Names are the only link, so keyword indices may differ between writer and reader.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include <algorithm>
#include "Runtime/Logging/LogAssert.h"

void KeywordSetToNames(const ShaderLocalKeywordSpace& space, const ShaderKeywordSet& set,
                       ShaderKeywordNames& globalNames, ShaderKeywordNames& localNames)
{
    globalNames.clear();
    localNames.clear();
    for (int index = set.FindFirst(); index >= 0; index = set.FindNext(index))
    {
        // The local map is asked first, so an index that both maps know counts as local only.
        if (const char* local = space.localMap.GetName(index))
        {
            localNames.emplace_back(local);
            continue;
        }
        const char* global = space.globalMap != nullptr ? space.globalMap->GetName(index) : nullptr;
        if (global != nullptr)
            globalNames.emplace_back(global);
        else
            TEVRA_LOG_ERROR("Requesting non existant keyword at index %d.", index);
    }
    // The set is walked in index order; sorting makes the lists, and the order in which names
    // enter a table, depend on the names alone.
    std::sort(globalNames.begin(), globalNames.end());
    std::sort(localNames.begin(), localNames.end());
}

int32_t StoredNameTable::Add(const char* name)
{
    // Adding A, B, A to an empty table gives 0, 1, 0: emplace leaves a known name's integer alone.
    const int32_t next = int32_t(m_Indices.size());
    return m_Indices.emplace(core::string(name), next).first->second;
}

StoredNameLookup::StoredNameLookup(const StoredNameTable& table)
{
    // The lookup keeps pointers into the table's strings, so the table must outlive it and keep
    // its entries.
    for (const StoredNameTable::Map::value_type& entry : table.GetIndices())
        m_Names.emplace(entry.second, entry.first.c_str());
}

const char* StoredNameLookup::Find(int32_t index) const
{
    auto found = m_Names.find(index);
    return found != m_Names.end() ? found->second : nullptr;
}

void WriteStoredKeywordIndices(StoredNameTable& table, const ShaderLocalKeywordSpace& space,
                               const ShaderKeywordSet& set, StoredKeywordIndices& globalIndices,
                               StoredKeywordIndices& localIndices)
{
    ShaderKeywordNames globalNames, localNames;
    KeywordSetToNames(space, set, globalNames, localNames);
    globalIndices.clear();
    localIndices.clear();
    for (const core::string& name : globalNames)
        globalIndices.push_back(uint16_t(table.Add(name.c_str())));
    for (const core::string& name : localNames)
        localIndices.push_back(uint16_t(table.Add(name.c_str())));
}

void ReadStoredKeywordIndices(const StoredNameLookup& names, ShaderLocalKeywordSpace& space,
                              const StoredKeywordIndices& globalIndices, const StoredKeywordIndices& localIndices,
                              ShaderKeywordSet& set)
{
    set.Reset();
    if (space.globalMap != nullptr)
    {
        for (uint16_t index : globalIndices)
        {
            if (const char* name = names.Find(index))
                set.Enable(space.globalMap->Create(name, kShaderKeywordTypeUserDefined));
        }
    }
    for (uint16_t index : localIndices)
    {
        if (const char* name = names.Find(index))
            set.Enable(space.localMap.Create(name, kShaderKeywordTypeUserDefined));
    }
}

void UpgradeStoredChannelBindings(int32_t& sourceMap, ShaderBindChannel* channels, size_t count)
{
    const uint32_t old = uint32_t(sourceMap);
    // For example 0x85 (bits 0, 2 and 7) becomes 0x0D (bits 0, 3 and 2).
    uint32_t upgraded = old & 0x3u;
    upgraded |= (old & 0x7Cu) << 1;  // bits 2-6 move up one
    upgraded |= (old & 0x80u) >> 5;  // bit 7 becomes bit 2
    upgraded |= (old & ~0xFFu) << 1; // bits 8 and above move up one
    sourceMap = int32_t(upgraded);
    for (size_t i = 0; i < count; ++i)
    {
        ShaderBindChannel& channel = channels[i];
        // Matches the bit moves above: 7 becomes 2, 2 to 6 become 3 to 7, and 0, 1 and negative
        // values stay. Running the upgrade twice would renumber twice.
        if (channel.source == 7)
            channel.source = 2;
        else if (channel.source > 1)
            channel.source = int8_t(channel.source + 1);
        if (channel.target == 1)
            channel.target = 3;
        else if (channel.target == 2)
            channel.target = 1;
        else if (channel.target > 2)
            channel.target = int8_t(channel.target + 1);
        // Tests the new number, so this is old source 7. It has to follow the target step, which
        // would turn a 2 into 1.
        if (channel.source == 2)
            channel.target = 2;
    }
}
