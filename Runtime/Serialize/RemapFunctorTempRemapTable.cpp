/*
 * Sorts the clone pairs by source ID and finds them by binary search, which gives right answers
 * only on a table sorted first.
 */
#include "Runtime/Serialize/RemapFunctorTempRemapTable.h"
#include <algorithm>

void SortTempRemapTable(TempRemapTable& table)
{
    std::sort(table.begin(), table.end(),
              [](const TempRemapEntry& a, const TempRemapEntry& b) { return a.first < b.first; });
}

const TempRemapEntry* FindInTempRemapTable(const TempRemapTable& table, int32_t sourceInstanceID)
{
    // lower_bound stops at the first entry not below the ID: with sources 4 and 8, asking for 6
    // lands on 8, hence the equality test.
    const TempRemapEntry* found =
        std::lower_bound(table.begin(), table.end(), sourceInstanceID,
                         [](const TempRemapEntry& entry, int32_t id) { return entry.first < id; });
    if (found == table.end() || found->first != sourceInstanceID)
        return nullptr;
    return found;
}

int32_t RemapFunctorTempRemapTable::RemapID(int32_t oldInstanceID, uint32_t)
{
    const TempRemapEntry* entry = FindInTempRemapTable(m_Table, oldInstanceID);
    return entry != nullptr ? entry->second : oldInstanceID;
}
