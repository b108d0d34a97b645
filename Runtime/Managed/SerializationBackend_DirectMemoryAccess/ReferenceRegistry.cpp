/*
 * Numbers script objects and delays storing them until all are known. Writing uses GetOrAddId,
 * which finds repeated objects by address. Reading first records places with the AddPending
 * methods, then fills the numbered slots with SetObject, and ResolvePendingAssignments finally
 * copies each slot into its places. That order matters, because a slot not yet filled resolves to
 * null.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistry.h"
#include <cstring>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Object as the element type lets one array hold instances of different classes, and lets
// m_Targets hold arrays too.
ScriptingClassPtr GetSystemObjectClass()
{
    return Scripting::GetClassFromImage(Scripting::GetCorlibImage(), "System", "Object");
}
} // namespace

ReferenceRegistry::ReferenceRegistry() : m_Pending(kMemTempAlloc) {}

int32_t ReferenceRegistry::Append(ScriptingArrayPtr& array, int32_t& count, ScriptingObjectPtr object)
{
    const int32_t capacity = array ? static_cast<int32_t>(Scripting::GetArrayLength(array)) : 0;
    if (count == capacity)
    {
        // Capacity runs 0, 4, 12, 28 and so on; the added 4 gets a missing array started. The
        // array is taken by reference, so the member itself ends up pointing at the grown one.
        ScriptingArrayPtr grown = Scripting::NewArray(GetSystemObjectClass(), sizeof(void*), capacity * 2 + 4);
        for (int32_t i = 0; i < count; ++i)
            Scripting::SetArrayObjectElement(grown, i, *Scripting::GetObjectArrayElementPtr(array, i));
        array = grown;
    }
    Scripting::SetArrayObjectElement(array, count, object);
    return count++;
}

int32_t ReferenceRegistry::GetOrAddId(ScriptingObjectPtr object)
{
    // Null is a key like any other, so all null references share one ID.
    std::map<const void*, int32_t>::const_iterator it = m_Ids.find(object.Get());
    if (it != m_Ids.end())
        return it->second;
    const int32_t id = Append(m_Objects, m_Count, object);
    m_Ids.emplace(object.Get(), id);
    return id;
}

ScriptingObjectPtr ReferenceRegistry::GetObject(int32_t id) const
{
    if (id < 0 || id >= m_Count)
        return SCRIPTING_NULL;
    return *Scripting::GetObjectArrayElementPtr(m_Objects, id);
}

void ReferenceRegistry::SetObject(int32_t id, ScriptingObjectPtr object)
{
    FAIL_IF(id < 0 || id >= m_Count, "Reference ID %d is out of range (%d entries)", id, m_Count);
    Scripting::SetArrayObjectElement(m_Objects, id, object);
}

void ReferenceRegistry::AddPendingField(int32_t id, const SerializationCommandContext& context, int32_t fieldOffset)
{
    FAIL_IF(id < 0, "Invalid serialized reference ID %d", id);
    if (!context.object)
        return;
    if (id >= m_Count)
        Append(m_Objects, m_Count, SCRIPTING_NULL);
    PendingAssignment pending;
    pending.id = id;
    // For a field of an embedded struct this is the containing object, which is why heapObject and
    // embeddedOffset are kept beside it. A target with several pending fields is appended once for
    // each.
    pending.target = Append(m_Targets, m_TargetCount, context.object);
    pending.heapObject = context.heapObject;
    pending.embeddedOffset = context.embeddedOffset;
    pending.fieldOffset = fieldOffset;
    pending.index = -1;
    m_Pending.push_back(pending);
}

void ReferenceRegistry::AddPendingArrayElement(int32_t id, ScriptingArrayPtr array, int32_t index)
{
    FAIL_IF(id < 0, "Invalid serialized reference ID %d", id);
    if (!array || index < 0 || static_cast<uint32_t>(index) >= Scripting::GetArrayLength(array))
        return;
    if (id >= m_Count)
        Append(m_Objects, m_Count, SCRIPTING_NULL);
    PendingAssignment pending;
    pending.id = id;
    pending.target = Append(m_Targets, m_TargetCount, array);
    pending.heapObject = 1;
    pending.embeddedOffset = -1;
    // A negative field offset is what tells ResolvePendingAssignments to use index instead.
    pending.fieldOffset = -1;
    pending.index = index;
    m_Pending.push_back(pending);
}

void ReferenceRegistry::ResolvePendingAssignments()
{
    for (const PendingAssignment& pending : m_Pending)
    {
        ScriptingObjectPtr value = GetObject(pending.id);
        ScriptingObjectPtr target = *Scripting::GetObjectArrayElementPtr(m_Targets, pending.target);
        if (pending.fieldOffset < 0)
        {
            Scripting::SetArrayObjectElement(ScriptingArrayPtr(static_cast<osk::Array*>(target.Get())), pending.index,
                                             value);
            continue;
        }
        uint8_t* address = reinterpret_cast<uint8_t*>(target.Get()) + pending.fieldOffset;
        // The field offset of a struct member counts an object header that the embedded struct
        // lacks. If the header were 16 bytes, a struct at 40 and a field at 24 would give 24 + 40
        // - 16 = 48 from the start of the container.
        if (!pending.heapObject)
            address += pending.embeddedOffset - static_cast<int32_t>(osk::kObjectHeaderSize);
        osk::StoreReference(reinterpret_cast<osk::Object**>(address), value.Get());
    }
    // Makes HasPendingAssignments false, so a second call stores nothing; objects and their IDs
    // stay.
    m_Pending.clear();
}
