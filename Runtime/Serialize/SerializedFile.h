#pragma once
// The reader of one serialized file: a 20-byte big-endian header, a metadata block (engine
// version, target platform, the stored classes with their type trees, the object table, script
// references, external files, reference types) read once into memory, then the data of single
// objects read on request. An object whose stored tree equals its class's current tree (and is
// in this machine's byte order) reads through the plain BinaryRead; any other through the
// checked SafeBinaryRead.
//
// The file is reference counted: the persistent manager holds one reference per open file slot.
//
//   SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
//   if (file->OpenForReading(path, images, 7168, false, 0, 0, kWholeStream) != 0)
//       file->Release();
//   file->ReadObject(localID, 1, true, &tree, &checked, *object);
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/ReferenceTypeLayouts.h"
#include "Runtime/Serialize/ResourceImage.h"

class CacheReaderBase;
class Object;
class TypeTree;
struct TypeRecord;

// A 16-byte GUID or hash as four 32-bit words (each word swapped on its own in big-endian files).
struct SerializedGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool IsZero() const { return (data[0] | data[1] | data[2] | data[3]) == 0; }
    friend bool operator==(const SerializedGUID& a, const SerializedGUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
};

// The script ID under which a file lists the layout of a class held by reference: the hash of the
// names of the class's type record (GetScriptClassHash of assembly, namespace and name) in its
// first two words, the last two zero.
SerializedGUID ReferenceTypeScriptID(uint64_t scriptClassHash);

// An external file named by a serialized file: its path, GUID and kind.
struct FileIdentifier
{
    core::string pathName;
    int32_t type = 0;
    SerializedGUID guid;
};

// A (file, object) reference as stored: local file index 0 names the file itself, n names its
// external n.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

class SerializedFile final : public ReferenceTypeLayouts
{
public:
    enum : uint32_t
    {
        kWholeStream = 0xFFFFFFFFu,
    };
    // Results of OpenForReading.
    enum OpenResult : int
    {
        kOpenSucceeded = 0,
        kOpenNewerVersion = 1,
        kOpenTooLarge = 2,
        kOpenFailed = -1,
    };
    static constexpr int kNewestVersion = 20;
    static constexpr int kTargetPlatform = 9;

    // One stored class record of the metadata.
    struct StoredType
    {
        const TypeRecord* type = nullptr; // null for class -1; a placeholder for unknown IDs
        SerializedGUID scriptID;
        SerializedGUID oldTypeHash;
        uint8_t stripped = 0;
        uint8_t needsComparison = 1;
        int16_t scriptTypeIndex = -1;
        TypeTree* tree = nullptr;     // owned
        int32_t comparisonState = -1; // -1 not compared, 0 equal to the class's tree, 1 differs
        // -1 not looked at, 1 the tree stores a registry of objects held by reference, 0 not.
        int8_t holdsReferences = -1;
        // How its objects read, chosen when the first of them is read (from the comparison and
        // the references held above, which never change after): the plain reader, the checked
        // one, or not at all (big-endian without a tree).
        enum : int8_t
        {
            kReadPathUnknown = -1,
            kReadPlain = 0,
            kReadChecked = 1,
            kReadRefused = 2,
        };
        int8_t readPath = kReadPathUnknown;
    };

    struct ObjectEntry
    {
        int64_t localID;
        uint32_t start; // absolute, relative to the file start
        uint32_t byteSize;
        uint32_t typeIndex; // into the stored types
    };

    explicit SerializedFile(MemLabelId label);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens a cacher on the path (through the virtual file system) and reads header and metadata.
    // 0 success, 1 newer version, 2 file too large, -1 any other failure; every failure is
    // logged with the path. The caller releases the file after a failure.
    int OpenForReading(const core::string& path, const ResourceImageGroup& images, size_t cacheBlockSize,
                       bool readAhead, uint32_t options, uint32_t startOffset, uint32_t extent);

    bool HasObject(int64_t localID) const;
    // The class of the object's stored type; null when the ID is absent.
    const TypeRecord* GetStoredClass(int64_t localID) const;
    // The class, script reference ((-1, 0) when none) and memory label of the object, and its
    // entry (null when the ID is absent). Inline: a load asks for each object's.
    const ObjectEntry* GetProduceData(int64_t localID, const TypeRecord*& type, LocalSerializedObjectIdentifier& script,
                                      MemLabelId& label) const
    {
        const ObjectEntry* entry = FindEntry(localID);
        if (entry == nullptr)
            return nullptr;
        const StoredType& record = m_Types[entry->typeIndex];
        type = record.type;
        if (record.scriptTypeIndex >= 0)
            script = m_ScriptReferences[static_cast<size_t>(record.scriptTypeIndex)];
        else
        {
            script.localSerializedFileIndex = -1;
            script.localIdentifierInFile = 0;
        }
        label = m_ObjectMemLabel;
        return entry;
    }
    // Starts fetching the entry of a local ID that a load will look up soon: a large file's
    // table does not stay in the cache between loads. Nothing for an ID off the dense run.
    void PrefetchEntry(int64_t localID) const
    {
        const uint64_t place = DensePlace(localID);
        if (place < m_Objects.size())
            __builtin_prefetch(&m_Objects[place]);
    }
    // Appends, in object-table order, the local IDs whose stored class has a factory.
    void GetProducibleLocalIDs(dynamic_array<int64_t>& localIDs) const;
    // The local ID of the last object record; 0 when there is none.
    int64_t GetHighestLocalID() const;

