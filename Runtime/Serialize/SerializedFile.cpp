/*
 * Opens a serialized file from a cached stream, turns its header and metadata into tables of
 * types, objects, script references and externals, and then reads single objects out of it.
 * OpenForReading runs ReadHeader, which loads the metadata block and hands it to ReadMetadata;
 * class substitutions follow only when the metadata has passed its checks. The object table ends
 * up sorted by local ID, which the binary search depends on. Each object entry names a stored type
 * by index, and that shared record also remembers how its objects are read: plainly, checked
 * against the type tree, or not at all.
 */
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/IManagedObjectHost.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <utility>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/ClassIDRemapTable.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Four 32-bit words come first; byte 16 holds the endianness and is used only from version 9 on.
constexpr uint32_t kHeaderSize = 20;
// One below the largest 32-bit value, since positions and sizes within a file are kept in 32 bits.
// A stream of 4294967295 bytes is already refused.
constexpr uint64_t kMaxFileLength = 4294967294ull;
// Records of this class carry a script ID in the metadata, and before version 11 the script of
// their objects is taken from the object bytes.
constexpr int32_t kScriptBehaviourClassID = 114;
// Records of this class are marked as different from the running class when they are read, so no
// comparison is made for them.
constexpr int32_t kUnverifiedTreeClassID = 2089858483;
constexpr int32_t kBuiltinScriptSubstituteClassID = 218;
constexpr int64_t kBuiltinScriptLocalID = 12000;
constexpr uint32_t kHideFlagsBuiltinResource = 63;
// Only files that have objects but no type trees, and are not builtin resources, are held to this
// version; see ReadMetadata.
const char kExpectedEngineVersion[] = "2019.2.21v1";
const char kBuiltinResourcePath[] = "library/tevra default resources";

// The operand's width picks the overload, so MetadataReader::Read casts to the unsigned type of
// the same size first.
uint16_t Swap(uint16_t v)
{
    return __builtin_bswap16(v);
}
uint32_t Swap(uint32_t v)
{
    return __builtin_bswap32(v);
}
uint64_t Swap(uint64_t v)
{
    return __builtin_bswap64(v);
}

// Built byte by byte, so the result does not depend on the byte order of the host. The bytes 00 00
// 00 11 (hex) give 17.
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// The class of a stored class ID: null for a negative one, a placeholder for one the build does
// not know.
const TypeRecord* TypeForClassID(int32_t classID)
{
    // Null also comes back while the type manager does not exist, so a null class does not prove
    // that the stored ID was negative.
    if (classID < 0 || !TypeManager::IsCreated())
        return nullptr;
    const TypeRecord* type = TypeManager::Get().FindTypeByClassID(classID);
    return type != nullptr ? type : TypeManager::Get().GetPlaceholderType(classID);
}

// Lets a record without a class take part in comparisons and keys, as class -1.
int32_t ClassIDOf(const TypeRecord* type)
{
    return type != nullptr ? type->persistentTypeID : -1;
}
// Packs what tells two stored types apart into one number: class ID in bits 32 to 63, the stripped
// flag in bit 16, the script index in bits 0 to 15. Class 114, not stripped, script index -1 gives
// 0x000000720000FFFF. Any nonzero stripped value counts as 1, as in the linear search of
// FindOrAddTypeVariant.
uint64_t VariantKey(const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex)
{
    return (uint64_t(uint32_t(ClassIDOf(type))) << 32) | (uint64_t(stripped != 0 ? 1 : 0) << 16) |
           uint16_t(scriptTypeIndex);
}
} // namespace

// (variant key, record index) pairs: the first pair of a key names the first record that has it.
struct SerializedFile::TypeVariantIndex
{
    // The index is part of the entry, so several records may share a key and removing one leaves
    // the others findable.
    typedef std::pair<uint64_t, int32_t> Entry;
    std::set<Entry, std::less<Entry>, stl_allocator<Entry, kMemTempAllocId>> entries;

    void Add(const StoredType& type, size_t index)
    {
        entries.insert(Entry(VariantKey(type.type, type.stripped, type.scriptTypeIndex), int32_t(index)));
    }
    // The record must still hold the values it was added with, because the entry to erase is
    // computed from them again.
    void Remove(const StoredType& type, size_t index)
    {
        entries.erase(Entry(VariantKey(type.type, type.stripped, type.scriptTypeIndex), int32_t(index)));
    }
    int Find(uint64_t key) const
    {
        // No index is below INT32_MIN, so the lower bound lands on the key's smallest index, the
        // same record a search from the front of the table would find. With entries (k, 2) and (k,
        // 5) the result is 2.
        const auto found = entries.lower_bound(Entry(key, INT32_MIN));
        return found != entries.end() && found->first == key ? found->second : -1;
    }
};

// A cursor over the metadata block in the file's byte order. A read past the end fails the
// reader for good; every later read fails too.
class SerializedFile::MetadataReader
{
public:
    MetadataReader(const uint8_t* begin, const uint8_t* end, bool swap)
        : m_Begin(begin), m_Cursor(begin), m_End(end), m_Swap(swap)
    {
    }

    // Copies the bytes out rather than casting the pointer, since fields in the block need not be
    // aligned. On failure the value stays as it was.
    template <class T>
    bool Read(T& value)
    {
        if (m_Failed || static_cast<size_t>(m_End - m_Cursor) < sizeof(T))
            return Fail();
        memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        // A single byte has no order, so one-byte fields skip the swap.
        if constexpr (sizeof(T) > 1)
        {
            if (m_Swap)
            {
                if constexpr (sizeof(T) == 2)
                    value = static_cast<T>(Swap(static_cast<uint16_t>(value)));
                else if constexpr (sizeof(T) == 4)
                    value = static_cast<T>(Swap(static_cast<uint32_t>(value)));
                else
                    value = static_cast<T>(Swap(static_cast<uint64_t>(value)));
            }
        }
        return true;
    }

    // Goes word by word through Read so that each of the words is swapped on its own. A failure
    // midway leaves the GUID partly filled.
    bool ReadGUID(SerializedGUID& guid)
    {
        for (uint32_t& word : guid.data)
        {
            if (!Read(word))
                return false;
        }
        return true;
    }

