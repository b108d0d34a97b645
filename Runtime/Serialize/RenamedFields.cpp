#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
struct RenamedField
{
    core::string className;
    core::string oldName;
    core::string newName;
};

struct RenamedFieldTable
{
    explicit RenamedFieldTable(MemLabelId label) : fields(label) {}

    Mutex mutex;
    dynamic_array<RenamedField> fields;
};

RuntimeStatic<RenamedFieldTable> s_Table(kMemSerialization, alignof(RenamedFieldTable), "Serialize", "RenamedFields");
} // namespace

void RegisterRenamedField(const char* className, const char* oldName, const char* newName)
{
    FAIL_IF(className == nullptr || oldName == nullptr || newName == nullptr,
            "RegisterRenamedField needs a class name, an old name and a new name");
    RenamedFieldTable& table = *s_Table;
    Mutex::AutoLock lock(table.mutex);
    for (const RenamedField& field : table.fields)
    {
        if (field.className == className && field.oldName == oldName && field.newName == newName)
            return;
    }
    RenamedField& field = table.fields.emplace_back();
    field.className.assign(className);
    field.oldName.assign(oldName);
    field.newName.assign(newName);
}

bool FindRenamedFieldOldName(const char* className, const char* newName, size_t n, core::string& oldName)
{
    if (className == nullptr || newName == nullptr)
        return false;
    RenamedFieldTable* table = s_Table.GetIfCreated();
    if (table == nullptr)
        return false;
    Mutex::AutoLock lock(table->mutex);
    for (const RenamedField& field : table->fields)
    {
        if (field.className == className && field.newName == newName)
        {
            if (n == 0)
            {
                oldName.assign(field.oldName);
                return true;
            }
            --n;
        }
    }
    return false;
}

void ClearRenamedFields()
{
    RenamedFieldTable* table = s_Table.GetIfCreated();
    if (table == nullptr)
        return;
    Mutex::AutoLock lock(table->mutex);
    table->fields.clear_dealloc();
}
