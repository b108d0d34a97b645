#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PendingObjectTable.h"
#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Scripting/ScriptExecutionContextScope.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// How many entries ahead the awake walk fetches objects.
const size_t kAwakePrefetchDistance = 32;

// The scripting host's execution context is saved and cleared while objects wake, so that script
// code run by an awake call does not see the context of whoever triggered the load.
using AwakeScope = ScriptExecutionContextScope;
} // namespace

Object* AwakeFromLoadQueue::Resolve(const Item& item) const
{
    if (m_Registered && Object::GetUnregistrationCount() == m_UnregistrationsAtRegistration)
        return item.object;
    return PPtr<Object>::FromInstanceID(item.instanceID);
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket = dynamic_array<Item>(label);
    std::fill(std::begin(m_ClassBuckets), std::end(m_ClassBuckets), int8_t(-1));
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (int bucket = 1; bucket < kBucketCount; ++bucket)
        m_Buckets[bucket].reserve(count);
}

void AwakeFromLoadQueue::Reserve(int bucket, size_t count)
{
    FAIL_IF(bucket < 0 || bucket >= kBucketCount, "Awake queue bucket %d does not exist", bucket);
    m_Buckets[bucket].reserve(count);
}

namespace
{
// The bucket the execution-order table names for the class, -1 when none.
int ConfiguredBucket(const TypeRecord* type)
{
    const int configured = GetExecutionOrderManager().GetAwakeGroup(type);
    return configured >= 0 && configured < AwakeFromLoadQueue::kBucketCount ? configured : -1;
}

// The bucket that follows from the class's place in the class hierarchy.
int BucketByClass(const TypeRecord* type)
{
    if (type->IsDerivedFromNamed("Transform"))
        return AwakeFromLoadQueue::kTransformBucket;
    if (IsManagedObjectHostType(type))
        return AwakeFromLoadQueue::kScriptHostBucket;
    if (type->IsDerivedFromNamed("Collider"))
        return AwakeFromLoadQueue::kColliderBucket;
    if (type->IsDerivedFromNamed("Component"))
        return AwakeFromLoadQueue::kComponentBucket;
    if (type->IsDerivedFromNamed("GameManager"))
        return AwakeFromLoadQueue::kManagerBucket;
    if (type->IsDerivedFromNamed("Texture"))
        return AwakeFromLoadQueue::kTextureBucket;
    return AwakeFromLoadQueue::kDefaultBucket;
}
} // namespace

int AwakeFromLoadQueue::GetBucket(const TypeRecord* type)
{
    if (type == nullptr)
        return kDefaultBucket;
    const int configured = ConfiguredBucket(type);
    return configured >= 0 ? configured : BucketByClass(type);
}

int AwakeFromLoadQueue::BucketOf(const TypeRecord* type)
{
    if (type == nullptr || !type->HasRuntimeTypeIndex() || type->runtimeTypeIndex >= kMaxRuntimeTypeCount)
        return GetBucket(type);
    // The table's choice may change between two objects; the class hierarchy cannot, so the
    // bucket found by base-class names is looked up once per class, not once per object.
    const int configured = ConfiguredBucket(type);
    if (configured >= 0)
        return configured;
    int8_t& known = m_ClassBuckets[type->runtimeTypeIndex];
    if (known < 0)
        known = static_cast<int8_t>(BucketByClass(type));
    return known;
}

AwakeFromLoadQueue::Item AwakeFromLoadQueue::ItemOf(Object& object)
{
    return Item{&object, object.GetType(), object.GetInstanceID(), false};
}

void AwakeFromLoadQueue::NoteClass(BucketTraits& traits, const TypeRecord* type)
{
    traits.mayHoldTransforms |= type == nullptr || type->IsDerivedFrom(TypeOf<Transform>());
    traits.mayHoldGameObjects |= type == nullptr || type->IsDerivedFrom(TypeOf<GameObject>());
}

void AwakeFromLoadQueue::Append(int bucket, const Item& item)
{
    BucketTraits& traits = m_Traits[bucket];
    NoteClass(traits, item.type);
    NoteID(traits, item.instanceID);
    m_Buckets[bucket].push_back(item);
}