    // Reads the object's data into the object. Mode 1 reads with deferred references. Reports the
    // stored tree (may be null) and whether the checked reader ran. Objects that hold script
    // objects by reference in a file that lists reference types read through the checked reader,
    // whose held objects then read through the layouts the file lists (a held class may have
    // changed while its owner's class did not). Nothing for an absent ID.
    // False (logged) when the object is absent, when its data did not read whole (the object
    // keeps what was read) or when a big-endian object has no tree to read it by.
    bool ReadObject(int64_t localID, int mode, bool isPersistent, const TypeTree** outTree, bool* outChecked,
                    Object& object)
    {
        const ObjectEntry* entry = FindEntry(localID);
        if (entry == nullptr)
        {
            ClearReadResults(outTree, outChecked);
            return false;
        }
        return ReadObjectAt(*entry, mode, isPersistent, outTree, outChecked, object);
    }
    // ReadObject for an entry of this file's object table (GetProduceData gives it): a load
    // that has just found the entry does not look it up again.
    bool ReadObjectAt(const ObjectEntry& entry, int mode, bool isPersistent, const TypeTree** outTree, bool* outChecked,
                      Object& object);

    // Appends an external; returns the stored copy, which stays where it is while the file lives.
    const FileIdentifier& AddExternal(const FileIdentifier& identifier);

    const dynamic_array<StoredType>& GetStoredTypes() const { return m_Types; }
    const dynamic_array<StoredType>& GetReferenceTypes() const { return m_RefTypes; }
    // The tree of the reference type listed under the script ID of those type-record names.
    const TypeTree* FindReferenceTypeLayout(const char* className, const char* classNamespace,
                                            const char* assemblyName) const override;
    const dynamic_array<ObjectEntry>& GetObjects() const { return m_Objects; }
    size_t GetObjectCount() const { return m_Objects.size(); }
    const dynamic_array<LocalSerializedObjectIdentifier>& GetScriptReferences() const { return m_ScriptReferences; }
    // Externals in stored order: external n (local file index n) is element n - 1.
    size_t GetExternalCount() const;
    const FileIdentifier& GetExternal(size_t index) const;

