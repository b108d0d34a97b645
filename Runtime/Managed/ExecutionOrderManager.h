#pragma once
// The execution-order table: per engine class (runtime type index) the group in which its objects
// awake after loading and the execution order its objects use when no script decides it. It
// answers which of two objects runs first, taking a script host's order from its script's cache.
// Engine start fills it right after class registration; the navigation module and the loading
// code set the entries of their classes; read afterwards on the main thread.
//
//   GetExecutionOrderManager().SetClassOrders(TypeOf<Shader>(), 4, 0);
//   int group = GetExecutionOrderManager().GetAwakeGroup(type); // 21: not set
//   std::sort(ids.begin(), ids.end(), ExecutionOrderManager::Compare);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct TypeRecord;
class Object;

class ExecutionOrderManager
{
public:
    // "Not set": the loading code derives the group from the class.
    static constexpr int kNoAwakeGroup = 21;

    // The script order of a script host (the execution order of its script's cache, 0 without
    // one), installed by the scripting host; without it script hosts use their class's order.
    typedef int32_t (*HostExecutionOrderFunction)(Object& host);

    ExecutionOrderManager();

    // One (21, 0) entry per registered class (engine start, after class registration).
    void Initialize(uint32_t classCount);
    // Forgets every entry (engine shutdown).
    void Clear();

    // Stores both values of the class, growing the table as needed. Ignored for a class without
    // a runtime type index; an awake group outside 0 to 21 is refused.
    void SetClassOrders(const TypeRecord* type, int awakeGroup, int executionOrder);
    // The class's awake group; kNoAwakeGroup when none is set.
    int GetAwakeGroup(const TypeRecord* type) const;
    // The object's order (loaded if needed): a script host's from its script, any other
    // object's from its class; 0 when the ID does not resolve.
    int GetExecutionOrder(int32_t instanceID) const;
    // As above, but an object that is not a script host takes the entry of the given class.
    int GetExecutionOrderForType(int32_t instanceID, const TypeRecord* type) const;
    // order(a) < order(b).
    static bool Compare(int32_t instanceIDA, int32_t instanceIDB);

    void SetHostExecutionOrderFunction(HostExecutionOrderFunction function) { m_HostOrder = function; }

private:
    struct Entry
    {
        int32_t awakeGroup;
        int32_t executionOrder;
    };
    int ClassOrder(const TypeRecord* type) const;
    int OrderOf(int32_t instanceID, const TypeRecord* type) const;

    dynamic_array<Entry> m_Entries;
    HostExecutionOrderFunction m_HostOrder = nullptr;
};

ExecutionOrderManager& GetExecutionOrderManager();
