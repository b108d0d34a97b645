#pragma once
// The script execution-order table: per class (runtime type index) the awake bucket its objects
// go to when they are woken after loading, and its default execution order. Engine start
// registers the fixed buckets of a few engine classes; the scripting host adds the orders of
// script classes when it exists. Written at start-up on the main thread, read afterwards.
//
//   GetExecutionOrderManager().RegisterAwakeBucket(TypeOf<Shader>(), 4, 0);
//   int bucket = GetExecutionOrderManager().GetAwakeBucket(type); // 21: none registered
#include <cstdint>

struct TypeRecord;

class ExecutionOrderManager
{
public:
    static constexpr int kNoAwakeBucket = 21;

    // Stores the class's bucket and order; kNoAwakeBucket removes the bucket. Classes without a
    // runtime type index are refused.
    void RegisterAwakeBucket(const TypeRecord* type, int bucket, int order);
    // The class's registered bucket; kNoAwakeBucket when it has none.
    int GetAwakeBucket(const TypeRecord* type) const;
    // The execution order of the object: its script's order once scripts have orders, else the
    // class's stored order (0 when none).
    int GetExecutionOrder(int32_t instanceID, const TypeRecord* type) const;
    // Forgets every registration (engine shutdown).
    void Clear();

private:
    static constexpr uint32_t kMaxTypeIndex = 2048; // the flag word holds 11 bits of type index
    struct Entry
    {
        int8_t bucket = kNoAwakeBucket;
        int32_t order = 0;
    };
    Entry m_Entries[kMaxTypeIndex];
};

ExecutionOrderManager& GetExecutionOrderManager();
