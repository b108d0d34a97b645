#pragma once
// The two-way table between the instance IDs of objects that come from serialized files and
// their (file index, local ID) identifiers. Loaded objects get positive even IDs counting up from
// 2, never reused; objects made at run time take negative IDs, so the ranges never meet. While a
// preallocated range is active for one file, the ID of each of its objects follows from its local
// ID alone: first + 2 * localID.
//
// Not locked: the persistent manager owns the only Remapper and calls it under its file mutex.
//
//   Remapper remapper;
//   int32_t id = remapper.GetOrCreateInstanceID(SerializedObjectIdentifier{fileIndex, localID});
#include <cstddef>
#include <cstdint>
#include <climits>
#include "Runtime/Containers/DenseIDMap.h"
#include "Runtime/Containers/HashMap.h"

struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = -1; // -1: none
    int64_t localIdentifierInFile = 0;

    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.localIdentifierInFile < b.localIdentifierInFile;
    }
    friend bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
    }
};

// A file's objects are looked up in local-ID order: neighbouring local IDs of one file hash to
// neighbouring slots (32 bytes each, see the static_asserts below).
struct SerializedObjectIdentifierHash
{
    uint32_t operator()(const SerializedObjectIdentifier& identifier) const
    {
        return core::hash_sequential<32, 1>::Combine(static_cast<uint64_t>(identifier.localIdentifierInFile),
                                                     static_cast<uint32_t>(identifier.serializedFileIndex));
    }
};

class Remapper
{
public:
    static constexpr int32_t kMaxInstanceID = 2147483647;
    // The largest local ID a preallocated range may cover. Files whose local IDs are larger (or
    // sparse hashes) load with one ID per object instead, so that one load cannot take a large
    // share of the ID space for good.
    static constexpr int64_t kMaxPreallocatedLocalID = (int64_t(1) << 23) - 1;

    Remapper();
    ~Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // 0 for file index -1, and 0 (logged) when the ID space is exhausted.
    int32_t GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    // GetOrCreateInstanceID for each of a file's local IDs, in order (a whole-file load asks for
    // all of them at once): the same IDs, the file's map found once. Returns how many of the IDs
    // may have been handed out before; the others are new, so no object or load holds them yet.
    size_t GetOrCreateInstanceIDs(int32_t fileIndex, const int64_t* localIDs, size_t count, int32_t* instanceIDs);
    // False and (-1, 0) when the ID is not known.
    bool InstanceIDToIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const;
    // Forgets the ID; the ID is never handed out again. IDs of an active range are ignored.
    void Remove(int32_t instanceID);
    // Reserves first .. last = first + 2 * highestLocalID for the local IDs 0 .. highestLocalID
    // of the file. False (and nothing reserved) when the range would be too large or the ID
    // space would overflow; the caller then asks for one ID per object.
    bool PreallocateRange(int64_t highestLocalID, int32_t fileIndex, int32_t& firstID, int32_t& lastID);
    void ClearPreallocation();
    // Adds step to the highest ID handed out. False (logged, nothing changed) when the sum would
    // pass kMaxInstanceID.
    bool IncreaseHighestID(int32_t step);

    int32_t GetHighestID() const { return m_HighestID; }
    bool IsPreallocationActive() const { return m_PreallocatedFileIndex != -1; }
    size_t GetMappedCount() const { return m_InstanceIDToIdentifier.size(); }

private:
    // Every object a file load reads is looked up here, and an ordered map's cost per look-up
    // grows with the number of objects ever loaded. IDs are handed out in sequence and kept by
    // ID (an identifier of file index -1 is never stored). Local IDs that fit 31 bits (what
    // files number their objects with) are kept by local ID in a map per file, so that a file's
    // load, which asks for its local IDs in order, walks its map in order; larger ones (sparse
    // hashes) are hashed. Not iterated, except to free the per-file maps.
    typedef core::hash_map<SerializedObjectIdentifier, int32_t, SerializedObjectIdentifierHash>
        IdentifierToInstanceIDMap;
    typedef core::dense_id_map<SerializedObjectIdentifier> InstanceIDToIdentifierMap;
    typedef core::dense_id_map<int32_t> LocalIDToInstanceIDMap;

    static_assert(IdentifierToInstanceIDMap::kMaskUnit == 32, "identifier slots are 32 bytes");

    // A small local ID is kept under twice its value: a file numbers its objects 1, 2, 3..., and
    // their keys then lie side by side in the map's even keys, where a run of look-ups in order
    // steps from one slot to the next.
    static bool IsSmallLocalID(int64_t localID)
    {
        return localID >= -(int64_t(1) << 30) && localID < (int64_t(1) << 30);
    }
    static int32_t SmallLocalKey(int64_t localID) { return static_cast<int32_t>(localID * 2); }
    // The file's map of small local IDs; null when it has none and create is false.
    LocalIDToInstanceIDMap* FileLocalIDs(int32_t fileIndex, bool create);
    // 0 when the identifier has no ID.
    int32_t FindInstanceID(const SerializedObjectIdentifier& identifier);
    // Whether the local ID of the file takes its ID from the active preallocated range.
    bool IsPreallocated(int32_t fileIndex, int64_t localID) const
    {
        return m_PreallocatedFileIndex != -1 && fileIndex == m_PreallocatedFileIndex && localID >= 0 &&
               localID <= (int64_t(m_PreallocatedLast) - m_PreallocatedFirst) / 2;
    }
    // Gives the next ID to an identifier that has none; 0 when the ID space is exhausted.
    int32_t CreateInstanceID(const SerializedObjectIdentifier& identifier, LocalIDToInstanceIDMap* fileLocalIDs);

    IdentifierToInstanceIDMap m_IdentifierToInstanceID;
    core::hash_map<int32_t, LocalIDToInstanceIDMap*> m_FileLocalIDs;
    // The map FileLocalIDs gave last: loads ask about one file's objects in a row.
    int32_t m_LastFileIndex = -1;
    LocalIDToInstanceIDMap* m_LastFileLocalIDs = nullptr;
    InstanceIDToIdentifierMap m_InstanceIDToIdentifier;
    int32_t m_HighestID = 0;
    int32_t m_PreallocatedFirst = 0;
    int32_t m_PreallocatedLast = 0;
    int32_t m_PreallocatedFileIndex = -1;
};
