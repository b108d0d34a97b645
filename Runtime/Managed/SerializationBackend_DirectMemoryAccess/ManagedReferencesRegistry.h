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

class ManagedReferencesRegistry
{
public:
    ManagedReferencesRegistry();
    ManagedReferencesRegistry(const ManagedReferencesRegistry&) = delete;
    ManagedReferencesRegistry& operator=(const ManagedReferencesRegistry&) = delete;

    int32_t GetOrAddID(ScriptingObjectPtr object);

    // The fewest bytes an entry takes in a stream: a type record of three empty strings.
    static constexpr uint64_t kSmallestEntrySize = 12;
    // The least room that a stream's count of entries takes: the registry accepts the IDs that
    // this many entries can hold. No count (zero or negative) gives no room.
    static uint64_t RoomForEntries(int32_t entries)
    {
        return entries > 0 ? static_cast<uint64_t>(entries) * kSmallestEntrySize : 0;
    }
    // Records that the object of id goes into a field of declared class fieldClass (of the
    // context's object, at fieldOffset as the runtime reports it) or into an array element. The
    // count grows to id + 1, as far as bytesLeft (what the stream holds after the ID) can still
    // hold entries; a negative ID or one beyond that is refused (logged, once per registry): its
    // place receives null at once, and the answer is false (the stream is corrupt).
    bool AddFieldFixup(int32_t id, ScriptingClassPtr fieldClass, uint64_t bytesLeft,
                         const SerializationCommandContext& context, int32_t fieldOffset);
    bool AddArrayElementFixup(int32_t id, uint64_t bytesLeft, ScriptingArrayPtr array, int32_t index);
    // The reading loops name the entry whose data is read next: the entries up to it lie behind
    // the reader, so only IDs above it need room in the stream.
    void BeginReadingEntry(int32_t id) { m_EntriesBehind = static_cast<int64_t>(id) + 1; }
    bool HasPendingAssignments() const { return !m_Pending.empty(); }
    // Stores every recorded ID's object (null for IDs that name no entry) into its place. An
    // object that is not of the place's declared class (nor derives from it or implements it) is
    // not stored: the place receives null (logged, once per registry).
    void ResolvePendingAssignments();

    int32_t GetCount() const { return m_Count; }
    ScriptingObjectPtr GetObject(int32_t id) const;
    void SetObject(int32_t id, ScriptingObjectPtr object);

private:
    struct ManagedReferenceFixup
    {
        int32_t id;                      // -1: the place receives null
        int32_t target;                  // index of the target in m_Targets
        ScriptingClassPtr declaredClass; // what the place may hold
        uint8_t heapObject;
        int32_t embeddedOffset;
        int32_t fieldOffset; // -1 for array elements
        int32_t index;
    };

    int32_t Append(ScriptingArrayPtr& array, int32_t& count, ScriptingObjectPtr object);
    // The ID to record for id: id itself once the count covers it, else -1 (logged).
    int32_t AcceptId(int32_t id, uint64_t bytesLeft);
    // Records the assignment, or stores null at once into its place for a refused ID.
    bool Record(const ManagedReferenceFixup& pending, ScriptingObjectPtr target);
    static void Store(const ManagedReferenceFixup& pending, ScriptingObjectPtr target, ScriptingObjectPtr value);

    ScriptingArrayPtr m_Objects; // System.Object[], the first m_Count used
    int32_t m_Count = 0;
    ScriptingArrayPtr m_Targets; // the objects and arrays the pending stores go into
    int32_t m_TargetCount = 0;
    // Keys only: the objects are kept alive by m_Objects.
    std::map<const void*, int32_t> m_Ids;
    dynamic_array<ManagedReferenceFixup> m_Pending;
    int64_t m_EntriesBehind = 0;
    bool m_ReportedId = false;
    bool m_ReportedClass = false;
};
