#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include <algorithm>
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool DerivesFromNamed(const TypeRecord* type, const char* baseName)
{
    const TypeRecord* base = TypeManager::Get().FindTypeByName(baseName, false);
    return base != nullptr && type->IsDerivedFrom(base);
}

// The scripting host may configure a bucket per class; until it runs, no class has one.
int ConfiguredBucketOf(const TypeRecord*)
{
    return AwakeFromLoadQueue::kNoConfiguredBucket;
}

// The script execution order of a script host; 0 until the scripting host supplies them.
int ExecutionOrderOf(const Object*)
{
    return 0;
}
} // namespace

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket = dynamic_array<Item>(label);
}

void AwakeFromLoadQueue::Reserve(int bucket, size_t count)
{
    FAIL_IF(bucket < 0 || bucket >= kBucketCount, "Awake queue bucket %d does not exist", bucket);
    m_Buckets[bucket].reserve(count);
}

int AwakeFromLoadQueue::GetBucketOfType(const TypeRecord* type)
{
    if (type == nullptr)
        return kDefaultBucket;
    const int configured = ConfiguredBucketOf(type);
    if (configured >= 0 && configured < kBucketCount)
        return configured;
    if (DerivesFromNamed(type, "Transform"))
        return kTransformBucket;
    if (IsManagedObjectHostType(type))
        return kScriptHostBucket;
    if (DerivesFromNamed(type, "Collider"))
        return kColliderBucket;
    if (DerivesFromNamed(type, "Component"))
        return kComponentBucket;
    if (DerivesFromNamed(type, "GameManager"))
        return kManagerBucket;
    if (DerivesFromNamed(type, "Texture"))
        return kTextureBucket;
    return kDefaultBucket;
}

void AwakeFromLoadQueue::Add(Object& object)
{
    const TypeRecord* type = object.GetType();
    m_Buckets[GetBucketOfType(type)].push_back(Item{&object, object.GetInstanceID(), type});
}

void AwakeFromLoadQueue::AwakeAll(AwakeFromLoadMode mode)
{
    std::stable_sort(m_Buckets[kScriptHostBucket].begin(), m_Buckets[kScriptHostBucket].end(),
                     [](const Item& a, const Item& b)
                     {
                         const int orderA = ExecutionOrderOf(a.object);
                         const int orderB = ExecutionOrderOf(b.object);
                         if (orderA != orderB)
                             return orderA < orderB;
                         return a.instanceID > b.instanceID;
                     });
    for (dynamic_array<Item>& bucket : m_Buckets)
    {
        // Objects woken earlier may destroy later ones, or queue more: walk by index.
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            const Item item = bucket[i];
            Object* object = Object::IDToPointer(item.instanceID);
            if (object != nullptr && object == item.object)
                object->AwakeFromLoad(mode);
        }
        bucket.clear();
    }
}

void AwakeFromLoadQueue::Clear()
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket.clear();
}

bool AwakeFromLoadQueue::IsEmpty() const
{
    for (const dynamic_array<Item>& bucket : m_Buckets)
    {
        if (!bucket.empty())
            return false;
    }
    return true;
}

size_t AwakeFromLoadQueue::GetBucketSize(int bucket) const
{
    return bucket >= 0 && bucket < kBucketCount ? m_Buckets[bucket].size() : 0;
}

const AwakeFromLoadQueue::Item& AwakeFromLoadQueue::GetItem(int bucket, size_t index) const
{
    return m_Buckets[bucket][index];
}
