#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/ReferenceTypeLayouts.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
constexpr const char* kAssemblyExtension = ".dll";

template <class TransferFunction>
void TransferTriple(TransferFunction& transfer, ReferencedManagedType& triple)
{
    transfer.Transfer(triple.className, "class");
    transfer.Transfer(triple.namespaze, "ns");
    transfer.Transfer(triple.assembly, "asm");
}

// The class of an entry's type record, when objects of it may be held by reference: a record
// naming an interface, an abstract class, a string, an array or an engine object names nothing
// that a field could hold, and nothing of it is created (logged).
ScriptingClassPtr FindHeldClass(const ReferencedManagedType& triple, bool& isTerminator, bool& refused)
{
    refused = false;
    ScriptingClassPtr klass = triple.ToClass(isTerminator);
    if (klass == nullptr || CanBeHeldByReference(klass))
        return klass;
    TEVRA_LOG_ERROR("The type '%s' (namespace '%s', assembly '%s') cannot be held by reference; no object of it is "
                    "read",
                    triple.className.c_str(), triple.namespaze.c_str(), triple.assembly.c_str());
    refused = true;
    return nullptr;
}

ReferencedManagedType TerminatorTriple()
{
    ReferencedManagedType triple;
    triple.className = kReferenceTerminatorClass;
    triple.namespaze = kReferenceTerminatorNamespace;
    triple.assembly = kReferenceTerminatorAssembly;
    return triple;
}
} // namespace

void ReferencedManagedType::FromClass(ReferencedManagedType& triple, ScriptingClassPtr klass)
{
    triple = ReferencedManagedType();
    if (klass == nullptr)
        return;
    ScriptingClassPtr outermost = klass;
    triple.className = Scripting::GetClassName(klass);
    for (ScriptingClassPtr outer = Scripting::GetDeclaringClass(klass); outer != nullptr;
         outer = Scripting::GetDeclaringClass(outer))
    {
        triple.className = core::string(Scripting::GetClassName(outer)) + "/" + triple.className;
        outermost = outer;
    }
    triple.namespaze = Scripting::GetClassNamespace(outermost);
    const char* assembly = Scripting::GetClassAssemblyName(klass);
    triple.assembly = assembly != nullptr ? assembly : "";
    const size_t length = triple.assembly.size();
    if (length >= 4 && strcmp(triple.assembly.c_str() + length - 4, kAssemblyExtension) == 0)
        triple.assembly.resize(length - 4);
}

ScriptingClassPtr ReferencedManagedType::ToClass(bool& isTerminator) const
{
    const ReferencedManagedType& triple = *this;
    isTerminator = triple.className == kReferenceTerminatorClass && triple.namespaze == kReferenceTerminatorNamespace &&
                   triple.assembly == kReferenceTerminatorAssembly;
    if (isTerminator || triple.className.empty() || triple.assembly.empty())
        return nullptr;
    core::string file = triple.assembly + kAssemblyExtension;
    return Scripting::GetOptionalClass(file.c_str(), triple.namespaze.c_str(), triple.className.c_str());
}

void WriteReferenceRegistry(BinaryWrite& transfer, ManagedReferencesRegistry& registry)
{
    // Objects written here may hold references of their own: the count grows while writing.
    for (int32_t id = 0; id < registry.GetCount(); ++id)
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        ReferencedManagedType triple;
        ScriptingClassPtr klass = object ? Scripting::GetObjectClass(object) : nullptr;
        ReferencedManagedType::FromClass(triple, klass);
        TransferTriple(transfer, triple);
        if (object)
            RunScriptObjectCommands(kTransferKindBinaryWrite, &transfer, &registry, object, klass);
    }
    ReferencedManagedType terminator = TerminatorTriple();
    TransferTriple(transfer, terminator);
}

void ReadReferenceRegistry(BinaryRead& transfer, ManagedReferencesRegistry& registry)
{
    if (!registry.HasPendingAssignments())
        return;
    for (int32_t id = 0; id < registry.GetCount() && !transfer.HasError(); ++id)
    {
        ReferencedManagedType triple;
        TransferTriple(transfer, triple);
        bool isTerminator = false;
        bool refused = false;
        ScriptingClassPtr klass = FindHeldClass(triple, isTerminator, refused);
        if (klass == nullptr)
        {
            if (isTerminator || triple.className.empty())
                continue;
            // The plain stream holds no size for an entry's data, so nothing after an entry of a
            // missing class can be found again: the remaining entries stay null.
            if (!refused)
                TEVRA_LOG_ERROR("The referenced object type '%s' (namespace '%s', assembly '%s') no longer exists; "
                                "the serialized references from reference ID %d on are lost",
                                triple.className.c_str(), triple.namespaze.c_str(), triple.assembly.c_str(), id);
            registry.ResolvePendingAssignments();
            return;
        }
        ScriptingObjectPtr object = Scripting::NewObject(klass);
        registry.BeginReadingEntry(id);
        RunScriptObjectCommands(kTransferKindBinaryRead, &transfer, &registry, object, klass);
        registry.SetObject(id, object);
    }
    ReferencedManagedType terminator;
    TransferTriple(transfer, terminator);
    bool isTerminator = false;
    bool refused = false;
    if (ScriptingClassPtr klass = FindHeldClass(terminator, isTerminator, refused))
    {
        // A terminator naming a real class: its data is consumed and dropped.
        ScriptingObjectPtr dropped = Scripting::NewObject(klass);
        ManagedReferencesRegistry unused;
        RunScriptObjectCommands(kTransferKindBinaryRead, &transfer, &unused, dropped, klass);
    }
    registry.ResolvePendingAssignments();
}