    // Text up to its NUL; a text without one runs past the block and fails.
    bool ReadString(core::string* text)
    {
        // A null text skips the string but still requires its NUL. An empty string is one NUL byte
        // and succeeds; an exhausted block fails.
        if (m_Failed || m_Cursor == m_End)
            return Fail();
        const void* nul = memchr(m_Cursor, 0, static_cast<size_t>(m_End - m_Cursor));
        if (nul == nullptr)
            return Fail();
        const uint8_t* stop = static_cast<const uint8_t*>(nul);
        if (text != nullptr)
            text->assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(stop - m_Cursor));
        // Steps over the NUL too, so the next read begins at the following field.
        m_Cursor = stop + 1;
        return true;
    }

    bool Skip(size_t size)
    {
        // Compares with what remains instead of advancing first, so the cursor never passes the
        // end.
        if (m_Failed || static_cast<size_t>(m_End - m_Cursor) < size)
            return Fail();
        m_Cursor += size;
        return true;
    }

    // To the next multiple of 4 counted from the block's first byte.
    bool Align4()
    {
        const size_t offset = static_cast<size_t>(m_Cursor - m_Begin);
        // The outer mask turns a full step of 4 into 0: offset 5 skips 3 bytes, offset 8 skips
        // none. Padding that would run past the end fails like any other read.
        return Skip((4 - (offset & 3)) & 3);
    }

    // A count read from the block: false for a negative one or one whose records, each at least
    // minimumRecordSize bytes, cannot fit in what remains.
    bool IsPlausibleCount(int32_t count, size_t minimumRecordSize) const
    {
        // The product is taken in 64 bits, where a 31-bit count times a small record size cannot
        // wrap. This check comes before tables are sized, so a damaged count cannot ask for a huge
        // allocation.
        return count >= 0 && static_cast<uint64_t>(count) * minimumRecordSize <= Remaining();
    }

    size_t Remaining() const { return static_cast<size_t>(m_End - m_Cursor); }
    // A failed reader is not at its end even when its cursor is, so this also confirms that no
    // earlier read failed.
    bool AtEnd() const { return !m_Failed && m_Cursor == m_End; }
    bool Swapped() const { return m_Swap; }
    // Handed out by reference so that ReadTypeTree can move the cursor past the tree it parses;
    // reading then goes on behind the tree.
    const uint8_t*& Cursor() { return m_Cursor; }
    const uint8_t* End() const { return m_End; }

private:
    // The flag stays set for the reader's life; returning false lets callers fail and return in
    // one statement.
    bool Fail()
    {
        m_Failed = true;
        return false;
    }

    const uint8_t* m_Begin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed = false;
};

SerializedFile::SerializedFile(MemLabelId label)
    : m_Types(label),
      m_RefTypes(kMemDynamicArray),
      m_RefLayouts(kMemDynamicArray),
      m_MemLabel(label),
      m_ObjectMemLabel(kMemBaseObject),
      m_Objects(label),
      m_EngineVersion(label),
      m_ScriptReferences(label),
      m_ExternalBlocks(label)
{
}

SerializedFile::~SerializedFile()
{
    // The cursor is ended before the reader it reads through is deleted, as plain reads may leave
    // it holding a block.
    m_PlainCursor.End();
    TEVRA_DELETE(m_Reader, m_MemLabel);
    for (ResourceImage*& image : m_Images.images)
    {
        TEVRA_DELETE(image, kMemFile);
        image = nullptr;
    }
    DestroyExternals();
    // Each stored type owns its tree, which is why a variant gets a copy and not the pointer. The
    // layouts in m_RefLayouts only borrow trees from m_RefTypes and are not deleted themselves.
    for (StoredType& type : m_RefTypes)
        TEVRA_DELETE(type.tree, kMemTypeTree);
    for (StoredType& type : m_Types)
        TEVRA_DELETE(type.tree, kMemTypeTree);
}

// fetch_sub returns the count before the decrement, so 1 means this was the last reference. The
// acquire-release order makes what other holders wrote visible before the destructor runs. The
// object is destroyed in place and its memory returned under kMemSerialization, so it has to come
// from that label.
void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        this->~SerializedFile();
        TEVRA_FREE(kMemSerialization, this);
    }
}

// Gives log messages a printable path even before a reader has been made.
const char* SerializedFile::GetReaderPath() const
{
    return m_Reader != nullptr ? m_Reader->GetPathName() : "";
}

// --- Opening ---

int SerializedFile::OpenForReading(const core::string& path, const ResourceImageGroup& images, size_t cacheBlockSize,
                                   bool readAhead, uint32_t options, uint32_t startOffset, uint32_t extent)
{
    // Sets up the stream and cursor, then leaves the verdict to ReadHeader. The result code is
    // both logged here and returned, so a caller need not log a failure again.
    m_StartOffset = startOffset;
    // Handed over whatever the result: the file frees them when it goes.
    m_Images = images;
    // Any earlier reader is let go by the cursor before it is deleted and replaced.
    m_PlainCursor.End();
    m_PlainCursor.SetResourceImageGroup(m_Images);
    TEVRA_DELETE(m_Reader, m_MemLabel);
    m_Reader = TEVRA_NEW(FileCacherRead, m_MemLabel)(m_MemLabel, path, cacheBlockSize, readAhead);

    const uint64_t length = m_Reader->GetStreamLength();
    int result = kOpenFailed;
    // Tested before the length is narrowed to 32 bits for m_Extent below.
    if (length > kMaxFileLength)
    {
        result = kOpenTooLarge;
    }
    else
    {
        // An extent past the stream's end is cut to it: sizes are checked against bytes that exist.
        m_Extent = extent == kWholeStream || extent > length ? static_cast<uint32_t>(length) : extent;
        m_Options = options | kTransferPlayerFile;
        // Provisional: ReadHeader replaces it with the endianness byte stored in the file once
        // that has been read.
        m_SwapEndian = (options & kTransferSwapEndian) ? 1 : 0;
        result = ReadHeader();
    }

    switch (result)
    {
        case kOpenSucceeded: break;
        case kOpenNewerVersion:
            TEVRA_LOG_ERROR(
                "Failed to load '%s' because it was serialized with a newer version of Tevra. (Has a higher "
                "SerializedFile version)",
                path.c_str());
            break;
        case kOpenTooLarge:
            TEVRA_LOG_ERROR(
                "Serialized file size of %s (%llu bytes) exceeds maximum. File name: '%s'.  Serialized files "
                "over %s (%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are "
                "utilizing asset bundles, re-balancing asset locations, or limiting their serialized size e.g. "
                "limiting the maximum texture sizes.",
                FormatBytes(static_cast<int64_t>(length)).c_str(), static_cast<unsigned long long>(length),
                path.c_str(), FormatBytes(4294967295ll).c_str(), 4294967295ull);
            break;
        default: TEVRA_LOG_ERROR("Unknown error occurred while loading '%s'.", path.c_str()); break;
    }
    return result;
}

