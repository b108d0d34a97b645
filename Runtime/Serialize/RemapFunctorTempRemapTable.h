#pragma once
// The remap list of object cloning and the reference remapper over it. The list holds one
// (source instance ID, clone instance ID) pair per produced object, sorted by source ID once
// everything was produced; the remapper answers the clone's ID for a source ID in the list and
// leaves every other ID alone, so that references inside the cloned set point at the clones and
// references outside it (assets, other scene objects) are unchanged.
//
//   TempRemapTable remap(kMemTempAlloc);
//   remap.push_back({source->GetInstanceID(), clone->GetInstanceID()});
//   SortTempRemapTable(remap);
//   RemapFunctorTempRemapTable functor(remap);
//   PPtrRemapTransfer transfer(&functor, true, kTransferNoHierarchyLinks | kTransferNoScriptCallbacks);
//   clone->VirtualTransfer(transfer);
#include <cstdint>
#include <utility>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

typedef std::pair<int32_t, int32_t> TempRemapEntry;
typedef dynamic_array<TempRemapEntry> TempRemapTable;

// Sorts the pairs by source ID, ascending.
void SortTempRemapTable(TempRemapTable& table);
// The pair of a source ID in a sorted table (binary search), or null.
const TempRemapEntry* FindInTempRemapTable(const TempRemapTable& table, int32_t sourceInstanceID);

class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    // The table must stay sorted and alive while the functor is used.
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}

    int32_t RemapID(int32_t oldInstanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};