namespace
{
constexpr const char* kTemplateEntryName = "xxxxxxxx";

bool HasStoredChild(SafeBinaryRead& transfer, const char* name)
{
    for (TypeTreeIterator child = transfer.GetCurrentStoredNode().Children(); !child.IsNull(); child = child.Next())
    {
        if (strcmp(child.Name(), name) == 0)
            return true;
    }
    return false;
}

// A string of the type record, read whatever string type it was stored under.
void ReadTripleThroughTree(SafeBinaryRead& transfer, ReferencedManagedType& triple)
{
    transfer.Transfer(triple.className, "class");
    transfer.Transfer(triple.namespaze, "ns");
    transfer.Transfer(triple.assembly, "asm");
}

// One string of a type record in the plain stream: its length in the stream's byte order, its
// bytes, padding to a multiple of 4 from the start of the object's data. The length is checked
// against the bytes left before anything is sized.
bool ReadRecordString(CachedReader& cache, bool swap, core::string& text)
{
    uint32_t raw = 0;
    if (cache.GetRemaining() < sizeof(raw) || !cache.Read(&raw, sizeof(raw)))
        return false;
    if (swap)
        raw = __builtin_bswap32(raw);
    const int32_t length = static_cast<int32_t>(raw);
    if (length < 0 || static_cast<uint64_t>(length) > cache.GetRemaining())
        return false;
    text.resize(static_cast<size_t>(length));
    if (length != 0 && !cache.Read(text.data(), static_cast<size_t>(length)))
        return false;
    return cache.Align();
}

bool ReadRecord(CachedReader& cache, bool swap, ReferencedManagedType& triple)
{
    return ReadRecordString(cache, swap, triple.className) && ReadRecordString(cache, swap, triple.namespaze) &&
           ReadRecordString(cache, swap, triple.assembly);
}

// The data of entry id at the reader's position through the layout its class had when it was
// written: swapped from the other byte order, and converted where the class changed since (the
// rules of the owner's own fields). The reader ends past the stored data, whose size the layout
// gives, also when the class no longer exists (klass null: the data is passed over) and no
// object is made. False (logged) when the stored data does not fit the layout.
bool ReadEntryThroughLayout(SafeBinaryRead& transfer, CachedReader& cache, const TypeTree& layout,
                            ScriptingClassPtr klass, ManagedReferencesRegistry& registry, ScriptingObjectPtr& object)
{
    const uint64_t start = cache.GetPosition();
    const uint64_t size = cache.GetEnd() - start;
    // The source's blocks are handed to one reading at a time.
    cache.End();
    uint64_t end = 0;
    bool read = false;
    {
        SafeBinaryRead entry;
        CachedReader& entryCache = entry.Open(layout, start, size, transfer.GetFlags(), transfer.GetMemoryLabel());
        entryCache.InitRead(*cache.GetCacheReader(), start, size);
        entryCache.SetResourceImageGroup(cache.GetResourceImageGroup());
        if (klass != nullptr)
        {
            object = Scripting::NewObject(klass);
            const char* className = Scripting::GetClassName(klass);
            if (entry.BeginTransfer("Base", className, nullptr, true) != SafeBinaryRead::kFieldMissing)
            {
                // Former field names registered for the held class apply inside its data.
                const char* previous = entry.SetCurrentTypeName(className);
                RunScriptObjectCommands(kTransferKindSafeBinaryRead, &entry, &registry, object, klass);
                entry.SetCurrentTypeName(previous);
                entry.EndTransfer();
            }
        }
        read = entry.GetStoredObjectEnd(end) && !entry.HasError();
        entryCache.End();
    }
    return read && cache.SetPosition(end);
}

void RefuseRegistry(SafeBinaryRead& transfer, int32_t id)
{
    TEVRA_LOG_ERROR("The objects held by reference are cut short or corrupt at reference ID %d; none of them are "
                    "read and the fields that hold them keep their values",
                    id);
    transfer.MarkFailed();
}

// The registry in the plain stream form, after a stored tree that describes only its template
// entry: per entry its type record, then its data, through the layout that the source stored for
// its class when there is one; otherwise, in this machine's byte order only, through the class's
// current layout, as the plain stream is read.
void ReadTemplateFormRegistry(SafeBinaryRead& transfer, ManagedReferencesRegistry& registry)
{
    CachedReader& cache = transfer.GetCachedReader();
    const bool swap = transfer.ConvertEndianess();
    const ReferenceTypeLayouts* layouts = transfer.GetReferenceTypeLayouts();
    if (!cache.SetPosition(transfer.GetCurrentPosition()))
        return RefuseRegistry(transfer, 0);
    // Objects read here may hold references of their own: the count grows while reading. Only
    // the entries that a field names are read; the end marker may end the list early. The record
    // after them, the end marker, is read too: a registry cut inside it is cut short.
    for (int32_t id = 0;; ++id)
    {
        ReferencedManagedType triple;
        if (!ReadRecord(cache, swap, triple))
            return RefuseRegistry(transfer, id);
        bool isTerminator = false;
        bool refused = false;
        ScriptingClassPtr klass = FindHeldClass(triple, isTerminator, refused);
        if (isTerminator || id >= registry.GetCount())
            break;
        registry.BeginReadingEntry(id);
        if (triple.className.empty())
            continue; // a null entry: a record without data
        const TypeTree* layout =
            layouts != nullptr ? layouts->FindReferenceTypeLayout(triple.className.c_str(), triple.namespaze.c_str(),
                                                                  triple.assembly.c_str())
                               : nullptr;
        if (layout != nullptr)
        {
            ScriptingObjectPtr object = SCRIPTING_NULL;
            if (!ReadEntryThroughLayout(transfer, cache, *layout, klass, registry, object))
                return RefuseRegistry(transfer, id);
            if (klass == nullptr && !refused)
                TEVRA_LOG_ERROR("The referenced object type '%s' (namespace '%s', assembly '%s') no longer exists; "
                                "the fields that hold reference ID %d are left null",
                                triple.className.c_str(), triple.namespaze.c_str(), triple.assembly.c_str(), id);
            else if (klass != nullptr)
                registry.SetObject(id, object);
            continue;
        }
        // No stored layout: the plain stream holds no size for the entry's data.
        if (swap)
        {
            TEVRA_LOG_ERROR("The objects held by reference are stored in the other byte order, which cannot be "
                            "read; the fields that hold them are left null");
            break;
        }
        if (klass == nullptr)
        {
            if (!refused)
                TEVRA_LOG_ERROR("The referenced object type '%s' (namespace '%s', assembly '%s') no longer exists; "
                                "the serialized references from reference ID %d on are lost",
                                triple.className.c_str(), triple.namespaze.c_str(), triple.assembly.c_str(), id);
            break;
        }
        ScriptingObjectPtr object = Scripting::NewObject(klass);
        BinaryRead plain(cache, transfer.GetFlags());
        RunScriptObjectCommands(kTransferKindBinaryRead, &plain, &registry, object, klass);
        if (plain.HasError())
            return RefuseRegistry(transfer, id);
        registry.SetObject(id, object);
    }
    registry.ResolvePendingAssignments();
}
} // namespace