// Checks the header, finds the metadata block and reads it in one piece. Nothing is allocated from
// a header size before that size has been held against the file size, and the file size against
// the extent.
int SerializedFile::ReadHeader()
{
    if (m_Extent < kHeaderSize)
        return kOpenFailed;
    uint8_t header[kHeaderSize];
    if (!m_Reader->DirectRead(header, m_StartOffset, kHeaderSize))
        return kOpenFailed;
    // These words are big-endian whatever the endianness byte says; that byte governs the metadata
    // and the object data.
    const uint32_t metadataSize = ReadBigEndian32(header);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint32_t dataOffset = ReadBigEndian32(header + 12);

    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return kOpenFailed;
    if (version > static_cast<uint32_t>(kNewestVersion))
        return kOpenNewerVersion;
    m_Version = static_cast<int>(version);

    // Sums of header fields are taken in 64 bits: a 32-bit sum could wrap past the checks.
    const uint64_t fileEnd = uint64_t(m_StartOffset) + fileSize;
    uint8_t endianness = 0;
    uint64_t metadataPosition = 0;
    uint64_t objectLimit = 0;
    uint32_t metadataLength = 0;
    // From version 9 the metadata follows the header and object offsets count from the data
    // offset. Earlier files keep the metadata at the end, led by its endianness byte, with offsets
    // counted from the file's start.
    if (version >= 9)
    {
        if (dataOffset > fileSize || fileEnd > m_Extent || fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return kOpenFailed;
        // Checked before the buffer is allocated: the block lies inside the file.
        FAIL_IF_V(uint64_t(kHeaderSize) + metadataSize > fileSize, kOpenFailed,
                  "Serialized file '%s' has a metadata size of %u bytes, beyond its %u bytes", GetReaderPath(),
                  metadataSize, fileSize);
        endianness = header[16];
        metadataPosition = uint64_t(m_StartOffset) + kHeaderSize;
        metadataLength = metadataSize;
        objectLimit = fileSize;
    }
    else
    {
        // A size of 0 has to be refused here: the block holds at least the endianness byte, and
        // the length below subtracts 1 for it.
        if (metadataSize == 0 || metadataSize > fileSize || fileEnd > m_Extent)
            return kOpenFailed;
        // With a file size of 1000 and a metadata size of 200, the endianness byte is at 800, the
        // metadata is the 199 bytes from 801 on, and objects must end at or before 800.
        const uint64_t blockStart = uint64_t(fileSize) - metadataSize;
        if (!m_Reader->DirectRead(&endianness, m_StartOffset + blockStart, 1))
            return kOpenFailed;
        metadataPosition = m_StartOffset + blockStart + 1;
        metadataLength = metadataSize - 1;
        dataOffset = 0;
        objectLimit = blockStart;
    }
    // The byte becomes the swap flag directly, so only 0 and 1 are accepted.
    if (endianness > 1)
        return kOpenFailed;
    m_SwapEndian = endianness;

    // A local buffer: the tables must copy what they keep, as the block goes when this method
    // returns.
    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(metadataLength, true);
    if (metadataLength != 0 && !m_Reader->DirectRead(metadata.data(), metadataPosition, metadataLength))
        return kOpenFailed;
    // The index lives on the stack and is lent to the file while types are being added. It speeds
    // up FindOrAddTypeVariant when many objects need variants; without it that method searches the
    // table.
    TypeVariantIndex variants;
    m_VariantIndex = &variants;
    const bool read = ReadMetadata(dataOffset, metadata.data(), metadata.size(), objectLimit);
    // Substitution uses script and external indices without checking them, so it has to wait until
    // ReadMetadata has succeeded. It also adds types, so it runs while the index is still in
    // place.
    if (read)
        ApplyClassSubstitutions();
    // Cleared on success and failure alike, since the pointer would otherwise outlive the local it
    // points to.
    m_VariantIndex = nullptr;
    return read ? kOpenSucceeded : kOpenFailed;
}

// Reads one record in the layout of the file's version; the order of the reads is the order of the
// fields on disk. rawClassID is set only before version 16, where objects name their record by
// that ID and not by index. After a failure the record may be partly filled, but it owns a tree
// only if the tree was read whole.
bool SerializedFile::ReadStoredType(StoredType& type, MetadataReader& reader, bool typeTrees, int32_t* rawClassID)
{
    int32_t classID = 0;
    if (!reader.Read(classID))
        return false;
    if (m_Version >= 16)
    {
        if (!reader.Read(type.stripped))
            return false;
    }
    else
    {
        if (rawClassID != nullptr)
            *rawClassID = classID;
        type.stripped = 0;
        type.scriptTypeIndex = -1;
        // Older files mark a script class by a negative ID of its own, which stays the key objects
        // name the record by; the record's class is none. Later files store -1 for none and keep
        // any other negative ID as it is (whether a script ID follows depends on the stored value).
        if (classID < 0)
            classID = -1;
    }
    type.type = TypeForClassID(classID);
    // Comes before the script ID because the script index helps decide whether such an ID is
    // stored at all.
    if (m_Version >= 17 && !reader.Read(type.scriptTypeIndex))
        return false;
    if (m_Version >= 13)
    {
        // The test must match the stored layout exactly: reading a script ID that is not there, or
        // passing over one that is, would shift every later field by 16 bytes.
        if (classID == -1 || classID == kScriptBehaviourClassID || type.scriptTypeIndex >= 0)
        {
            if (!reader.ReadGUID(type.scriptID))
                return false;
        }
        else if (classID == kUnverifiedTreeClassID)
        {
            // Counts as compared and found different, so ChooseReadPath makes no comparison and
            // reads these objects through their tree, if there is one.
            type.comparisonState = 1;
        }
        if (!reader.ReadGUID(type.oldTypeHash))
            return false;
    }
    if (typeTrees)
    {
        TypeTree* tree = TEVRA_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        // Moves the reader's cursor itself. The tree is handed to the record only after this
        // succeeds; until then it has to be deleted here.
        if (!ReadTypeTree(*tree, reader.Cursor(), reader.End(), m_Version, reader.Swapped()))
        {
            TEVRA_DELETE(tree, kMemTypeTree);
            return false;
        }
        type.tree = tree;
    }
    return true;
}

// Returns the index of a record with this class, stripped flag and script index, adding one if
// needed. A base record lends its tree and hash to the new one. When the base has another class no
// search is made and a record is added each time, so a caller who wants to share the result must
// remember it. The push may move m_Types, so references into it do not survive this call.
int SerializedFile::FindOrAddTypeVariant(const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex,
                                         int baseIndex)
{
    const int32_t classID = ClassIDOf(type);
    const bool baseMatches = baseIndex < 0 || ClassIDOf(m_Types[static_cast<size_t>(baseIndex)].type) == classID;
    if (baseMatches && m_VariantIndex != nullptr)
    {
        const int found = m_VariantIndex->Find(VariantKey(type, stripped, scriptTypeIndex));
        if (found >= 0)
            return found;
    }
    else if (baseMatches)
    {
        // Used when no index is lent; gives the same first match as the index does.
        for (size_t i = 0; i < m_Types.size(); ++i)
        {
            const StoredType& candidate = m_Types[i];
            if (ClassIDOf(candidate.type) == classID && (candidate.stripped != 0) == (stripped != 0) &&
                candidate.scriptTypeIndex == scriptTypeIndex)
                return static_cast<int>(i);
        }
    }
    StoredType added;
    added.type = type;
    added.stripped = stripped;
    added.scriptTypeIndex = scriptTypeIndex;
    // The tree goes along only when the base has a hash that differs from a fresh record's. It is
    // copied because each record deletes its own tree.
    if (baseIndex >= 0)
    {
        const StoredType& base = m_Types[static_cast<size_t>(baseIndex)];
        if (!(base.oldTypeHash == added.oldTypeHash))
        {
            if (base.tree != nullptr)
                added.tree = TEVRA_NEW(TypeTree, kMemTypeTree)(*base.tree);
            added.oldTypeHash = base.oldTypeHash;
        }
    }
    // The base reference is not used after this push, which may move the table.
    m_Types.push_back(added);
    if (m_VariantIndex != nullptr)
        m_VariantIndex->Add(added, m_Types.size() - 1);
    return static_cast<int>(m_Types.size() - 1);
}

// Changes the fields that make up the variant key. Going through here, and not writing them
// directly, keeps the index in step: the old entry is removed while the record still has its old
// values, and the new one added afterwards.
void SerializedFile::UpdateStoredType(size_t index, const TypeRecord* type, uint8_t stripped, int16_t scriptTypeIndex)
{
    StoredType& record = m_Types[index];
    if (m_VariantIndex != nullptr)
        m_VariantIndex->Remove(record, index);
    record.type = type;
    record.stripped = stripped;
    record.scriptTypeIndex = scriptTypeIndex;
    if (m_VariantIndex != nullptr)
        m_VariantIndex->Add(record, index);
}

// Returns the position of an equal reference or appends a new one, so objects that share a script
// get the same index and therefore the same stored type.
int SerializedFile::AddScriptReference(const LocalSerializedObjectIdentifier& script)
{
    for (size_t i = 0; i < m_ScriptReferences.size(); ++i)
    {
        const LocalSerializedObjectIdentifier& known = m_ScriptReferences[i];
        if (known.localSerializedFileIndex == script.localSerializedFileIndex &&
            known.localIdentifierInFile == script.localIdentifierInFile)
            return static_cast<int>(i);
    }
    m_ScriptReferences.push_back(script);
    return static_cast<int>(m_ScriptReferences.size() - 1);
}

// Finds the script reference inside an object by walking the root's fields and adding up their
// sizes until m_Script is reached. This works only while the fields before it have a fixed size.
bool SerializedFile::ExtractScriptReference(const TypeTree& tree, uint32_t objectStart, uint32_t objectSize,
                                            LocalSerializedObjectIdentifier& script)
{
    uint64_t offset = 0;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeNode& node = child.GetNode();
        if (strcmp(child.Name(), "m_Script") == 0)
        {
            // The reference is read only from the object's own bytes.
            if (offset + 8 > objectSize)
                return false;
            uint32_t words[2];
            if (!m_Reader->DirectRead(words, uint64_t(m_StartOffset) + objectStart + offset, sizeof(words)))
                return false;
            // The words come straight from the stream, not through MetadataReader, so they are
            // swapped here.
            if (m_SwapEndian)
            {
                words[0] = Swap(words[0]);
                words[1] = Swap(words[1]);
            }
            script.localSerializedFileIndex = static_cast<int32_t>(words[0]);
            script.localIdentifierInFile = static_cast<int32_t>(words[1]);
            return true;
        }
        // A negative size gives no fixed width to add, so the position of later fields cannot be
        // known.
        if (node.m_ByteSize < 0)
            return false;
        offset += static_cast<uint32_t>(node.m_ByteSize);
        // Rounds up to a multiple of 4 where the field asks for it: 5 becomes 8, and 8 stays 8.
        if (node.m_MetaFlag & kMetaAlignAfter)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return false;
}

// Parses the block in stored order: version text, platform, types, objects, script references,
// externals, reference types and a closing string, with fields coming and going by version.
// Objects come before the script references, so indices between tables can only be checked at the
// end. A false result leaves the tables partly filled.
bool SerializedFile::ReadMetadata(uint32_t dataOffset, const uint8_t* buffer, size_t size, uint64_t objectLimit)
{
    MetadataReader reader(buffer, buffer + size, m_SwapEndian != 0);
    const int version = m_Version;
    const char* path = GetReaderPath();

    if (version >= 7 && !reader.ReadString(&m_EngineVersion))
        return false;
    if (version >= 8)
    {
        if (!reader.Read(m_TargetPlatform))
            return false;
        FAIL_IF_V(m_TargetPlatform != kTargetPlatform, false,
                  "The file can not be loaded because it was created for another build target that is not compatible "
                  "with this platform.\nPlease make sure to build AssetBundles using the build target platform that it "
                  "is used by.\nFile's Build target is: %d\n",
                  m_TargetPlatform);
    }
    if (version >= 13)
    {
        if (!reader.Read(m_HasTypeTrees))
            return false;
    }
    else
    {
        // Files before version 13 have no such flag and are read as having trees.
        m_HasTypeTrees = 1;
    }

    int32_t typeCount = 0;
    if (!reader.Read(typeCount))
        return false;
    // Up to version 15 an object whose class ID has no record falls back to record 0, so at least
    // one record must exist.
    FAIL_IF_V(version <= 15 && typeCount <= 0, false, "Unable to load type information from this file.");
    FAIL_IF_V(!reader.IsPlausibleCount(typeCount, 4), false,
              "Serialized file '%s' has an invalid type count %d for %zu bytes of metadata", path, typeCount,
              reader.Remaining());
    m_Types.resize_initialized(static_cast<size_t>(typeCount));
    core::hash_map<int32_t, int32_t> recordByClassID(kMemTempAlloc);
    // Marks records whose stripped flag and script index are settled. Before version 17 the
    // objects supply these values, so records start at 0 and the first object that uses one
    // settles it.
    dynamic_array<uint8_t> seen(static_cast<size_t>(typeCount), uint8_t(version >= 17 ? 1 : 0), kMemTempAlloc);
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int32_t rawClassID = 0;
        FAIL_IF_V(!ReadStoredType(m_Types[static_cast<size_t>(i)], reader, m_HasTypeTrees != 0, &rawClassID), false,
                  "Unable to load type information from this file.");
        // If an ID is listed twice, the later record takes it.
        if (version < 16)
            recordByClassID[rawClassID] = i;
        if (m_VariantIndex != nullptr)
            m_VariantIndex->Add(m_Types[static_cast<size_t>(i)], static_cast<size_t>(i));
    }
    if (version >= 7 && version <= 13 && !reader.Skip(4))
        return false;

    int32_t objectCount = 0;
    if (!reader.Read(objectCount))
        return false;
    // The smallest object record from version 14 is 8 bytes of local ID plus three 4-byte words,
    // 20 in all; with a 4-byte ID it is 16. Version-dependent extras only add to that.
    FAIL_IF_V(!reader.IsPlausibleCount(objectCount, version >= 14 ? 20 : 16), false,
              "Serialized file '%s' has an invalid object count %d for %zu bytes of metadata", path, objectCount,
              reader.Remaining());
    m_Objects.reserve(static_cast<size_t>(objectCount), true);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t localID = 0;
        if (version < 14)
        {
            int32_t shortID = 0;
            if (!reader.Read(shortID))
                return false;
            // Widening the signed 32-bit ID keeps negative local IDs negative.
            localID = shortID;
        }
        else if (!reader.Align4() || !reader.Read(localID))
        {
            return false;
        }
        uint32_t byteStart = 0, byteSize = 0, typeField = 0;
        if (!reader.Read(byteStart) || !reader.Read(byteSize) || !reader.Read(typeField))
            return false;
        // Offsets are summed in 64 bits: the object lies inside the object limit or is refused.
        const uint64_t start = uint64_t(dataOffset) + byteStart;
        if (start + byteSize > objectLimit)
            return false;

        uint8_t stripped = 0;
        int16_t scriptTypeIndex = -1;
        int typeIndex = -1;
        if (version >= 16)
        {
            // From version 16 the type field is an index into m_Types, checked here because it is
            // used unchecked from now on.
            FAIL_IF_V(typeField >= m_Types.size(), false,
                      "Serialized file '%s': object %lld names stored type %u of %zu", path,
                      static_cast<long long>(localID), typeField, m_Types.size());
            typeIndex = static_cast<int>(typeField);
            if (version == 16 && (!reader.Read(scriptTypeIndex) || !reader.Read(stripped)))
                return false;
        }
        else
        {
            // Before version 16 the type field is the stored class ID of a record, and the
            // object's actual class follows it separately. The two may differ, for example when
            // the field is a script class's own negative ID.
            int16_t objectClassID = 0;
            if (!reader.Read(objectClassID))
                return false;
            if (version < 11)
            {
                if (!reader.Skip(2))
                    return false;
            }
            else
            {
                if (!reader.Read(scriptTypeIndex))
                    return false;
                if (version == 15 && !reader.Read(stripped))
                    return false;
            }
            const int32_t key = static_cast<int32_t>(typeField);
            auto found = recordByClassID.find(key);
            // An ID without a record is tied to record 0. Storing that in the map gives later
            // objects with the same ID the same answer.
            if (found == recordByClassID.end())
                found = recordByClassID.insert(key, 0).first;
            typeIndex = found->second;
            const TypeRecord* objectType = TypeForClassID(objectClassID);
            StoredType& record = m_Types[static_cast<size_t>(typeIndex)];
            // A record without a class takes the class of the first object that uses it. Later
            // objects of that class then match it.
            if (record.type == nullptr || record.type->persistentTypeID == -1)
            {
                UpdateStoredType(static_cast<size_t>(typeIndex), objectType, record.stripped, record.scriptTypeIndex);
                record.needsComparison = 0;
            }
            if (ClassIDOf(record.type) != ClassIDOf(objectType))
            {
                // The object's class differs from its record's, so it moves to a variant based on
                // that record. The record reference may be stale after this call, which is why the
                // lines below index m_Types again.
                typeIndex = FindOrAddTypeVariant(objectType, stripped, scriptTypeIndex, typeIndex);
                m_Types[static_cast<size_t>(typeIndex)].needsComparison = 0;
            }
            // These versions store no script index, so the script is read from the object and
            // registered in m_ScriptReferences. The tree is needed to locate it, hence the failure
            // without one.
            if (version < 11 && ClassIDOf(m_Types[static_cast<size_t>(typeIndex)].type) == kScriptBehaviourClassID)
            {
                const TypeTree* tree = m_Types[static_cast<size_t>(typeIndex)].tree;
                LocalSerializedObjectIdentifier script;
                FAIL_IF_V(tree == nullptr ||
                              !ExtractScriptReference(*tree, static_cast<uint32_t>(start), byteSize, script),
                          false, "Script extraction failure");
                scriptTypeIndex = static_cast<int16_t>(AddScriptReference(script));
            }
        }
        // Variants added above already carry the right flag and script index, so they count as
        // settled from the start.
        if (seen.size() < m_Types.size())
            seen.resize_initialized(m_Types.size(), uint8_t(1));

        if (version < 17)
        {
            StoredType& record = m_Types[static_cast<size_t>(typeIndex)];
            // For example, record 0 has class 114 and two objects with script indices 0 and 1. The
            // first object sets record 0 to script 0; the second finds the record settled with
            // another script and gets a variant with script 1.
            if (!seen[static_cast<size_t>(typeIndex)])
            {
                UpdateStoredType(static_cast<size_t>(typeIndex), record.type, stripped, scriptTypeIndex);
                seen[static_cast<size_t>(typeIndex)] = 1;
            }
            // Unlike a different script index, a different stripped flag gets no variant: it makes
            // the file invalid.
            FAIL_IF_V(record.stripped != stripped, false, "Invalid serialized file. File: \"%s\"", path);
            if (record.scriptTypeIndex != scriptTypeIndex)
            {
                typeIndex = FindOrAddTypeVariant(record.type, stripped, scriptTypeIndex, typeIndex);
                if (seen.size() < m_Types.size())
                    seen.resize_initialized(m_Types.size(), uint8_t(1));
            }
        }
        // The narrowing of start loses nothing, because the object limit it was checked against
        // comes from a 32-bit file size.
        m_Objects.push_back(
            ObjectEntry{localID, static_cast<uint32_t>(start), byteSize, static_cast<uint32_t>(typeIndex)});
    }
    if (!SortObjects())
        return false;

    // Without trees, objects can only be read by the layout of the running classes, so the engine
    // version has to match. If the text has a line feed, only what follows it counts and must be
    // exactly 2; otherwise the whole text must equal the expected version.
    if (!m_Objects.empty() && m_HasTypeTrees == 0 && (m_Options & kTransferBuiltinResourceFile) == 0)
    {
        const char* text = m_EngineVersion.c_str();
        const char* lineFeed = strchr(text, '\n');
        const bool matches =
            lineFeed != nullptr ? strcmp(lineFeed + 1, "2") == 0 : strcmp(text, kExpectedEngineVersion) == 0;
        FAIL_IF_V(!matches, false,
                  "Invalid serialized file version. File: \"%s\". Expected version: 2019.2.21v1. Actual version: %s.",
                  path, text);
    }

    if (version >= 11)
    {
        int32_t count = 0;
        if (!reader.Read(count))
            return false;
        // A reference is a 4-byte file index plus a local ID of 8 bytes from version 14 and 4
        // bytes before.
        FAIL_IF_V(!reader.IsPlausibleCount(count, version >= 14 ? 12 : 8), false,
                  "Serialized file '%s' has an invalid script reference count %d", path, count);
        m_ScriptReferences.reserve(static_cast<size_t>(count), true);
        for (int32_t i = 0; i < count; ++i)
        {
            LocalSerializedObjectIdentifier script;
            if (!reader.Read(script.localSerializedFileIndex))
                return false;
            if (version >= 14)
            {
                if (!reader.Align4() || !reader.Read(script.localIdentifierInFile))
                    return false;
            }
            else
            {
                int32_t shortID = 0;
                if (!reader.Read(shortID))
                    return false;
                script.localIdentifierInFile = shortID;
            }
            m_ScriptReferences.push_back(script);
        }
    }

    int32_t externalCount = 0;
    if (!reader.Read(externalCount))
        return false;
    // From version 6 the smallest external is an empty string of 1 byte, a GUID of 16, a type of 4
    // and an empty path of 1, together 22. Version 5 lacks the first string, giving 21, and older
    // files have only the path.
    const size_t minimumExternal = version >= 6 ? 22 : version >= 5 ? 21 : 1;
    FAIL_IF_V(!reader.IsPlausibleCount(externalCount, minimumExternal), false,
              "Serialized file '%s' has an invalid external count %d", path, externalCount);
    for (int32_t i = 0; i < externalCount; ++i)
    {
        // The slot is constructed and counted before its fields are read, so after a failed read
        // the destructor still cleans it up.
        FileIdentifier& external = AppendExternal();
        if (version >= 6 && !reader.ReadString(nullptr))
            return false;
        if (version >= 5 && (!reader.ReadGUID(external.guid) || !reader.Read(external.type)))
            return false;
        if (!reader.ReadString(&external.pathName))
            return false;
    }

    if (version >= 20)
    {
        int32_t count = 0;
        // The smallest record is a class ID of 4 bytes, the stripped flag of 1, a script index of
        // 2 and a type hash of 16: 23 in all.
        FAIL_IF_V(!reader.Read(count) || !reader.IsPlausibleCount(count, 23), false,
                  "Unable to load reference type information from this file.");
        m_RefTypes.resize_initialized(static_cast<size_t>(count));
        for (StoredType& type : m_RefTypes)
        {
            FAIL_IF_V(!ReadStoredType(type, reader, m_HasTypeTrees != 0, nullptr), false,
                      "Unable to load reference type information from this file.");
        }
        IndexReferenceTypes();
    }
    if (version >= 5 && !reader.ReadString(nullptr))
        return false;
    // Leftover bytes mean the block was not laid out as this version expects, so the tables read
    // from it are refused.
    if (!reader.AtEnd())
        return false;
    return CheckIndices();
}

