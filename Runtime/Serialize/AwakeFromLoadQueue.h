#pragma once
// Objects waiting for AwakeFromLoad, in 21 buckets that fix the order in which classes wake:
// managers first, then transforms, textures, everything else, colliders, other components, and
// script hosts last. Within a bucket objects wake in the order they were added, except the
// script bucket, which wakes in script execution order (ties: the larger instance ID first).
#include <cstddef>
#include <cstdint>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"

class AwakeFromLoadQueue
{
public:
    static constexpr int kBucketCount = 21;
    static constexpr int kNoConfiguredBucket = 21;
    enum : int
    {
        kManagerBucket = 0,
        kTransformBucket = 2,
        kTextureBucket = 3,
        kDefaultBucket = 7,
        kColliderBucket = 13,
        kComponentBucket = 16,
        kScriptHostBucket = 20,
    };

    struct Item
    {
        Object* object;
        int32_t instanceID;
        const TypeRecord* type;
    };

    explicit AwakeFromLoadQueue(MemLabelId label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    void Reserve(int bucket, size_t count);
    // Appends the object to the bucket of its class.
    void Add(Object& object);
    // Wakes every queued object that still exists (looked up again by instance ID), bucket 0
    // to 20; the queue is left empty.
    void AwakeAll(AwakeFromLoadMode mode);
    void Clear();
    bool IsEmpty() const;
    size_t GetBucketSize(int bucket) const;
    const Item& GetItem(int bucket, size_t index) const;

    // The bucket objects of that class go to.
    static int GetBucketOfType(const TypeRecord* type);

private:
    dynamic_array<Item> m_Buckets[kBucketCount];
};