void ReadReferenceRegistry(SafeBinaryRead& transfer, ManagedReferencesRegistry& registry)
{
    if (!registry.HasPendingAssignments())
        return;
    if (HasStoredChild(transfer, kTemplateEntryName) && !HasStoredChild(transfer, "EndOfObjectListMarker"))
        return ReadTemplateFormRegistry(transfer, registry);
    char name[16];
    // Objects read here may hold references of their own: the count grows while reading.
    for (int32_t id = 0; id < registry.GetCount() && !transfer.HasError(); ++id)
    {
        snprintf(name, sizeof(name), "%08X", static_cast<unsigned>(id));
        if (transfer.BeginTransfer(name, "ReferencedObject", nullptr, true) == SafeBinaryRead::kFieldMissing)
            continue;
        ReferencedManagedType triple;
        bool hasType = false;
        if (transfer.BeginTransfer("type", "ReferencedManagedType", nullptr, true) != SafeBinaryRead::kFieldMissing)
        {
            ReadTripleThroughTree(transfer, triple);
            transfer.EndTransfer();
            hasType = true;
        }
        bool isTerminator = false;
        bool refused = false;
        ScriptingClassPtr klass = hasType ? FindHeldClass(triple, isTerminator, refused) : nullptr;
        if (klass != nullptr)
        {
            registry.BeginReadingEntry(id);
            ScriptingObjectPtr object = SCRIPTING_NULL;
            if (transfer.BeginTransfer("data", "ReferencedObjectData", nullptr, true) != SafeBinaryRead::kFieldMissing)
            {
                object = Scripting::NewObject(klass);
                // Former field names registered for the referenced class apply inside its data.
                const char* previous = transfer.SetCurrentTypeName(Scripting::GetClassName(klass));
                RunScriptObjectCommands(kTransferKindSafeBinaryRead, &transfer, &registry, object, klass);
                transfer.SetCurrentTypeName(previous);
                transfer.EndTransfer();
            }
            registry.SetObject(id, object);
        }
        transfer.EndTransfer();
    }
    // "EndOfObjectListMarker" names the terminator and changes nothing: it is not read.
    registry.ResolvePendingAssignments();
}