// Indices that name other tables are checked once all tables are read, so that no later use
// reads outside them.
bool SerializedFile::CheckIndices()
{
    const char* path = GetReaderPath();
    // A negative script index means no script and passes.
    for (const StoredType& type : m_Types)
    {
        FAIL_IF_V(type.scriptTypeIndex >= 0 && static_cast<size_t>(type.scriptTypeIndex) >= m_ScriptReferences.size(),
                  false, "Serialized file '%s': script type index %d of %zu script references", path,
                  type.scriptTypeIndex, m_ScriptReferences.size());
    }
    for (const LocalSerializedObjectIdentifier& script : m_ScriptReferences)
    {
        // File index 0 names no external and index n names external n - 1, so a value equal to the
        // external count is still valid.
        FAIL_IF_V(script.localSerializedFileIndex < 0 ||
                      static_cast<size_t>(script.localSerializedFileIndex) > m_ExternalCount,
                  false, "Serialized file '%s': script reference names file %d of %zu externals", path,
                  script.localSerializedFileIndex, m_ExternalCount);
    }
    return true;
}

// Lookups are binary searches: a table stored out of order is put in order (stable, by local
// ID), and one local ID stored twice is refused since only one of them could ever be found.
bool SerializedFile::SortObjects()
{
    const auto byID = [](const ObjectEntry& a, const ObjectEntry& b) { return a.localID < b.localID; };
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(), byID))
        std::stable_sort(m_Objects.begin(), m_Objects.end(), byID);
    // After sorting, equal IDs are neighbours, so one pass over adjacent pairs finds any
    // duplicate.
    for (size_t i = 1; i < m_Objects.size(); ++i)
    {
        FAIL_IF_V(m_Objects[i].localID == m_Objects[i - 1].localID, false,
                  "Serialized file '%s' lists local ID %lld twice", GetReaderPath(),
                  static_cast<long long>(m_Objects[i].localID));
    }
    return true;
}

