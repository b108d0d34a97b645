#pragma once
// The script objects that one script object's fields hold by reference (fields marked
// SerializeReference), stored once after the fields: the index of an object is its reference ID.
// Writing gives each object an ID on first sight (null included); reading records where each ID
// must be stored, and stores the objects once the registry itself has been read.
//
// A registry lives on the stack of an attached thread for one transfer: the objects it holds are
// kept in script arrays, which the collector sees through the registry's locals.
#include <cstdint>
#include <map>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct SerializationCommandContext;

class ReferenceRegistry
{
public:
    ReferenceRegistry();
    ReferenceRegistry(const ReferenceRegistry&) = delete;
    ReferenceRegistry& operator=(const ReferenceRegistry&) = delete;

    int32_t GetOrAddId(ScriptingObjectPtr object);
    // Records that the object of id goes into a field (of the context's object, at fieldOffset as
    // the runtime reports it) or into an array element. An ID not below the count adds one empty
    // slot; a negative ID is refused.
    void AddPendingField(int32_t id, const SerializationCommandContext& context, int32_t fieldOffset);
    void AddPendingArrayElement(int32_t id, ScriptingArrayPtr array, int32_t index);
    bool HasPendingAssignments() const { return !m_Pending.empty(); }
    // Stores every recorded ID's object (null for IDs that name no entry) into its place.
    void ResolvePendingAssignments();

    int32_t GetCount() const { return m_Count; }
    ScriptingObjectPtr GetObject(int32_t id) const;
    void SetObject(int32_t id, ScriptingObjectPtr object);

private:
    struct PendingAssignment
    {
        int32_t id;
        int32_t target; // index of the target in m_Targets
        uint8_t heapObject;
        int32_t embeddedOffset;
        int32_t fieldOffset; // -1 for array elements
        int32_t index;
    };

    int32_t Append(ScriptingArrayPtr& array, int32_t& count, ScriptingObjectPtr object);

    ScriptingArrayPtr m_Objects; // System.Object[], the first m_Count used
    int32_t m_Count = 0;
    ScriptingArrayPtr m_Targets; // the objects and arrays the pending stores go into
    int32_t m_TargetCount = 0;
    // Keys only: the objects are kept alive by m_Objects.
    std::map<const void*, int32_t> m_Ids;
    dynamic_array<PendingAssignment> m_Pending;
};
