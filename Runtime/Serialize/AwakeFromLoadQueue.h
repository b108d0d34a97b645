#pragma once
// Objects waiting for AwakeFromLoad, in 21 buckets that fix the order in which classes wake:
// project managers first, game objects, transforms, textures, shaders, materials, everything
// else, rigid bodies, colliders, particle systems, other components, and script hosts last. The
// execution-order table may name a class's bucket; other classes follow fixed rules.
//
//   AwakeFromLoadQueue queue(kMemTempAlloc);
//   queue.Add(*object);                  // for every loaded object
//   queue.RegisterObjectInstanceIDs();   // into the instance-ID table
//   queue.AwakeFromLoad();               // each bucket sorted by instance ID, mode 3
#include <cstddef>
#include <cstdint>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"

class PendingObjectTable;

class AwakeFromLoadQueue
{
public:
    static constexpr int kBucketCount = 21;
    enum : int
    {
        kManagerBucket = 0,
        kGameObjectBucket = 1,
        kTransformBucket = 2,
        kTextureBucket = 3,
        kShaderBucket = 4,
        kMaterialBucket = 5,
        kDefaultBucket = 7,
        kRigidbodyBucket = 11,
        kColliderBucket = 13,
        kParticleSystemBucket = 15,
        kComponentBucket = 16,
        kScriptHostBucket = 20,
    };

    // 24 bytes: a load queues one for each of its objects, and the walks read them all.
    // created: made by Object::CreateByType under instanceID as a type (its runtime type index
    // is stored, and registering it need not read the object).
    using Item = Object::LoadedRecord;
    static_assert(sizeof(void*) != 8 || sizeof(Item) == 24, "an item is three words");

    explicit AwakeFromLoadQueue(MemLabelId label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // Room for count entries in each of the buckets 1 to 20.
    void Reserve(size_t count);
    // Room for count entries in one bucket.
    void Reserve(int bucket, size_t count);
    // Appends {object, its instance ID, its class} to the bucket of its class.
    void Add(Object& object);
    // The same for an object Object::CreateByType made under instanceID as a type (the loader
    // knows both): the object itself is not read, which for a large load is a cache miss per
    // object saved.
    void AddCreated(Object& object, int32_t instanceID, const TypeRecord* type);
    // AddCreated (Add where the class is not known) for every object of the loader's pending
    // table, in the table's order, every bucket grown once for all of them: a file's load
    // queues thousands of objects.
    void AddPending(const PendingObjectTable& pending);
    // Under the object-table lock, every queued object in bucket order gets its runtime type
    // index and enters the instance-ID table.
    void RegisterObjectInstanceIDs();
    // After loading: the links of the queued transforms are repaired (RepairTransformLinks), then
    // bucket by bucket, sorted by instance ID, AwakeFromLoad(3) on every entry whose ID still
    // resolves; game objects first forget their cached active state.
    void AwakeFromLoad();
    // Transform::RepairLinksReadFromFile over every queued transform, in instance-ID order once
    // the buckets are sorted.
    void RepairTransformLinks();
    // Bucket by bucket in the order of addition (scripts by execution order, ties larger ID
    // first), AwakeFromLoad(mode) on every entry whose ID still resolves.
    void AwakeInOrder(AwakeFromLoadMode mode);
    // Builds the transform hierarchy of every queued transform that has none yet.
    void CompleteTransformHierarchies();
    void Clear();
    bool IsEmpty() const;
    size_t GetBucketSize(int bucket) const;
    const Item& GetItem(int bucket, size_t index) const;

    // The bucket objects of that class go to.
    static int GetBucket(const TypeRecord* type);

private:
    void AwakeBucket(int bucket, AwakeFromLoadMode mode);
    // The item's object when its ID still resolves, else null. Objects this queue registered are
    // not looked up again while no object has left the instance-ID table since.
    Object* Resolve(const Item& item) const;
    // Something was queued after the registration, or nothing is registered by this queue.
    void ForgetRegistration() { m_Registered = false; }
    // The item of an object whose ID and class are read from it.
    static Item ItemOf(Object& object);
    // GetBucket, with the part found by base-class names remembered per class.
    int BucketOf(const TypeRecord* type);

    // What the additions to a bucket told of its items, so that the walks after loading skip
    // the buckets they have nothing to do in: a large load's buckets do not fit the cache, and
    // each walk of one reads it all again.
    struct BucketTraits
    {
        bool inIDOrder = true;
        // An item without a class may be either.
        bool mayHoldTransforms = false;
        bool mayHoldGameObjects = false;
        int32_t lastID = 0;
    };
    // The traits of items of this class (inIDOrder and lastID are left alone).
    static void NoteClass(BucketTraits& traits, const TypeRecord* type);
    static void NoteID(BucketTraits& traits, int32_t instanceID)
    {
        traits.inIDOrder &= !(instanceID < traits.lastID);
        traits.lastID = instanceID;
    }
    void Append(int bucket, const Item& item);

    dynamic_array<Item> m_Buckets[kBucketCount];
    BucketTraits m_Traits[kBucketCount];
    // By runtime type index: the bucket that follows from the class hierarchy, -1 not yet known.
    int8_t m_ClassBuckets[kMaxRuntimeTypeCount];
    // RegisterObjectInstanceIDs entered every queued object, when the table's unregistration
    // count was m_UnregistrationsAtRegistration.
    bool m_Registered = false;
    uint64_t m_UnregistrationsAtRegistration = 0;
};

// Registers the fixed buckets of engine classes with the execution-order table (engine start).
void RegisterAwakeBuckets();
// AwakeFromLoad(mode) on one object inside the awake scope; a transform woken from a file first
// has its links repaired (Transform::RepairLinksReadFromFile).
void AwakeObjectFromLoad(Object& object, AwakeFromLoadMode mode);
