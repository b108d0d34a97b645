#include "Runtime/Serialize/ClassIDRemapTable.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/HashMap.h"

namespace
{
typedef core::hash_map<int32_t, int32_t> RemapTable;
// Allocated while filled; nothing is left for the memory manager to see at exit.
RemapTable* s_Table = nullptr;
} // namespace

void BuildClassIDRemapTable()
{
    ClearClassIDRemapTable();
    s_Table = TEVRA_NEW(RemapTable, kMemSerialization)(kMemSerialization);
    RemapTable& table = *s_Table;
    if (!TypeManager::IsCreated())
        return;
    const RuntimeTypeArray& types = TypeManager::Get().GetRuntimeTypes();
    for (uint32_t i = 0; i < types.count; ++i)
    {
        const TypeRecord* type = types.types[i];
        if (type == nullptr)
            continue;
        if (const FormerClassIDList* list = GetFormerClassIDs(type))
        {
            for (int32_t k = 0; k < list->count; ++k)
                table[list->classIDs[k]] = type->persistentTypeID;
        }
        if (const int32_t* former = GetFormerClassID(type))
            table[*former] = type->persistentTypeID;
    }
}

void ClearClassIDRemapTable()
{
    TEVRA_DELETE(s_Table, kMemSerialization);
    s_Table = nullptr;
}

int32_t RemapClassID(int32_t classID)
{
    if (classID < 0)
        return -1;
    if (s_Table == nullptr)
        return classID;
    auto found = s_Table->find(classID);
    return found != s_Table->end() ? found->second : classID;
}