// Returns the class to use instead of the record's own, or -1 to keep it. Script types are judged
// by the script they refer to, other types by RemapClassID. The table accesses rely on
// CheckIndices having passed.
int32_t SerializedFile::SubstituteClassID(const StoredType& record) const
{
    const TypeRecord* type = record.type;
    if (type == nullptr || IsManagedObjectHostType(type))
    {
        if (record.scriptTypeIndex < 0)
            return -1;
        const LocalSerializedObjectIdentifier& script = m_ScriptReferences[static_cast<size_t>(record.scriptTypeIndex)];
        if (script.localSerializedFileIndex < 1)
            return -1;
        return BuiltinScriptSubstitute(GetExternal(static_cast<size_t>(script.localSerializedFileIndex - 1)),
                                       script.localIdentifierInFile);
    }
    const int32_t candidate = RemapClassID(type->persistentTypeID);
    return candidate == type->persistentTypeID ? -1 : candidate;
}

// Moves objects whose stored class is replaced by another onto a type record of the new class. The
// old record stays in the table, so other indices remain valid.
void SerializedFile::ApplyClassSubstitutions()
{
    // The substitute follows from the stored type alone: found once per type, not per object,
    // and so is its stored type, which the type's objects share (the variant search would not
    // find it again: it looks only at types of the base's class). Types added below are never
    // an object's type before it.
    constexpr int32_t kNotLookedAt = -2;
    dynamic_array<int32_t> substitutes(kMemTempAlloc);
    substitutes.resize_initialized(m_Types.size(), kNotLookedAt, true);
    dynamic_array<int32_t> variants(kMemTempAlloc);
    variants.resize_initialized(m_Types.size(), -1, true);
    for (ObjectEntry& object : m_Objects)
    {
        // Each object is visited once and still has its stored index here, so this is always below
        // the size the two arrays were given, even after records are added.
        const uint32_t stored = object.typeIndex;
        int32_t candidate = substitutes[stored];
        if (candidate == kNotLookedAt)
            candidate = substitutes[stored] = SubstituteClassID(m_Types[stored]);
        if (candidate == -1)
            continue;
        // The new record has script index -1 and may take over the base's tree and hash, which
        // still describe how the objects' bytes are laid out.
        if (variants[stored] < 0)
            variants[stored] = FindOrAddTypeVariant(TypeForClassID(candidate), m_Types[stored].stripped, -1,
                                                    static_cast<int>(stored));
        object.typeIndex = static_cast<uint32_t>(variants[stored]);
    }
}

