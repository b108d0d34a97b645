#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"

namespace
{
constexpr const char* kAssemblyExtension = ".dll";

template <class TransferFunction>
void TransferTriple(TransferFunction& transfer, ScriptTypeNameTriple& triple)
{
    transfer.Transfer(triple.className, "class");
    transfer.Transfer(triple.namespaze, "ns");
    transfer.Transfer(triple.assembly, "asm");
}

ScriptTypeNameTriple TerminatorTriple()
{
    ScriptTypeNameTriple triple;
    triple.className = kReferenceTerminatorClass;
    triple.namespaze = kReferenceTerminatorNamespace;
    triple.assembly = kReferenceTerminatorAssembly;
    return triple;
}
} // namespace

void GetTypeNameTriple(ScriptingClassPtr klass, ScriptTypeNameTriple& triple)
{
    triple = ScriptTypeNameTriple();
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

ScriptingClassPtr FindClassFromTypeNameTriple(const ScriptTypeNameTriple& triple, bool& isTerminator)
{
    isTerminator = triple.className == kReferenceTerminatorClass && triple.namespaze == kReferenceTerminatorNamespace &&
                   triple.assembly == kReferenceTerminatorAssembly;
    if (isTerminator || triple.className.empty() || triple.assembly.empty())
        return nullptr;
    core::string file = triple.assembly + kAssemblyExtension;
    return Scripting::GetOptionalClass(file.c_str(), triple.namespaze.c_str(), triple.className.c_str());
}

void WriteReferenceRegistry(BinaryWrite& transfer, ReferenceRegistry& registry)
{
    // Objects written here may hold references of their own: the count grows while writing.
    for (int32_t id = 0; id < registry.GetCount(); ++id)
    {
        ScriptingObjectPtr object = registry.GetObject(id);
        ScriptTypeNameTriple triple;
        ScriptingClassPtr klass = object ? Scripting::GetObjectClass(object) : nullptr;
        GetTypeNameTriple(klass, triple);
        TransferTriple(transfer, triple);
        if (object)
            RunScriptObjectCommands(kTransferKindBinaryWrite, &transfer, &registry, object, klass);
    }
    ScriptTypeNameTriple terminator = TerminatorTriple();
    TransferTriple(transfer, terminator);
}

void ReadReferenceRegistry(BinaryRead& transfer, ReferenceRegistry& registry)
{
    if (!registry.HasPendingAssignments())
        return;
    for (int32_t id = 0; id < registry.GetCount() && !transfer.HasError(); ++id)
    {
        ScriptTypeNameTriple triple;
        TransferTriple(transfer, triple);
        bool isTerminator = false;
        ScriptingClassPtr klass = FindClassFromTypeNameTriple(triple, isTerminator);
        if (klass == nullptr)
        {
            if (isTerminator || triple.className.empty())
                continue;
            // The plain stream holds no size for an entry's data, so nothing after an entry of a
            // missing class can be found again: the remaining entries stay null.
            TEVRA_LOG_ERROR("The referenced object type '%s' (namespace '%s', assembly '%s') no longer exists; "
                            "the serialized references from reference ID %d on are lost",
                            triple.className.c_str(), triple.namespaze.c_str(), triple.assembly.c_str(), id);
            registry.ResolvePendingAssignments();
            return;
        }
        ScriptingObjectPtr object = Scripting::NewObject(klass);
        RunScriptObjectCommands(kTransferKindBinaryRead, &transfer, &registry, object, klass);
        registry.SetObject(id, object);
    }
    ScriptTypeNameTriple terminator;
    TransferTriple(transfer, terminator);
    bool isTerminator = false;
    if (ScriptingClassPtr klass = FindClassFromTypeNameTriple(terminator, isTerminator))
    {
        // A terminator naming a real class: its data is consumed and dropped.
        ScriptingObjectPtr dropped = Scripting::NewObject(klass);
        ReferenceRegistry unused;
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
void ReadTripleThroughTree(SafeBinaryRead& transfer, ScriptTypeNameTriple& triple)
{
    transfer.Transfer(triple.className, "class");
    transfer.Transfer(triple.namespaze, "ns");
    transfer.Transfer(triple.assembly, "asm");
}
} // namespace

void ReadReferenceRegistry(SafeBinaryRead& transfer, ReferenceRegistry& registry)
{
    if (!registry.HasPendingAssignments())
        return;
    if (HasStoredChild(transfer, kTemplateEntryName) && !HasStoredChild(transfer, "EndOfObjectListMarker"))
    {
        // The stored tree has only the template: the entries follow in the plain stream form
        // from where the node starts, and are read with the classes' current layouts.
        if (transfer.ConvertEndianess())
        {
            // That form is read in this machine's byte order only: the loss is told, not hidden.
            TEVRA_LOG_ERROR("The objects held by reference are stored in the other byte order, which cannot be "
                            "read; the fields that hold them are left null");
            registry.ResolvePendingAssignments();
            return;
        }
        CachedReader& cache = transfer.GetCachedReader();
        if (!cache.SetPosition(transfer.GetCurrentPosition()))
            return;
        BinaryRead plain(cache, transfer.GetFlags());
        ReadReferenceRegistry(plain, registry);
        if (plain.HasError())
            transfer.MarkFailed();
        return;
    }
    char name[16];
    // Objects read here may hold references of their own: the count grows while reading.
    for (int32_t id = 0; id < registry.GetCount() && !transfer.HasError(); ++id)
    {
        snprintf(name, sizeof(name), "%08X", static_cast<unsigned>(id));
        if (transfer.BeginTransfer(name, "ReferencedObject", nullptr, true) == SafeBinaryRead::kFieldMissing)
            continue;
        ScriptTypeNameTriple triple;
        bool hasType = false;
        if (transfer.BeginTransfer("type", "ReferencedManagedType", nullptr, true) != SafeBinaryRead::kFieldMissing)
        {
            ReadTripleThroughTree(transfer, triple);
            transfer.EndTransfer();
            hasType = true;
        }
        bool isTerminator = false;
        ScriptingClassPtr klass = hasType ? FindClassFromTypeNameTriple(triple, isTerminator) : nullptr;
        if (klass != nullptr)
        {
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
