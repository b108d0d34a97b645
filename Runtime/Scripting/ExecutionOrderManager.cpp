#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

void ExecutionOrderManager::RegisterAwakeBucket(const TypeRecord* type, int bucket, int order)
{
    FAIL_IF(type == nullptr || type->runtimeTypeIndex >= kMaxTypeIndex,
            "An awake bucket can only be registered for a numbered class");
    FAIL_IF(bucket < 0 || bucket > kNoAwakeBucket, "Awake bucket %d of class %s does not exist", bucket,
            type->className);
    m_Entries[type->runtimeTypeIndex].bucket = static_cast<int8_t>(bucket);
    m_Entries[type->runtimeTypeIndex].order = order;
}

int ExecutionOrderManager::GetAwakeBucket(const TypeRecord* type) const
{
    if (type == nullptr || type->runtimeTypeIndex >= kMaxTypeIndex)
        return kNoAwakeBucket;
    return m_Entries[type->runtimeTypeIndex].bucket;
}

int ExecutionOrderManager::GetExecutionOrder(int32_t, const TypeRecord* type) const
{
    if (type == nullptr || type->runtimeTypeIndex >= kMaxTypeIndex)
        return 0;
    return m_Entries[type->runtimeTypeIndex].order;
}

void ExecutionOrderManager::Clear()
{
    for (Entry& entry : m_Entries)
        entry = Entry();
}

ExecutionOrderManager& GetExecutionOrderManager()
{
    static ExecutionOrderManager s_Manager;
    return s_Manager;
}
