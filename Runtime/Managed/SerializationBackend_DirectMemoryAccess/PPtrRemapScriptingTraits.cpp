// The reference-remapping routines of script fields: every engine-object reference the fields
// hold goes through the visitor's functor (replaced with its result when the visitor writes
// back), the objects held by reference are collected into the registry, and the callbacks of the
// kind run. Fields that cannot hold references do nothing; the references-only lists hold no
// commands for them at all.
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/NestedObjectContext.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingCallbacks.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingTraitsBuilders.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// The cast is unchecked, so the routines below may only run with a context whose visitor is a
// PPtrRemapTransfer.
PPtrRemapTransfer& Remapper(const SerializationCommandContext& context)
{
    return *static_cast<PPtrRemapTransfer*>(context.visitor);
}

// Pushes the command's meta flags for the length of a scope when it has any.
class MetaFlagScope
{
public:
    // m_Pushed remembers whether a push took place, so that the destructor pops exactly what this
    // scope pushed, also on an early return. Flags of 0 push nothing and pop nothing.
    MetaFlagScope(PPtrRemapTransfer& transfer, uint32_t flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlag(flags);
    }
    ~MetaFlagScope()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlag();
    }
    // A copy would pop the same flags a second time.
    MetaFlagScope(const MetaFlagScope&) = delete;
    MetaFlagScope& operator=(const MetaFlagScope&) = delete;

private:
    PPtrRemapTransfer& m_Transfer;
    bool m_Pushed;
};

void Nothing(const SerializationCommand&, SerializationCommandContext&) {}

// Goes from the held wrapper to its instance ID, hands that to the visitor, and turns the ID it
// has afterwards back into a script object of klass. The lookup runs whether or not the visitor
// changed the ID.
ScriptingObjectPtr RemapOne(PPtrRemapTransfer& transfer, ScriptingObjectPtr held, ScriptingClassPtr klass)
{
    int32_t instanceID = Scripting::GetInstanceIDFromScriptingWrapper(held);
    transfer.TransferObjectReference(instanceID);
    return ResolveObjectReference(instanceID, klass, transfer.GetFlags());
}

void RemapObjectReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    PPtrRemapTransfer& transfer = Remapper(context);
    MetaFlagScope flags(transfer, command.metaFlags);
    osk::Object** field = reinterpret_cast<osk::Object**>(GetFieldAddress(command, context));
    ScriptingObjectPtr result = RemapOne(transfer, *field, command.elementClass);
    // The store does not depend on WritesBackReferences: a visitor that only looks at references
    // still has the object resolved from the ID put back in the field.
    osk::StoreReference(reinterpret_cast<osk::Object**>(GetFieldAddress(command, context)), result.Get());
}

void RemapObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    PPtrRemapTransfer& transfer = Remapper(context);
    MetaFlagScope flags(transfer, command.metaFlags);
    // ExecuteArray has already turned a length of -1 into an empty array, so the length is usable
    // as a plain bound here and in the other array routines.
    for (int32_t i = 0; i < context.holder.length; ++i)
    {
        ScriptingObjectPtr element = *Scripting::GetObjectArrayElementPtr(context.holder.array, i);
        // Replaces the element inside the holder's array; handing the array back to the field is
        // left to ExecuteArray.
        Scripting::SetArrayObjectElement(context.holder.array, i, RemapOne(transfer, element, command.elementClass));
    }
}

// Only collects: the field keeps the object it holds, and what that object's own fields refer to
// is not visited from here. Without a registry there is nothing to collect into and the field is
// passed over.
void RegisterReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    MetaFlagScope flags(Remapper(context), command.metaFlags);
    if (context.registry != nullptr)
        context.registry->GetOrAddID(*reinterpret_cast<osk::Object**>(GetFieldAddress(command, context)));
}

void RegisterReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    MetaFlagScope flags(Remapper(context), command.metaFlags);
    // The registry test is part of the loop condition, so without a registry the loop ends before
    // the first element is read.
    for (int32_t i = 0; i < context.holder.length && context.registry != nullptr; ++i)
        context.registry->GetOrAddID(*Scripting::GetObjectArrayElementPtr(context.holder.array, i));
}

void RemapNested(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Taken before the early return below: the children's commands must be off the shared iterator
    // even when the nested object cannot be resolved, or the outer run would go on to execute them
    // against the wrong object.
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    SerializationCommandContext child = MakeChildContext(context);
    if (!ResolveNestedObject(command, context, child))
        return;
    // Stays in force while the children run, so their references are visited under this field's
    // flags as well as their own.
    MetaFlagScope flags(Remapper(context), command.metaFlags);
    RunSerializationCommands(children, child);
}

void RemapNestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Taken once, outside the loop, so that the children are also skipped when the array is empty.
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    MetaFlagScope flags(Remapper(context), command.metaFlags);
    for (int32_t i = 0; i < context.holder.length; ++i)
    {
        SerializationCommandContext element = MakeArrayElementContext(context, command.elementClass, i);
        // Each element runs over its own copy of the iterator; sharing one would leave the second
        // element with commands the first had already used up.
        SerializationCommandIterator run = children;
        RunSerializationCommands(run, element);
    }
}

// Wraps every array routine of this kind: reads the array out of the field, lets the command's
// elementRoutine work on it, and stores it again only for a visitor that writes back.
void ExecuteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ScriptingArrayAccessor accessor(command, context);
    // The holder is set on a copy, which leaves the caller's context as it was for the commands
    // that follow.
    SerializationCommandContext arrayContext = context;
    arrayContext.holder = accessor.Read();
    if (arrayContext.holder.length == -1)
    {
        // A length of -1 means there is no array to walk. An empty one takes its place, so the
        // element routine loops zero times, and a visitor that writes back leaves the field with
        // an empty array.
        arrayContext.holder.array = Scripting::NewArray(command.elementClass, accessor.GetElementSize(), 0);
        arrayContext.holder.length = 0;
    }
    command.elementRoutine(command, arrayContext);
    if (Remapper(context).WritesBackReferences())
        accessor.Store(arrayContext.holder);
}

void InvokeCallback(const SerializationCommand& command, SerializationCommandContext& context)
{
    PPtrRemapTransfer& transfer = Remapper(context);
    // A pass that writes nothing back has not changed the object, so its after-deserialize
    // callback is skipped; the before-serialize callback is governed by the transfer flag alone. A
    // pass that only looks, without that flag, therefore runs the first callback and not the
    // second.
    if (command.afterDeserialize && !transfer.WritesBackReferences())
        return;
    if (command.beforeSerialize && (transfer.GetFlags() & kTransferNoScriptCallbacks) != 0)
        return;
    InvokeSerializationCallback(command, context);
}

constexpr TransferTypeRoutines kNone = {&Nothing, &Nothing, nullptr};
// The third routine serves fixed buffers. In the table below it is present for just those types
// that PlainStreamRoutineTable also allows in a fixed buffer, and null for the rest, so the two
// tables have to change together.
constexpr TransferTypeRoutines kNoneWithBuffer = {&Nothing, &Nothing, &Nothing};
} // namespace

TransferFunctionScriptingTraits* CreatePPtrRemapScriptingTraits()
{
    // Values of these types hold no engine-object references. Curves, gradients and rectangle
    // offsets would be copied through unchanged, which leaves them as they are.
    static const TransferTypeRoutines kRoutines[kSerializableTypeCount] = {
        kNoneWithBuffer, kNoneWithBuffer, kNoneWithBuffer, kNone,           kNone, kNone,           kNone,
        kNone,           kNone,           kNone,           kNone,           kNone, kNoneWithBuffer, kNoneWithBuffer,
        kNoneWithBuffer, kNoneWithBuffer, kNone,           kNone,           kNone, kNone,           kNone,
        kNone,           kNone,           kNone,           kNone,           kNone, kNone,           kNoneWithBuffer,
        kNoneWithBuffer, kNoneWithBuffer, kNoneWithBuffer, kNoneWithBuffer,
    };
    // A new object is allocated on each call and handed to the caller.
    TransferFunctionScriptingTraits* traits = TEVRA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    // The entries are matched to types by position alone, so kRoutines must keep the shared type
    // order.
    traits->AppendTypeEntries(kRoutines);
    traits->invokeCallback = &InvokeCallback;
    traits->arrayExecutor = &ExecuteArray;
    traits->nestedEntry.transferField = &RemapNested;
    traits->nestedEntry.transferArray = &RemapNestedArray;
    // Fields held by reference are registered, whereas engine-object fields are remapped; swapping
    // these two entries would look up instance IDs on plain script objects.
    traits->referenceEntry.transferField = &RegisterReference;
    traits->referenceEntry.transferArray = &RegisterReferenceArray;
    traits->objectEntry.transferField = &RemapObjectReference;
    traits->objectEntry.transferArray = &RemapObjectReferenceArray;
    return traits;
}
