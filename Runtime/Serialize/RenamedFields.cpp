/*
 * Keeps (class, old name, new name) entries in registration order and finds the older names of a
 * field by a linear walk under the table's mutex. Registering through the free function uses the
 * engine's table directly, while looking up and clearing touch it only when it was already
 * created.
 */
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<RenamedFieldTable> s_RenamedFieldsGlobal(kMemSerialization, alignof(RenamedFieldTable), "Serialize",
                                                        "RenamedFields");
} // namespace

void RenamedFieldTable::Register(const char* className, const char* oldName, const char* newName)
{
    FAIL_IF(className == nullptr || oldName == nullptr || newName == nullptr,
            "RegisterRenamedField needs a class name, an old name and a new name");
    Mutex::AutoLock lock(m_Mutex);
    // An exact triple is stored once; otherwise a caller that counts n up would be given the same
    // old name twice.
    for (const Entry& field : m_Fields)
    {
        if (field.className == className && field.oldName == oldName && field.newName == newName)
            return;
    }
    Entry& field = m_Fields.emplace_back();
    field.className.assign(className);
    field.oldName.assign(oldName);
    field.newName.assign(newName);
}

bool RenamedFieldTable::FindOldName(const char* className, const char* newName, size_t n, core::string& oldName) const
{
    if (className == nullptr || newName == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    for (const Entry& field : m_Fields)
    {
        if (field.className == className && field.newName == newName)
        {
            // n counts matches, not entries: with old names "a" and "b" for one field, n = 1
            // passes over "a" and copies "b", and n = 2 runs out and answers false.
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

void RenamedFieldTable::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Fields.clear_dealloc();
}

void RegisterRenamedField(const char* className, const char* oldName, const char* newName)
{
    s_RenamedFieldsGlobal->Register(className, oldName, newName);
}

bool FindRenamedFieldOldName(const char* className, const char* newName, size_t n, core::string& oldName)
{
    RenamedFieldTable* table = s_RenamedFieldsGlobal.GetIfCreated();
    return table != nullptr && table->FindOldName(className, newName, n, oldName);
}

void ClearRenamedFields()
{
    if (RenamedFieldTable* table = s_RenamedFieldsGlobal.GetIfCreated())
        table->Clear();
}