    // Header facts, for tools.
    int GetVersion() const { return m_Version; }
    bool IsBigEndian() const { return m_SwapEndian != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    const core::string& GetEngineVersion() const { return m_EngineVersion; }
    uint32_t GetOptions() const { return m_Options; }
    // The label of the objects this file produces ("BaseObject").
    MemLabelId GetObjectMemLabel() const { return m_ObjectMemLabel; }
    // A scene load gives the objects of its scene file the label of its scene record.
    void SetObjectMemLabel(MemLabelId label) { m_ObjectMemLabel = label; }

    CacheReaderBase* GetReader() const { return m_Reader; }
    // Exchanges the reader; the caller owns what it takes out and what it puts back.
    void SetReader(CacheReaderBase* reader)
    {
        m_PlainCursor.End();
        m_Reader = reader;
    }

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the file and frees it with the "Serialization" label.
    void Release();

private:
    ~SerializedFile();
    // The entry stored under the local ID, null when there is none. The table is sorted and holds
    // each ID once: where the IDs run without gaps from the first (most files number their
    // objects 1, 2, 3, ...), an ID's distance from the first is its place. Elsewhere that guess
    // misses and the search finds the entry.
    const ObjectEntry* FindEntry(int64_t localID) const
    {
        if (m_Objects.empty())
            return nullptr;
        const uint64_t place = DensePlace(localID);
        if (place < m_Objects.size() && m_Objects[place].localID == localID)
            return &m_Objects[place];
        return FindEntryBySearch(localID);
    }
    // The ID's place if the table's IDs ran without gaps from the first: its distance from the
    // first ID (0, no place, for an empty table).
    uint64_t DensePlace(int64_t localID) const
    {
        return m_Objects.empty() ? 0 : static_cast<uint64_t>(localID) - static_cast<uint64_t>(m_Objects[0].localID);
    }
    // The same where the IDs have gaps: near the last lookup's place, else a binary search.
    const ObjectEntry* FindEntryBySearch(int64_t localID) const;
    static void ClearReadResults(const TypeTree** outTree, bool* outChecked)
    {
        if (outChecked != nullptr)
            *outChecked = false;
        if (outTree != nullptr)
            *outTree = nullptr;
    }

    class MetadataReader;
    struct TypeVariantIndex;
    int ReadHeader();
    bool ReadMetadata(uint32_t dataOffset, const uint8_t* buffer, size_t size, uint64_t objectLimit);
    bool ReadStoredType(StoredType& type, MetadataReader& reader, bool typeTrees, int32_t* rawClassID);
    int FindOrAddTypeVariant(const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex, int baseIndex);
    // Changes a stored type's class, stripped flag or script type index, keeping the variant
    // index in step.
    void UpdateStoredType(size_t index, const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex);
    int AddScriptReference(const LocalSerializedObjectIdentifier& script);
    bool ExtractScriptReference(const TypeTree& tree, uint32_t objectStart, uint32_t objectSize,
                                LocalSerializedObjectIdentifier& script);
    bool CheckIndices();
    bool SortObjects();
    // The class that replaces a stored type's on reading (a renumbered class, a built-in script
    // replaced by an engine class); -1 for none.
    int32_t SubstituteClassID(const StoredType& record) const;
    void ApplyClassSubstitutions();
    // Compares the stored type's tree with its class's (the object's) and chooses its read path.
    void ChooseReadPath(StoredType& record, Object& object);
    // Reads an object through SafeBinaryRead by its stored tree.
    bool ReadCheckedObject(const StoredType& record, uint64_t start, uint64_t size, uint32_t options,
                           Object& object);
    bool ReadNestedPlainObject(int64_t localID, const StoredType& record, uint64_t start, uint64_t size,
                               uint32_t options, Object& object);
    // Reads an object through the plain BinaryRead with the cursor given; keepBlock leaves its
    // block locked for the next object. False (logged) when the data did not read whole.
    bool ReadPlainObject(CachedReader& cache, bool keepBlock, int64_t localID, const StoredType& record,
                         uint64_t start, uint64_t size, uint32_t options, Object& object);
    void ReportSizeMismatch(const TypeRecord* type, uint64_t expected, uint64_t read, Object& object) const;
    void IndexReferenceTypes();
    const char* GetReaderPath() const;
    FileIdentifier& AppendExternal();
    void DestroyExternals();

    // Members are the implementation's; the accessors above are the interface.
    dynamic_array<StoredType> m_Types;
    dynamic_array<StoredType> m_RefTypes;
    // The listed layouts of m_RefTypes by script ID (sorted; the first listed of an ID only),
    // built once while the metadata is read and never changed after: readers on several threads
    // look up in it without a lock, once per held object.
    struct ReferenceLayout
    {
        SerializedGUID scriptID;
        const TypeTree* tree;
    };
    dynamic_array<ReferenceLayout> m_RefLayouts;
    MemLabelId m_MemLabel;
    MemLabelId m_ObjectMemLabel;
    uint32_t m_StartOffset = 0;
    uint32_t m_Extent = 0;
    dynamic_array<ObjectEntry> m_Objects;
    // Where the last search for an object ended (IDs with gaps): a load asks for each object
    // several times and for the objects in file order, so the next lookup is mostly here or one
    // further.
    mutable std::atomic<uint32_t> m_LookupHint{0};
    uint8_t m_SwapEndian = 0;
    uint32_t m_Options = 0;
    uint8_t m_HasTypeTrees = 0;
    int32_t m_TargetPlatform = -2;
    int m_Version = 0;
    core::string m_EngineVersion;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptReferences;
    // Externals in blocks of kExternalBlockSize that never move, so stored copies stay valid.
    static constexpr size_t kExternalBlockSize = 64;
    dynamic_array<FileIdentifier*> m_ExternalBlocks;
    size_t m_ExternalCount = 0;
    CacheReaderBase* m_Reader = nullptr;
    // The cursor of plain reads, kept from one object to the next with its block locked: a
    // load reads objects that lie one after another, most in the block the one before was read
    // from. A plain read under way when another starts (a nested read) leaves it to the first.
    CachedReader m_PlainCursor;
    bool m_PlainCursorInUse = false;
    ResourceImageGroup m_Images;
    // The stored types by (class, stripped, script type index) while the metadata is read, so
    // that finding a variant is not a scan of every record for every object.
    TypeVariantIndex* m_VariantIndex = nullptr;
    std::atomic<int32_t> m_RefCount{1};
};

// 218 for local ID 12000 of the built-in resource file, else -1.
int32_t BuiltinScriptSubstitute(const FileIdentifier& external, int64_t localID);