// Gives the substitute class when both the local ID and the file match, else -1. The file is
// recognised by its path or by its GUID; either one is enough.
int32_t BuiltinScriptSubstitute(const FileIdentifier& external, int64_t localID)
{
    if (localID != kBuiltinScriptLocalID)
        return -1;
    const SerializedGUID& guid = external.guid;
    const bool builtin = strcmp(external.pathName.c_str(), kBuiltinResourcePath) == 0 ||
                         (guid.data[0] == 0 && guid.data[1] == 0 && guid.data[2] == 14 && guid.data[3] == 0);
    return builtin ? kBuiltinScriptSubstituteClassID : -1;
}

// --- Externals ---

FileIdentifier& SerializedFile::AppendExternal()
{
    // Externals live in fixed-size blocks that do not move when more are added, so references
    // returned by GetExternal and AddExternal stay valid until DestroyExternals. Only the array of
    // block pointers grows.
    const size_t block = m_ExternalCount / kExternalBlockSize;
    if (block == m_ExternalBlocks.size())
    {
        void* memory =
            TEVRA_MALLOC_ALIGNED(m_MemLabel, sizeof(FileIdentifier) * kExternalBlockSize, alignof(FileIdentifier));
        m_ExternalBlocks.push_back(static_cast<FileIdentifier*>(memory));
    }
    FileIdentifier* slot = m_ExternalBlocks[block] + m_ExternalCount % kExternalBlockSize;
    // Block memory is raw: only slots below m_ExternalCount hold constructed objects, and
    // DestroyExternals depends on that.
    new (slot) FileIdentifier();
    ++m_ExternalCount;
    return *slot;
}

void SerializedFile::DestroyExternals()
{
    // Destroys just the constructed slots, as the last block may be partly used, and only then
    // frees the blocks.
    for (size_t i = 0; i < m_ExternalCount; ++i)
        (m_ExternalBlocks[i / kExternalBlockSize] + i % kExternalBlockSize)->~FileIdentifier();
    for (FileIdentifier* block : m_ExternalBlocks)
        TEVRA_FREE(m_MemLabel, block);
    m_ExternalBlocks.clear_dealloc();
    m_ExternalCount = 0;
}

size_t SerializedFile::GetExternalCount() const
{
    return m_ExternalCount;
}

// The index is not checked; it must be below GetExternalCount.
const FileIdentifier& SerializedFile::GetExternal(size_t index) const
{
    return m_ExternalBlocks[index / kExternalBlockSize][index % kExternalBlockSize];
}

