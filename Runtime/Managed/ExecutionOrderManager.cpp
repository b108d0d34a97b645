/*
 * Keeps two numbers per engine class in a table indexed by runtime type index, and turns an
 * instance ID into an execution order. The table lookups share one rule: a null type, a type
 * without an index or an index past the end reads as unset. Orders of objects go through OrderOf,
 * which picks the installed host function or the table, and Compare builds a sort predicate on the
 * result.
 */
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

ExecutionOrderManager::ExecutionOrderManager() : m_Entries(MemLabelId{kMemScriptManagerId}) {}

void ExecutionOrderManager::Initialize(uint32_t classCount)
{
    // Emptying first makes the resize write each entry, so values from an earlier fill do not
    // survive a second call.
    m_Entries.clear();
    m_Entries.resize_initialized(classCount, Entry{kNoAwakeGroup, 0});
}

void ExecutionOrderManager::Clear()
{
    m_Entries.clear();
    m_Entries.shrink_to_fit();
}

void ExecutionOrderManager::SetClassOrders(const TypeRecord* type, int awakeGroup, int executionOrder)
{
    if (type == nullptr || !type->HasRuntimeTypeIndex())
        return;
    FAIL_IF(awakeGroup < 0 || awakeGroup > kNoAwakeGroup, "Awake group %d of class %s does not exist", awakeGroup,
            type->className);
    // With 40 entries and index 50 the table grows to 51, and entries 40 to 49 read as unset.
    const uint32_t index = type->runtimeTypeIndex;
    // Entries added for a higher index are unset: a zero group would move the objects of every
    // class in between into group 0.
    if (index >= m_Entries.size())
        m_Entries.resize_initialized(index + 1, Entry{kNoAwakeGroup, 0});
    m_Entries[index] = Entry{awakeGroup, executionOrder};
}

int ExecutionOrderManager::GetAwakeGroup(const TypeRecord* type) const
{
    if (type == nullptr || !type->HasRuntimeTypeIndex() || type->runtimeTypeIndex >= m_Entries.size())
        return kNoAwakeGroup;
    return m_Entries[type->runtimeTypeIndex].awakeGroup;
}

int ExecutionOrderManager::ClassOrder(const TypeRecord* type) const
{
    if (type == nullptr || !type->HasRuntimeTypeIndex() || type->runtimeTypeIndex >= m_Entries.size())
        return 0;
    return m_Entries[type->runtimeTypeIndex].executionOrder;
}

int ExecutionOrderManager::OrderOf(int32_t instanceID, const TypeRecord* type) const
{
    Object* object = PPtr<Object>::FromInstanceID(instanceID);
    if (object == nullptr)
        return 0;
    // The type passed by the caller is ignored for a script host, even when no host function is
    // installed.
    if (IsManagedObjectHostType(object->GetType()))
        return m_HostOrder != nullptr ? m_HostOrder(*object) : ClassOrder(object->GetType());
    return ClassOrder(type != nullptr ? type : object->GetType());
}

int ExecutionOrderManager::GetExecutionOrder(int32_t instanceID) const
{
    return OrderOf(instanceID, nullptr);
}

int ExecutionOrderManager::GetExecutionOrderForType(int32_t instanceID, const TypeRecord* type) const
{
    return OrderOf(instanceID, type);
}

// Equal orders give false both ways, as std::sort requires. An ID that does not resolve counts as
// 0, so it sorts after -100 and before 100.
bool ExecutionOrderManager::Compare(int32_t instanceIDA, int32_t instanceIDB)
{
    const ExecutionOrderManager& manager = GetExecutionOrderManager();
    return manager.GetExecutionOrder(instanceIDA) < manager.GetExecutionOrder(instanceIDB);
}

ExecutionOrderManager& GetExecutionOrderManager()
{
    static ExecutionOrderManager s_Manager;
    return s_Manager;
}