void AwakeFromLoadQueue::Add(Object& object)
{
    ForgetRegistration();
    const Item item = ItemOf(object);
    Append(BucketOf(item.type), item);
}

void AwakeFromLoadQueue::AddCreated(Object& object, int32_t instanceID, const TypeRecord* type)
{
    ForgetRegistration();
    Append(BucketOf(type), Item{&object, type, instanceID, true});
}

void AwakeFromLoadQueue::AddPending(const PendingObjectTable& pending)
{
    ForgetRegistration();
    // A load makes its objects class by class: neighbours of one class form a run, whose bucket
    // is found once and whose items go in together (nothing runs between two objects of one call
    // that could change the table).
    pending.ForEachRun(
        [this](const PendingObjectTable::Entry* run, size_t count)
        {
            const TypeRecord* type = run->type != nullptr ? run->type : run->object->GetType();
            const int bucket = BucketOf(type);
            BucketTraits& traits = m_Traits[bucket];
            NoteClass(traits, type);
            dynamic_array<Item>& items = m_Buckets[bucket];
            const size_t at = items.size();
            items.resize_uninitialized(at + count);
            Item* item = items.data() + at;
            // Noted in a copy, which stays in registers while the items are written.
            BucketTraits noted = traits;
            if (run->type == nullptr)
            {
                // A run of one, of unknown class: the object says what it is.
                item[0] = ItemOf(*run->object);
                NoteID(noted, item[0].instanceID);
            }
            else
            {
                // The loader made each object under its entry's ID as the run's class.
                for (size_t i = 0; i < count; ++i)
                {
                    item[i] = Item{run[i].object, type, run[i].instanceID, true};
                    NoteID(noted, run[i].instanceID);
                }
            }
            traits = noted;
        });
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    ObjectTableLock lock;
    bool all = true;
    for (dynamic_array<Item>& bucket : m_Buckets)
        all &= Object::RegisterLoadedRecords(bucket.data(), bucket.size());
    // A refused object (its ID taken by another) resolves to the other one: every item is then
    // looked up.
    m_Registered = all;
    m_UnregistrationsAtRegistration = Object::GetUnregistrationCount();
}

void AwakeFromLoadQueue::AwakeBucket(int bucket, AwakeFromLoadMode mode)
{
    // Walk by index and look every object up again: an awake call may destroy later entries.
    dynamic_array<Item>& items = m_Buckets[bucket];
    for (size_t i = 0; i < items.size(); ++i)
    {
        // A large load's objects have left the cache by now: the one a few entries on is fetched
        // while this one wakes. A prefetch of an object destroyed meanwhile reads nothing.
        if (i + kAwakePrefetchDistance < items.size())
            __builtin_prefetch(items[i + kAwakePrefetchDistance].object);
        if (Object* object = Resolve(items[i]))
            object->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::RepairTransformLinks()
{
    const TypeRecord* transformType = TypeOf<Transform>();
    dynamic_array<Transform*> transforms(kMemTempAlloc);
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        if (!m_Traits[bucket].mayHoldTransforms)
            continue;
        for (const Item& item : m_Buckets[bucket])
        {
            if (item.type == nullptr || !item.type->IsDerivedFrom(transformType))
                continue;
            if (Object* object = Resolve(item))
                transforms.push_back(static_cast<Transform*>(object));
        }
    }
    Transform::RepairLinksReadFromFile(transforms.data(), transforms.size());
}

void AwakeFromLoadQueue::AwakeFromLoad()
{
    const auto byID = [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; };
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        // Queues filled in ID order (whole-file loads) are already sorted.
        if (m_Traits[bucket].inIDOrder)
            continue;
        dynamic_array<Item>& items = m_Buckets[bucket];
        std::sort(items.begin(), items.end(), byID);
        m_Traits[bucket].inIDOrder = true;
        m_Traits[bucket].lastID = items.empty() ? 0 : items.back().instanceID;
    }
    // No object may wake, nor any hierarchy be built, on links that disagree.
    RepairTransformLinks();

    const TypeRecord* gameObjectType = TypeOf<GameObject>();
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        dynamic_array<Item>& items = m_Buckets[bucket];
        if (items.empty())
            continue;
        AwakeScope scope;
        // Loaded game objects derive their activity afresh once their components are in. An ID
        // names the same object for good, so only entries queued as game objects are looked up.
        if (m_Traits[bucket].mayHoldGameObjects)
        {
            for (const Item& item : items)
            {
                if (item.type != nullptr && !item.type->IsDerivedFrom(gameObjectType))
                    continue;
                Object* object = Resolve(item);
                if (object != nullptr && object->IsDerivedFrom(gameObjectType))
                    static_cast<GameObject*>(object)->ClearCachedActiveState();
            }
        }
        const bool guard = bucket == kGameObjectBucket;
        const int32_t previous = guard ? SetDestroyImmediateForbidden(kInsideAwakeOrValidate) : 0;
        AwakeBucket(bucket, kAwakeFromLoadFromFile);
        if (guard)
            SetDestroyImmediateForbidden(previous);
    }
}

