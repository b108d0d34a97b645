/*
 * Numbers the objects that fields hold by reference and puts them back into their places after
 * reading. When writing, GetOrAddID hands out IDs that are indices into one growing array. When
 * reading, fixups are recorded while the fields are read, which also grows the array with null
 * entries; SetObject then fills these, and ResolvePendingAssignments stores them into the recorded
 * places. That order matters, because an entry still null at the last step puts null into its
 * field.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Arrays of System.Object can hold an object of any class, and script arrays as well, which
// m_Targets needs.
ScriptingClassPtr GetSystemObjectClass()
{
    return Scripting::GetClassFromImage(Scripting::GetCorlibImage(), "System", "Object");
}
} // namespace

ManagedReferencesRegistry::ManagedReferencesRegistry() : m_Pending(kMemTempAlloc) {}

// Serves both m_Objects and m_Targets, each with its own count. The capacity goes 0, 4, 12, 28,
// and the returned index is the count before the append.
int32_t ManagedReferencesRegistry::Append(ScriptingArrayPtr& array, int32_t& count, ScriptingObjectPtr object)
{
    const int32_t capacity = array ? static_cast<int32_t>(Scripting::GetArrayLength(array)) : 0;
    if (count == capacity)
    {
        ScriptingArrayPtr grown = Scripting::NewArray(GetSystemObjectClass(), sizeof(void*), capacity * 2 + 4);
        for (int32_t i = 0; i < count; ++i)
            Scripting::SetArrayObjectElement(grown, i, *Scripting::GetObjectArrayElementPtr(array, i));
        // The caller's array is replaced only after all used elements have been copied, so it
        // refers to a complete array at every moment.
        array = grown;
    }
    Scripting::SetArrayObjectElement(array, count, object);
    return count++;
}

// Objects are told apart by address, not by equality, and null is a key like any other: the calls
// a, null, a return 0, 1, 0. Entries made through AcceptId or SetObject do not enter m_Ids.
int32_t ManagedReferencesRegistry::GetOrAddID(ScriptingObjectPtr object)
{
    std::map<const void*, int32_t>::const_iterator it = m_Ids.find(object.Get());
    if (it != m_Ids.end())
        return it->second;
    const int32_t id = Append(m_Objects, m_Count, object);
    m_Ids.emplace(object.Get(), id);
    return id;
}

ScriptingObjectPtr ManagedReferencesRegistry::GetObject(int32_t id) const
{
    if (id < 0 || id >= m_Count)
        return SCRIPTING_NULL;
    return *Scripting::GetObjectArrayElementPtr(m_Objects, id);
}

// The entry must already exist: this fills a slot that an accepted ID has made and never raises
// the count.
void ManagedReferencesRegistry::SetObject(int32_t id, ScriptingObjectPtr object)
{
    FAIL_IF(id < 0 || id >= m_Count, "Reference ID %d is out of range (%d entries)", id, m_Count);
    Scripting::SetArrayObjectElement(m_Objects, id, object);
}

int32_t ManagedReferencesRegistry::AcceptId(int32_t id, uint64_t bytesLeft)
{
    if (id >= 0 && id < m_Count)
        return id;
    // Every entry from the ones behind the reader up to id still lies ahead, and the terminator.
    const uint64_t roomAhead = bytesLeft / kSmallestEntrySize;
    // The sign is tested first, because a negative ID cast to unsigned would become huge. With no
    // entries behind and 60 bytes left there is room for 5, so IDs 0 to 4 pass and 5 is refused.
    // While entry 2 is read, three lie behind, and 24 bytes left allow IDs up to 4.
    if (id < 0 || static_cast<uint64_t>(id) >= static_cast<uint64_t>(m_EntriesBehind) + roomAhead)
    {
        if (!m_ReportedId)
            TEVRA_LOG_ERROR("Invalid serialized reference ID %d: the stream holds room for at most %llu more objects "
                            "held by reference; the field is left null",
                            id, static_cast<unsigned long long>(roomAhead));
        m_ReportedId = true;
        return -1;
    }
    // All entries up to the ID are created as null. With a count of 1, the ID 3 adds the entries
    // 1, 2 and 3.
    while (m_Count <= id)
        Append(m_Objects, m_Count, SCRIPTING_NULL);
    return id;
}

bool ManagedReferencesRegistry::Record(const ManagedReferenceFixup& pending, ScriptingObjectPtr target)
{
    if (pending.id < 0)
    {
        Store(pending, target, SCRIPTING_NULL);
        return false;
    }
    ManagedReferenceFixup recorded = pending;
    // The pending record keeps just an index. The target itself sits in the script array
    // m_Targets, which keeps it alive until the store.
    recorded.target = Append(m_Targets, m_TargetCount, target);
    m_Pending.push_back(recorded);
    return true;
}

bool ManagedReferencesRegistry::AddFieldFixup(int32_t id, ScriptingClassPtr fieldClass, uint64_t bytesLeft,
                                        const SerializationCommandContext& context, int32_t fieldOffset)
{
    // With no object there is no place to store into. The answer is true because this says nothing
    // about the stream; the ID is not examined.
    if (!context.object)
        return true;
    ManagedReferenceFixup pending;
    pending.id = AcceptId(id, bytesLeft);
    pending.target = -1;
    pending.declaredClass = fieldClass;
    pending.heapObject = context.heapObject;
    pending.embeddedOffset = context.embeddedOffset;
    pending.fieldOffset = fieldOffset;
    pending.index = -1;
    return Record(pending, context.object);
}

bool ManagedReferencesRegistry::AddArrayElementFixup(int32_t id, uint64_t bytesLeft, ScriptingArrayPtr array, int32_t index)
{
    if (!array || index < 0 || static_cast<uint32_t>(index) >= Scripting::GetArrayLength(array))
        return true;
    ManagedReferenceFixup pending;
    pending.id = AcceptId(id, bytesLeft);
    pending.target = -1;
    // The array itself, not the field's element class: a field may hold an array of a derived
    // class.
    pending.declaredClass = array.Get()->klass != nullptr ? array.Get()->klass->elementClass : nullptr;
    // For array elements these two offsets have no meaning. Store recognises an element by its
    // negative fieldOffset and then uses index alone.
    pending.heapObject = 1;
    pending.embeddedOffset = -1;
    pending.fieldOffset = -1;
    pending.index = index;
    return Record(pending, ScriptingObjectPtr(array.Get()));
}

void ManagedReferencesRegistry::Store(const ManagedReferenceFixup& pending, ScriptingObjectPtr target, ScriptingObjectPtr value)
{
    if (pending.fieldOffset < 0)
    {
        Scripting::SetArrayObjectElement(ScriptingArrayPtr(static_cast<osk::Array*>(target.Get())), pending.index,
                                         value);
        return;
    }
    uint8_t* address = reinterpret_cast<uint8_t*>(target.Get()) + pending.fieldOffset;
    // The field offset of an embedded value counts an object header that the value does not have
    // inside its container, so the header size is taken off. If the header had 16 bytes, an
    // embeddedOffset of 32 and a fieldOffset of 24 would give 24 + 32 - 16 = 40 bytes from the
    // target's start.
    if (!pending.heapObject)
        address += pending.embeddedOffset - static_cast<int32_t>(osk::kObjectHeaderSize);
    osk::StoreReference(reinterpret_cast<osk::Object**>(address), value.Get());
}

void ManagedReferencesRegistry::ResolvePendingAssignments()
{
    for (const ManagedReferenceFixup& pending : m_Pending)
    {
        ScriptingObjectPtr value = GetObject(pending.id);
        // Null needs no class check and is stored as it is. A mismatch is logged once, but each
        // mismatching place gets null.
        if (value && !osk::IsSubclassOf(value.Get()->klass, pending.declaredClass, true))
        {
            if (!m_ReportedClass)
                TEVRA_LOG_ERROR("An object held by reference of class '%s' cannot be stored in a field of class '%s'; "
                                "the field is left null",
                                Scripting::GetClassName(value.Get()->klass),
                                pending.declaredClass != nullptr ? Scripting::GetClassName(pending.declaredClass)
                                                                 : "(none)");
            m_ReportedClass = true;
            value = SCRIPTING_NULL;
        }
        Store(pending, *Scripting::GetObjectArrayElementPtr(m_Targets, pending.target), value);
    }
    // A second call finds nothing to do. m_Targets keeps its entries and count, so fixups recorded
    // later get fresh indices behind them.
    m_Pending.clear();
}