const FileIdentifier& SerializedFile::AddExternal(const FileIdentifier& identifier)
{
    FileIdentifier& stored = AppendExternal();
    stored.pathName.assign(identifier.pathName.c_str(), identifier.pathName.size());
    stored.type = identifier.type;
    stored.guid = identifier.guid;
    return stored;
}

// --- Object table ---

const SerializedFile::ObjectEntry* SerializedFile::FindEntryBySearch(int64_t localID) const
{
    // Tries the entry found last and the one after it before searching, so loads that walk the
    // objects in table order rarely need the binary search. The hint is only a guess that is
    // compared with the ID each time, so a stale value costs time but cannot give a wrong entry;
    // relaxed ordering is therefore enough.
    const size_t count = m_Objects.size();
    const size_t hint = m_LookupHint.load(std::memory_order_relaxed);
    for (size_t at = hint; at < count && at <= hint + 1; ++at)
    {
        if (m_Objects[at].localID == localID)
        {
            m_LookupHint.store(static_cast<uint32_t>(at), std::memory_order_relaxed);
            return &m_Objects[at];
        }
    }
    const auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                                        [](const ObjectEntry& entry, int64_t id) { return entry.localID < id; });
    if (found == m_Objects.end() || found->localID != localID)
        return nullptr;
    m_LookupHint.store(static_cast<uint32_t>(found - m_Objects.begin()), std::memory_order_relaxed);
    return &*found;
}

bool SerializedFile::HasObject(int64_t localID) const
{
    return FindEntry(localID) != nullptr;
}

// Null stands both for an unknown local ID and for an object whose stored type has no class.
const TypeRecord* SerializedFile::GetStoredClass(int64_t localID) const
{
    const ObjectEntry* entry = FindEntry(localID);
    return entry != nullptr ? m_Types[entry->typeIndex].type : nullptr;
}

// Appends to the array, keeping what it already holds, the IDs of objects whose class has a
// factory.
void SerializedFile::GetProducibleLocalIDs(dynamic_array<int64_t>& localIDs) const
{
    // Written in place and cut to what was written: one store for each ID.
    const size_t first = localIDs.size();
    localIDs.resize_uninitialized(first + m_Objects.size());
    int64_t* out = localIDs.data() + first;
    for (const ObjectEntry& entry : m_Objects)
    {
        const TypeRecord* type = m_Types[entry.typeIndex].type;
        *out = entry.localID;
        // The ID is written in any case and kept only if the pointer moves on; otherwise the next
        // one overwrites it. The pointer advances at most once per entry, so each write stays
        // within the space reserved above.
        out += type != nullptr && type->factory != nullptr ? 1 : 0;
    }
    localIDs.resize_uninitialized(static_cast<size_t>(out - localIDs.data()));
}

// Reads the last entry of the sorted table. An empty file gives 0, which cannot be told from a
// highest ID of 0.
int64_t SerializedFile::GetHighestLocalID() const
{
    return m_Objects.empty() ? 0 : m_Objects.back().localID;
}

// --- Reading objects ---

SerializedGUID ReferenceTypeScriptID(uint64_t scriptClassHash)
{
    // The low half of the hash goes into word 0 and the high half into word 1: 0x1122334455667788
    // gives 0x55667788 and 0x11223344. FindReferenceTypeLayout searches by this form, so it has to
    // match the script IDs stored with the reference types.
    SerializedGUID id;
    id.data[0] = static_cast<uint32_t>(scriptClassHash);
    id.data[1] = static_cast<uint32_t>(scriptClassHash >> 32);
    return id;
}

namespace
{
// Orders IDs word by word. Sorting and searching the layouts must both use this order.
bool ScriptIDLess(const SerializedGUID& a, const SerializedGUID& b)
{
    return std::lexicographical_compare(a.data, a.data + 4, b.data, b.data + 4);
}
} // namespace

// Builds the sorted table that FindReferenceTypeLayout searches. The entries point to trees owned
// by m_RefTypes, so the index must be rebuilt if that array's trees change. Types without a tree,
// or with an empty one, are left out and are not found.
void SerializedFile::IndexReferenceTypes()
{
    m_RefLayouts.clear_dealloc();
    m_RefLayouts.reserve(m_RefTypes.size());
    for (const StoredType& type : m_RefTypes)
    {
        if (type.tree != nullptr && type.tree->GetNodeCount() != 0)
            m_RefLayouts.push_back(ReferenceLayout{type.scriptID, type.tree});
    }
    // Stable, so that of several layouts listed under one ID the first listed is found.
    std::stable_sort(m_RefLayouts.begin(), m_RefLayouts.end(),
                     [](const ReferenceLayout& a, const ReferenceLayout& b)
                     { return ScriptIDLess(a.scriptID, b.scriptID); });
}

// Null means that no layout is listed for the class, or that one of the names is null. The tree
// stays owned by the file.
const TypeTree* SerializedFile::FindReferenceTypeLayout(const char* className, const char* classNamespace,
                                                        const char* assemblyName) const
{
    if (m_RefLayouts.empty() || className == nullptr || classNamespace == nullptr || assemblyName == nullptr)
        return nullptr;
    const SerializedGUID scriptID = ReferenceTypeScriptID(GetScriptClassHash(assemblyName, classNamespace, className));
    const ReferenceLayout* found = std::lower_bound(m_RefLayouts.begin(), m_RefLayouts.end(), scriptID,
                                                    [](const ReferenceLayout& entry, const SerializedGUID& id)
                                                    { return ScriptIDLess(entry.scriptID, id); });
    return found != m_RefLayouts.end() && found->scriptID == scriptID ? found->tree : nullptr;
}

namespace
{
bool HoldsReferenceRegistry(const TypeTree& tree)
{
    for (int node = 0; node < tree.GetNodeCount(); ++node)
    {
        if ((tree.GetNode(node).m_TypeFlags & TypeTreeNode::kFlagIsManagedReferenceRegistry) != 0)
            return true;
    }
    return false;
}
} // namespace

// Inline into both callers: on the path of every object of a whole-file load, a call's cost is
// a share of the read.
__attribute__((always_inline)) inline bool SerializedFile::ReadPlainObject(CachedReader& cache, bool keepBlock,
                                                                           int64_t localID, const StoredType& record,
                                                                           uint64_t start, uint64_t size,
                                                                           uint32_t options, Object& object)
{
    // Reads an object by the running class's own layout, with no tree to correct differences, so
    // the bytes consumed must equal the bytes stored. keepBlock marks the shared cursor, which may
    // keep its block for the next object; a cursor local to the caller is ended fully.
    cache.InitRead(*m_Reader, start, size);
    // The shared cursor was given the file's images when the file opened.
    if (!keepBlock)
        cache.SetResourceImageGroup(m_Images);
    bool failed = false;
    {
        // The scope closes the transfer before the cursor is ended, so the error has to be taken
        // out of it first.
        BinaryRead read(cache, options);
        object.VirtualTransfer(read);
        failed = read.HasError();
    }
    const uint64_t consumed = (keepBlock ? cache.EndReadKeepingBlock() : cache.EndRead()) - start;
    if (failed)
    {
        // The reader stops at the end of the stored bytes, so the counts would agree: say what
        // went wrong instead.
        TEVRA_LOG_ERROR("Reading object %lld of '%s' ran out of bounds: its class '%s' reads past the %d "
                        "bytes stored for it (the file is damaged or was written by another layout)",
                        static_cast<long long>(localID), GetReaderPath(),
                        record.type != nullptr ? record.type->className : "unknown", static_cast<int>(size));
        return false;
    }
    // Reading too little is a failure here as well: without a tree, a leftover means that the
    // class and the data disagree.
    if (consumed != size)
    {
        ReportSizeMismatch(record.type, size, consumed, object);
        return false;
    }
    return true;
}