void AwakeFromLoadQueue::AwakeInOrder(AwakeFromLoadMode mode)
{
    dynamic_array<Item>& scripts = m_Buckets[kScriptHostBucket];
    const ExecutionOrderManager& orders = GetExecutionOrderManager();
    std::stable_sort(scripts.begin(), scripts.end(),
                     [&orders](const Item& a, const Item& b)
                     {
                         const int orderA = orders.GetExecutionOrderForType(a.instanceID, a.type);
                         const int orderB = orders.GetExecutionOrderForType(b.instanceID, b.type);
                         if (orderA != orderB)
                             return orderA < orderB;
                         return a.instanceID > b.instanceID;
                     });
    m_Traits[kScriptHostBucket].inIDOrder = false;
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        if (m_Buckets[bucket].empty())
            continue;
        AwakeScope scope;
        AwakeBucket(bucket, mode);
    }
}

void AwakeFromLoadQueue::CompleteTransformHierarchies()
{
    for (const Item& item : m_Buckets[kTransformBucket])
    {
        Object* object = Resolve(item);
        if (object == nullptr || !object->IsDerivedFrom(TypeOf<Transform>()))
            continue;
        Transform* transform = static_cast<Transform*>(object);
        if (transform->GetTransformHierarchy() == nullptr)
            transform->RebuildHierarchy();
    }
}

void AwakeFromLoadQueue::Clear()
{
    ForgetRegistration();
    for (dynamic_array<Item>& bucket : m_Buckets)
    {
        bucket.clear_dealloc();
    }
    for (BucketTraits& traits : m_Traits)
        traits = BucketTraits{};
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

void RegisterAwakeBuckets()
{
    struct Fixed
    {
        const char* className;
        int bucket;
    };
    static const Fixed kFixed[] = {
        {"GameObject", AwakeFromLoadQueue::kGameObjectBucket},
        {"Shader", AwakeFromLoadQueue::kShaderBucket},
        {"Material", AwakeFromLoadQueue::kMaterialBucket},
        {"Rigidbody", AwakeFromLoadQueue::kRigidbodyBucket},
        {"ParticleSystem", AwakeFromLoadQueue::kParticleSystemBucket},
    };
    ExecutionOrderManager& orders = GetExecutionOrderManager();
    for (const Fixed& fixed : kFixed)
    {
        // A class this build does not register has no objects to order.
        if (const TypeRecord* type = TypeManager::Get().FindTypeByName(fixed.className, false))
            orders.SetClassOrders(type, fixed.bucket, 0);
    }
}

void AwakeObjectFromLoad(Object& object, AwakeFromLoadMode mode)
{
    AwakeScope scope;
    // A transform woken on its own from a file gets its links repaired as a whole load's do.
    if (mode == kAwakeFromLoadFromFile && object.IsDerivedFrom(TypeOf<Transform>()))
    {
        Transform* transform = static_cast<Transform*>(&object);
        Transform::RepairLinksReadFromFile(&transform, 1);
    }
    object.AwakeFromLoad(mode);
}
