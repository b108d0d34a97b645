/*
 * Builds a serialized file in memory from live objects and raw byte blocks, then hands it back as
 * bytes or stores it under a path. The add and map calls only record things in Impl; Write streams
 * the objects, gives each a type record, and only then emits the metadata, whose tables need the
 * finished sizes and indices. During streaming Impl also acts as the reference map that turns
 * instance IDs into file and path IDs, so whatever an object refers to must be registered before
 * Write. Layouts of classes held by reference gather in one shared list, which the big-endian swap
 * and the reference-type table both draw on.
 */
#include "DataBuilder/SerializedFileWriter.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <unordered_map>
#include "DataBuilder/TypeTreeStreamWalker.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/ScriptClassHash.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/FileReferenceMap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
constexpr int kOldestVersion = 9;
constexpr int32_t kScriptBehaviourClassID = 114;
// Four 32-bit fields, one byte-order byte and three padding bytes: 4 * 4 + 1 + 3 = 20. The header
// that Write appends must add up to this, since the data offset is computed from it.
constexpr size_t kHeaderSize = 20;
constexpr size_t kDataAlignment = 16;
constexpr size_t kObjectAlignment = 8;

// Appends values in the file's byte order.
class MetadataWriter
{
public:
    // Swapping exactly when the file is big-endian presumes that the machine running this is
    // little-endian. The buffer is borrowed and must outlive the writer.
    MetadataWriter(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_Swap(bigEndian) {}

    template <class T>
    void Write(T value)
    {
        // Goes through a byte array because the output position may have any alignment. The width
        // in the file is sizeof(T), so callers cast to the exact field type: passing an int where
        // a uint8_t belongs would shift everything after it.
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        if (m_Swap)
            std::reverse(bytes, bytes + sizeof(T));
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    void WriteGUID(const SerializedGUID& guid)
    {
        // Each word is swapped by itself; the order of the words stays the same in both byte
        // orders.
        for (uint32_t word : guid.data)
            Write(word);
    }
    void WriteString(const std::string& text)
    {
        // No length is stored, so the zero byte is what marks the end of the text.
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }
    void WriteBytes(const uint8_t* bytes, size_t size) { m_Out.insert(m_Out.end(), bytes, bytes + size); }
    // To a multiple of 4 from the first byte of the metadata.
    void Align4()
    {
        // Counts from the start of the buffer, so the buffer must hold metadata only. As the
        // header in front is 20 bytes, a multiple of 4, the position is aligned within the whole
        // file too.
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    bool m_Swap;
};

// For the header, whose numbers are big-endian whatever the byte order of the rest, so a reader
// can parse it before it knows that order.
void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    // The highest byte goes first: 0x12345678 is appended as 12 34 56 78.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

size_t AlignUp(size_t value, size_t alignment)
{
    // Integer division drops the remainder: 21 to a multiple of 8 is 28 / 8 * 8 = 24, while 24
    // gives 31 / 8 * 8 = 24 and stays put.
    return (value + alignment - 1) / alignment * alignment;
}

// The options under which the file's trees are generated; the trees of classes held by reference
// are kept in the type-tree cache under the same options.
constexpr uint32_t kGeneratedTreeOptions = kTransferPlayerFile | kTransferGeneratedTypeTree;

// Looks at the flag of every node, at whatever depth, so a nested registry is found as well.
bool HasReferenceRegistry(const TypeTree& tree)
{
    for (int n = 0; n < tree.GetNodeCount(); ++n)
    {
        if ((tree.GetNode(n).m_TypeFlags & TypeTreeNode::kFlagIsManagedReferenceRegistry) != 0)
            return true;
    }
    return false;
}

// The layouts of the classes held by reference, taken from the type-tree cache and kept, in the
// order first met, as the file's reference types, each under the hash of its stored names.
class HeldClassLayouts : public ReferencedClassLayouts
{
public:
    struct Layout
    {
        // Made from the names as stored in the registry, not from the live class; Write derives
        // the script ID of the reference type from it.
        uint64_t hash;
        TypeTree tree{kMemTypeTree};
    };

    const TypeTree* Find(const std::string& className, const std::string& classNamespace,
                         const std::string& assemblyName) override
    {
        // The key decides whether a class is already listed, so a class met in many objects still
        // yields one reference type.
        const uint64_t hash = GetScriptClassHash(assemblyName.c_str(), classNamespace.c_str(), className.c_str());
        for (const std::unique_ptr<Layout>& layout : m_Layouts)
        {
            if (layout->hash == hash)
                return &layout->tree;
        }
        auto layout = std::make_unique<Layout>();
        layout->hash = hash;
        // The cache knows the tree by the live class (the record names it without the assembly's
        // extension, and a nested class with its enclosing classes).
        ReferencedManagedType triple;
        triple.className = className.c_str();
        triple.namespaze = classNamespace.c_str();
        triple.assembly = assemblyName.c_str();
        bool endMarker = false;
        ScriptingClassPtr klass = triple.ToClass(endMarker);
        // A class met only in arrays of references has no tree there: it is described here.
        if (klass == nullptr ||
            (!FindReferenceTypeTree(GetScriptClassHash(klass), kGeneratedTreeOptions, layout->tree) &&
             !DescribeReferencedClass(klass, kGeneratedTreeOptions, layout->tree)))
            return nullptr;
        m_Layouts.push_back(std::move(layout));
        return &m_Layouts.back()->tree;
    }

    const std::vector<std::unique_ptr<Layout>>& GetLayouts() const { return m_Layouts; }

private:
    // Held through pointers because Find hands out the address of a tree; growing the vector moves
    // the pointers but not the layouts.
    std::vector<std::unique_ptr<Layout>> m_Layouts;
};
} // namespace

// Everything the writer has gathered, together with the steps Write runs for each object. It is
// the file reference map itself, so the streams can resolve references straight from its tables.
struct SerializedFileWriter::Impl : public IFileReferenceMap
{
    struct Entry
    {
        int64_t localID = 0;
        int32_t classID = -1;
        Object* object = nullptr; // null for raw objects
        bool hasTree = false;
        // Filled even when hasTree is false, as the big-endian swap steps through the data with
        // it.
        TypeTree tree{kMemTypeTree};
        // For live objects this is filled anew by each Write.
        std::vector<uint8_t> bytes; // raw objects: the data as given
        int16_t scriptTypeIndex = -1;
    };
    struct TypeEntry
    {
        int32_t classID;
        int16_t scriptTypeIndex;
        // Points into an Entry of the entries map. Map nodes do not move when others are inserted,
        // so the address holds.
        const TypeTree* tree; // null: no tree stored
    };

    explicit Impl(const Settings& s) : settings(s) {}

    void InstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        // Null and unknown references both leave as (0, 0), so an unregistered target is written
        // as null without any message.
        fileID = 0;
        pathID = 0;
        if (instanceID == 0)
            return;
        // Own objects are looked up first: an instance ID that is both added here and mapped to an
        // external resolves to this file.
        auto own = ownObjects.find(instanceID);
        if (own != ownObjects.end())
        {
            pathID = own->second;
            return;
        }
        auto external = externalObjects.find(instanceID);
        if (external != externalObjects.end())
        {
            fileID = external->second.first;
            pathID = external->second.second;
        }
    }

    bool TypeTrees() const { return settings.version < 13 || settings.typeTrees; }

    // A behaviour names its script in the object table too, so that a reader knows the script
    // (and can read it first) before it reads the behaviour.
    void NameHostedScript(Entry& entry)
    {
        // An index given by the caller is kept. Once set here it is also kept by later calls, so
        // writing twice does not add the script again.
        if (entry.object == nullptr || entry.scriptTypeIndex != -1 || !entry.object->Is<ScriptBehaviour>())
            return;
        LocalSerializedObjectIdentifier script;
        InstanceIDToFileReference(
            static_cast<ScriptBehaviour*>(entry.object)->GetManagedReference().GetScriptInstanceID(),
            script.localSerializedFileIndex, script.localIdentifierInFile);
        // The script was neither added nor mapped, so there is nothing to name and the index stays
        // -1.
        if (script.localIdentifierInFile == 0)
            return;
        // Reuses an equal reference, including one added through AddScriptReference, so behaviours
        // of one script share an index.
        size_t index = 0;
        while (index < scripts.size() && !(scripts[index].localSerializedFileIndex == script.localSerializedFileIndex &&
                                           scripts[index].localIdentifierInFile == script.localIdentifierInFile))
            ++index;
        if (index == scripts.size())
            scripts.push_back(script);
        entry.scriptTypeIndex = static_cast<int16_t>(index);
    }

    // The index of the stored type for the entry: objects of one class and script share one
    // record when their trees are equal; before 16 a class has one record.
    bool TypeIndexFor(const Entry& entry, uint32_t& index)
    {
        const TypeTree* tree = entry.hasTree ? &entry.tree : nullptr;
        for (size_t i = 0; i < types.size(); ++i)
        {
            const TypeEntry& type = types[i];
            if (type.classID != entry.classID)
                continue;
            // Equal means both have no tree, or both have one and the two match. The null test
            // comes first so that Root is never reached through a null pointer.
            const bool sameTree = (type.tree == nullptr) == (tree == nullptr) &&
                                  (tree == nullptr || IsTypeTreeEqual(type.tree->Root(), tree->Root()));
            // These versions identify the type of an object by class ID alone, so a second record
            // for the class could not be told from the first.
            if (settings.version < 16)
            {
                FAIL_IF_V(TypeTrees() && !sameTree, false,
                          "Class %d is stored with two layouts; files before version 16 hold one per class",
                          entry.classID);
                index = static_cast<uint32_t>(i);
                return true;
            }
            // Version 16 stores the script index with the object, so objects differing only in
            // script can share a record. From 17 only the type record holds it: two behaviours
            // with equal trees and scripts 0 and 1 take one record in version 16 and two in
            // version 17.
            if (sameTree && (settings.version == 16 || type.scriptTypeIndex == entry.scriptTypeIndex))
            {
                index = static_cast<uint32_t>(i);
                return true;
            }
        }
        types.push_back(TypeEntry{entry.classID, entry.scriptTypeIndex, tree});
        index = static_cast<uint32_t>(types.size() - 1);
        return true;
    }

    bool WriteObjectData(Entry& entry)
    {
        // Raw objects were given in the file's byte order already and must not be swapped or
        // streamed again.
        if (entry.object == nullptr)
            return true;
        FAIL_IF_V(!WriteStream(entry), false, "Object %lld could not be written",
                  static_cast<long long>(entry.localID));
        // Has to come before the swap, because the walk reads the bytes in the order BinaryWrite
        // produced them.
        CollectHeldClasses(entry);
        if (settings.bigEndian && !entry.bytes.empty())
        {
            std::string error;
            // Swaps in place, field by field as the tree describes. The held layouts are passed
            // along because the fields inside a registry are not described by the object's own
            // tree.
            FAIL_IF_V(!SwapTypeTreeStream(entry.tree, entry.bytes.data(), entry.bytes.size(), &error, &heldClasses),
                      false, "Object %lld could not be written big-endian: %s", static_cast<long long>(entry.localID),
                      error.c_str());
        }
        return true;
    }

    // Replaces entry.bytes with the object's current state, resolving references through this
    // Impl. The bytes are left alone when the stream reports failure.
    bool WriteStream(Entry& entry)
    {
        BinaryWrite write(kTransferFileReferences | kTransferPlayerFile, kMemTempAlloc);
        write.SetFileReferenceMap(this);
        entry.object->VirtualTransfer(write);
        if (!write.EndWriting())
            return false;
        entry.bytes.assign(write.GetData(), write.GetData() + write.GetSize());
        return true;
    }

    // Walking an object's registry meets every class it holds: their layouts become the file's
    // reference types.
    void CollectHeldClasses(const Entry& entry)
    {
        if (!HasReferenceRegistry(entry.tree) || entry.bytes.empty())
            return;
        // The visitor does nothing with the values; what counts is that the walk asks heldClasses
        // for each layout, and Find records it.
        TypeTreeStreamVisitor walk;
        std::string error;
        // The walker takes a mutable buffer while the entry is const, so it gets a copy.
        std::vector<uint8_t> bytes = entry.bytes;
        // A failed walk only warns. The object's data is still valid to write, but the table of
        // reference types may lack some of its classes.
        if (!WalkTypeTreeStream(entry.tree, bytes.data(), bytes.size(), false, walk, &error, &heldClasses))
            TEVRA_LOG_WARNING("The classes held by reference in object %lld are not all listed: %s",
                              static_cast<long long>(entry.localID), error.c_str());
    }

    Settings settings;
    std::vector<FileIdentifier> externals;
    // Instance ID to the 1-based index of the external and the local ID inside it.
    std::unordered_map<int32_t, std::pair<int32_t, int64_t>> externalObjects;
    std::vector<LocalSerializedObjectIdentifier> scripts;
    std::map<int64_t, Entry> entries; // by local ID: the order of the object table
    std::unordered_map<int32_t, int64_t> ownObjects;
    // Rebuilt by each Write.
    std::vector<TypeEntry> types;
    // Grows during AddObject as well as Write and is never emptied, so a class found while its
    // tree was cached stays known.
    HeldClassLayouts heldClasses;
};

SerializedFileWriter::SerializedFileWriter(const Settings& settings) : m_Impl(new Impl(settings)) {}

SerializedFileWriter::~SerializedFileWriter()
{
    delete m_Impl;
}

int32_t SerializedFileWriter::AddExternal(const FileIdentifier& external)
{
    std::vector<FileIdentifier>& externals = m_Impl->externals;
    for (size_t i = 0; i < externals.size(); ++i)
    {
        // Only the path is compared; for a repeated path the GUID and type given first are kept.
        // Indices start at 1 because file ID 0 means this file.
        if (externals[i].pathName == external.pathName)
            return static_cast<int32_t>(i + 1);
    }
    externals.push_back(external);
    return static_cast<int32_t>(externals.size());
}

void SerializedFileWriter::MapExternalObject(int32_t instanceID, const std::string& path, int64_t localID)
{
    FileIdentifier external;
    external.pathName = path.c_str();
    // Mapping the same instance ID again replaces the earlier target, though the external added
    // for it stays listed.
    m_Impl->externalObjects[instanceID] = {AddExternal(external), localID};
}

int16_t SerializedFileWriter::AddScriptReference(const LocalSerializedObjectIdentifier& script)
{
    // Appended without looking for an equal one, so each call returns a new index.
    m_Impl->scripts.push_back(script);
    return static_cast<int16_t>(m_Impl->scripts.size() - 1);
}

bool SerializedFileWriter::AddObject(Object& object, int64_t localID, int16_t scriptTypeIndex)
{
    // Must precede the operator[] below, which would otherwise hand back the existing entry and
    // let it be overwritten.
    FAIL_IF_V(m_Impl->entries.count(localID) != 0, false, "Local ID %lld is used twice",
              static_cast<long long>(localID));
    Impl::Entry& entry = m_Impl->entries[localID];
    entry.localID = localID;
    entry.classID = object.GetType()->persistentTypeID;
    // Only the address is kept. The object must stay alive until the last Write, which streams its
    // state as of that moment.
    entry.object = &object;
    entry.scriptTypeIndex = scriptTypeIndex;
    // The tree the reader compares against: the class's current tree under a player file's
    // options. A big-endian file needs it to swap the data even when no tree is stored.
    GenerateTypeTreeCached(&object, kGeneratedTreeOptions, entry.tree);
    if (HasReferenceRegistry(entry.tree))
    {
        // The layout is shared by every object of the script class, but the classes this object
        // holds by reference are its own: generating its tree puts theirs into the cache.
        TypeTree own(kMemTypeTree);
        TypeTreeGenerate generate(own, kGeneratedTreeOptions);
        object.VirtualTransfer(generate);
        // Taken now: the cache may be flushed before the file is written.
        if (m_Impl->WriteStream(entry))
            m_Impl->CollectHeldClasses(entry);
        // This early stream served only to find the held classes. Objects and externals registered
        // later would be missing from its references, so Write streams again.
        entry.bytes.clear();
    }
    entry.hasTree = m_Impl->TypeTrees();
    // ID 0 means a null reference, so it must not become a key.
    if (object.GetInstanceID() != 0)
        m_Impl->ownObjects[object.GetInstanceID()] = localID;
    return true;
}

bool SerializedFileWriter::AddRawObject(int64_t localID, int32_t classID, const TypeTree* tree, const void* bytes,
                                        size_t size, int16_t scriptTypeIndex)
{
    FAIL_IF_V(m_Impl->entries.count(localID) != 0, false, "Local ID %lld is used twice",
              static_cast<long long>(localID));
    // A raw object has no instance ID and gets no entry in ownObjects, so references held by live
    // objects cannot resolve to it.
    Impl::Entry& entry = m_Impl->entries[localID];
    entry.localID = localID;
    entry.classID = classID;
    entry.scriptTypeIndex = scriptTypeIndex;
    entry.hasTree = tree != nullptr && m_Impl->TypeTrees();
    if (tree != nullptr)
        entry.tree = *tree;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    entry.bytes.assign(data, data + size);
    return true;
}

bool SerializedFileWriter::Write(std::vector<uint8_t>& out)
{
    Impl& impl = *m_Impl;
    const Settings& settings = impl.settings;
    const int version = settings.version;
    FAIL_IF_V(version < kOldestVersion || version > SerializedFile::kNewestVersion, false,
              "Serialized files of version %d cannot be written", version);
    FAIL_IF_V(version < 11 && !impl.scripts.empty(), false, "Files before version 11 store no script references");
    const bool swap = settings.bigEndian;
    const bool typeTrees = impl.TypeTrees();
    // Records of an earlier Write point at trees and carry indices of that run; this one numbers
    // them afresh.
    impl.types.clear();

    // Comes before the type records are assigned, as from version 17 the script index decides
    // which record an object gets.
    if (version >= 11)
    {
        for (auto& [localID, entry] : impl.entries)
            impl.NameHostedScript(entry);
    }

    // Object data first: its layout is relative to the data offset.
    std::vector<uint32_t> typeIndices;
    // Offsets from the start of the data area, in the order of the entries map, as is typeIndices;
    // the later loops over the map rely on that order.
    std::vector<size_t> starts;
    size_t dataSize = 0;
    for (auto& [localID, entry] : impl.entries)
    {
        if (!impl.WriteObjectData(entry))
            return false;
        uint32_t typeIndex = 0;
        if (!impl.TypeIndexFor(entry, typeIndex))
            return false;
        typeIndices.push_back(typeIndex);
        // Aligned before each object, not after: sizes 5 and 12 start at 0 and 8, and the data
        // ends at 20 without trailing padding.
        dataSize = AlignUp(dataSize, kObjectAlignment);
        starts.push_back(dataSize);
        dataSize += entry.bytes.size();
    }

    // Built in its own buffer because the header in front needs its final size.
    std::vector<uint8_t> metadata;
    MetadataWriter meta(metadata, swap);
    meta.WriteString(settings.engineVersion);
    meta.Write(settings.targetPlatform);
    if (version >= 13)
        meta.Write(uint8_t(typeTrees ? 1 : 0));
    meta.Write(static_cast<int32_t>(impl.types.size()));
    for (const Impl::TypeEntry& type : impl.types)
    {
        meta.Write(type.classID);
        if (version >= 16)
            meta.Write(uint8_t(0));
        // From 17 on the script index is stored here and no longer in the object table.
        if (version >= 17)
            meta.Write(type.scriptTypeIndex);
        if (version >= 13)
        {
            // Script types carry one more ID than other types. A reader has to apply the same
            // condition, or every field after this one is misread.
            if (type.classID == -1 || type.classID == kScriptBehaviourClassID ||
                (version >= 17 && type.scriptTypeIndex >= 0))
                meta.WriteGUID(SerializedGUID());
            meta.WriteGUID(SerializedGUID());
        }
        if (typeTrees)
        {
            // The file has one flag for trees, not one per type, so a type without a tree still
            // needs a tree record; an empty one is written to keep the table readable.
            dynamic_array<uint8_t> blob(kMemTempAlloc);
            if (type.tree != nullptr)
                WriteTypeTree(*type.tree, blob, version, swap);
            else
                WriteTypeTree(TypeTree(kMemTypeTree), blob, version, swap);
            meta.WriteBytes(blob.data(), blob.size());
        }
    }
    if (version <= 13)
        meta.Write(uint32_t(0));

    meta.Write(static_cast<int32_t>(impl.entries.size()));
    size_t index = 0;
    for (const auto& [localID, entry] : impl.entries)
    {
        // The 64-bit ID starts on a multiple of 4. The padding depends on what came before, as the
        // entries of some versions have an odd size.
        if (version >= 14)
        {
            meta.Align4();
            meta.Write(localID);
        }
        else
        {
            FAIL_IF_V(localID < INT32_MIN || localID > INT32_MAX, false,
                      "Local ID %lld does not fit the 32-bit IDs of version %d", static_cast<long long>(localID),
                      version);
            meta.Write(static_cast<int32_t>(localID));
        }
        // These casts may cut a large offset, but the file size test further down then fails and
        // nothing is returned.
        meta.Write(static_cast<uint32_t>(starts[index]));
        meta.Write(static_cast<uint32_t>(entry.bytes.size()));
        // From 16 on this is an index into the type table; before, it is the class ID, which is
        // repeated below as 16 bits.
        meta.Write(version >= 16 ? typeIndices[index] : static_cast<uint32_t>(entry.classID));
        if (version < 16)
        {
            FAIL_IF_V(entry.classID < INT16_MIN || entry.classID > INT16_MAX, false,
                      "Class %d does not fit the 16-bit class field of version %d", entry.classID, version);
            meta.Write(static_cast<int16_t>(entry.classID));
        }
        if (version < 11)
            meta.Write(uint16_t(0));
        if (version >= 11 && version <= 16)
            meta.Write(entry.scriptTypeIndex);
        if (version == 15 || version == 16)
            meta.Write(uint8_t(0));
        ++index;
    }

    if (version >= 11)
    {
        meta.Write(static_cast<int32_t>(impl.scripts.size()));
        for (const LocalSerializedObjectIdentifier& script : impl.scripts)
        {
            meta.Write(script.localSerializedFileIndex);
            if (version >= 14)
            {
                meta.Align4();
                meta.Write(script.localIdentifierInFile);
            }
            else
            {
                meta.Write(static_cast<int32_t>(script.localIdentifierInFile));
            }
        }
    }

    // The order is the numbering: the first external written is file ID 1 in the references.
    meta.Write(static_cast<int32_t>(impl.externals.size()));
    for (const FileIdentifier& external : impl.externals)
    {
        meta.WriteString("");
        meta.WriteGUID(external.guid);
        meta.Write(external.type);
        meta.WriteString(external.pathName.c_str());
    }
    if (version >= 20)
    {
        // Complete only now, after every object has been streamed and walked above.
        const auto& held = impl.heldClasses.GetLayouts();
        meta.Write(static_cast<int32_t>(held.size()));
        for (const auto& layout : held)
        {
            // A class of no engine class ID, named by its script ID.
            meta.Write(int32_t(-1));
            meta.Write(uint8_t(0));
            meta.Write(int16_t(-1));
            meta.WriteGUID(ReferenceTypeScriptID(layout->hash));
            meta.WriteGUID(SerializedGUID());
            if (typeTrees)
            {
                dynamic_array<uint8_t> blob(kMemTempAlloc);
                WriteTypeTree(layout->tree, blob, version, swap);
                meta.WriteBytes(blob.data(), blob.size());
            }
        }
    }
    meta.WriteString(settings.userInformation);

    // 100 bytes of metadata end at 120, so the data starts at 128 and 8 zero bytes lie between.
    const size_t dataOffset = AlignUp(kHeaderSize + metadata.size(), kDataAlignment);
    const size_t fileSize = dataOffset + dataSize;
    // The header holds sizes and offsets in 32 bits, so a larger file could not be described.
    FAIL_IF_V(fileSize > 0xFFFFFFFEull, false, "A serialized file of %zu bytes cannot be written", fileSize);

    // Every check lies above, so a failed Write leaves the caller's buffer as it was.
    out.clear();
    out.reserve(fileSize);
    // The size of the metadata alone, without the header or the padding after it.
    AppendBigEndian32(out, static_cast<uint32_t>(metadata.size()));
    AppendBigEndian32(out, static_cast<uint32_t>(fileSize));
    AppendBigEndian32(out, static_cast<uint32_t>(version));
    AppendBigEndian32(out, static_cast<uint32_t>(dataOffset));
    // A single byte, so it reads the same in both orders and can tell the reader how to read the
    // metadata.
    out.push_back(swap ? 1 : 0);
    out.insert(out.end(), 3, 0);
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.resize(dataOffset, 0);
    index = 0;
    for (const auto& [localID, entry] : impl.entries)
    {
        // Fills the alignment gap before the object with zeros, so it begins exactly at the offset
        // stored in the object table.
        out.resize(dataOffset + starts[index], 0);
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
        ++index;
    }
    out.resize(fileSize, 0);
    return true;
}

bool SerializedFileWriter::WriteToFile(const std::string& path)
{
    // The file is built completely before the path is opened, so a failed Write leaves an existing
    // file untouched.
    std::vector<uint8_t> bytes;
    if (!Write(bytes))
        return false;
    // Through the virtual file system when it claims the path ("mem:/" files), else directly.
    FileAccessor file;
    if (file.Open(path.c_str(), kFileOpenWrite))
    {
        uint64_t written = 0;
        // The count is checked as well as the result, so a short write is reported as a failure.
        const bool ok = bytes.empty() || file.Write(bytes.size(), bytes.data(), &written);
        file.Close();
        FAIL_IF_V(!ok || written != bytes.size(), false, "Could not write '%s'", path.c_str());
        return true;
    }
    // A path that cannot be opened is caught by the test below too, since writing to an unopened
    // stream leaves its error state set.
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    FAIL_IF_V(!stream.good(), false, "Could not write '%s'", path.c_str());
    return true;
}