// Decides once per stored type how its objects are read; ReadObjectAt calls it for the first
// object and later ones reuse the answer. The checked path needs a tree and is taken if the layout
// differs or was not compared, the bytes need swapping, or the tree holds a reference registry and
// the file lists reference types. Otherwise native-endian data is read plainly, and swapped data
// without a tree is refused.
void SerializedFile::ChooseReadPath(StoredType& record, Object& object)
{
    // Generating the current tree takes a live object, which is why this waits for the first read
    // and does not happen on opening.
    if (m_HasTypeTrees && record.needsComparison && record.comparisonState == -1)
    {
        TypeTree current(kMemTypeTree);
        GenerateTypeTreeCached(&object, m_Options | kTransferGeneratedTypeTree, current);
        record.comparisonState = record.tree != nullptr && IsTypeTreeEqual(record.tree->Root(), current.Root()) ? 0 : 1;
    }
    if (record.tree != nullptr && record.holdsReferences == -1)
        record.holdsReferences = HoldsReferenceRegistry(*record.tree) ? 1 : 0;
    const bool heldLayouts = record.holdsReferences == 1 && !m_RefTypes.empty();
    if (record.tree != nullptr && (record.comparisonState != 0 || m_SwapEndian || heldLayouts))
        record.readPath = StoredType::kReadChecked;
    else
        record.readPath = m_SwapEndian ? StoredType::kReadRefused : StoredType::kReadPlain;
}

// Fills an existing object from its entry. False means that it was not read or not read in full;
// the tree output, hide flags and persistence are set even then.
bool SerializedFile::ReadObjectAt(const ObjectEntry& entry, int mode, bool isPersistent, const TypeTree** outTree,
                                  bool* outChecked, Object& object)
{
    ClearReadResults(outTree, outChecked);
    const int64_t localID = entry.localID;
    StoredType& record = m_Types[entry.typeIndex];
    if (record.readPath == StoredType::kReadPathUnknown)
        ChooseReadPath(record, object);

    uint32_t options = m_Options | kTransferFileReferences;
    if (m_SwapEndian)
        options |= kTransferSwapEndian;
    // Only mode 1 adds deferred references; other values leave the options as they are.
    if (mode == 1)
        options |= kTransferDeferredReferences;
    object.SetIsPersistent(isPersistent);

    bool complete = true;
    const uint64_t start = uint64_t(m_StartOffset) + entry.start;
    const uint64_t size = entry.byteSize;
    // No stored bytes means that there is nothing to transfer, so the object is just reset and the
    // read counts as complete.
    if (size == 0)
        object.Reset();
    else if (record.readPath == StoredType::kReadPlain)
    {
        // Reading an object can lead to another read from the same file before the first has
        // ended. The flag sends such an inner read to a cursor of its own, as restarting the
        // shared one would lose the outer read's position.
        if (!m_PlainCursorInUse)
        {
            m_PlainCursorInUse = true;
            complete = ReadPlainObject(m_PlainCursor, true, localID, record, start, size, options, object);
            m_PlainCursorInUse = false;
        }
        else
            complete = ReadNestedPlainObject(localID, record, start, size, options, object);
    }
    else if (record.readPath == StoredType::kReadChecked)
    {
        complete = ReadCheckedObject(record, start, size, options, object);
        if (outChecked != nullptr)
            *outChecked = true;
    }
    else
    {
        TEVRA_LOG_ERROR("Object %lld of '%s' is big-endian and has no type tree to read it by; it is not read",
                        static_cast<long long>(localID), GetReaderPath());
        complete = false;
    }
    if (outTree != nullptr)
        *outTree = record.tree;
    if (m_Options & kTransferBuiltinResourceFile)
        object.SetHideFlags(kHideFlagsBuiltinResource);
    return complete;
}

// Reads through the stored tree, which lets the class differ from what was written. The object is
// reset first, so fields that the stored data does not supply keep their reset values.
bool SerializedFile::ReadCheckedObject(const StoredType& record, uint64_t start, uint64_t size, uint32_t options,
                                       Object& object)
{
    SafeBinaryRead read;
    CachedReader& cache = read.Open(*record.tree, start, size, options, object.GetMemoryLabel());
    // Set before the transfer, so that managed references met during it can be looked up in this
    // file's layouts.
    read.SetReferenceTypeLayouts(this);
    cache.InitRead(*m_Reader, start, size);
    object.Reset();
    object.VirtualTransfer(read);
    const uint64_t consumed = cache.EndRead() - start;
    bool complete = true;
    // Only reading past the object is an error. Reading less is accepted, unlike on the plain
    // path, because stored fields that the class no longer has may be passed over.
    if (consumed > size)
    {
        ReportSizeMismatch(record.type, size, consumed, object);
        complete = false;
    }
    if (read.HasError())
        complete = false;
    return complete;
}

// Kept apart from ReadObjectAt so that the extra cursor is set up only for nested reads.
bool SerializedFile::ReadNestedPlainObject(int64_t localID, const StoredType& record, uint64_t start, uint64_t size,
                                           uint32_t options, Object& object)
{
    // A plain read under way keeps the shared cursor: this one has its own.
    CachedReader cursor;
    return ReadPlainObject(cursor, false, localID, record, start, size, options, object);
}

// Only logs; the callers turn the mismatch into a failed read. The wording depends on what is
// known of the type: no class at all, a script host, a builtin class with a factory, or a
// placeholder known only by its ID.
void SerializedFile::ReportSizeMismatch(const TypeRecord* type, uint64_t expected, uint64_t read, Object& object) const
{
    const int readBytes = static_cast<int>(read);
    const int expectedBytes = static_cast<int>(expected);
    if (type == nullptr)
    {
        TEVRA_LOG_ERROR("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)",
                        readBytes, expectedBytes);
    }
    else if (IsManagedObjectHostType(type))
    {
        // The script is named when its asset is in memory; nothing is loaded to find it.
        const IManagedObjectHost* host = GetManagedObjectHostInterface(type);
        const core::string className = host != nullptr ? host->GetLoadedScriptClassName(object) : core::string();
        const core::string script = className.empty() ? core::string("script unknown or not yet loaded")
                                                      : FormatString("probably %s?", className.c_str());
        TEVRA_LOG_ERROR(
            "A scripted object (%s) has a different serialization layout when loading. (Read %d bytes but "
            "expected %d bytes)\nDid you #ifdef TEVRA_EDITOR a section of your serialized properties in any "
            "of your scripts?",
            script.c_str(), readBytes, expectedBytes);
    }
    else if (type->factory != nullptr)
    {
        TEVRA_LOG_ERROR("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                        type->className, readBytes, expectedBytes);
    }
    else
    {
        TEVRA_LOG_ERROR("Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but expected "
                        "%d bytes)",
                        type->persistentTypeID, readBytes, expectedBytes);
    }
}
