/*
 * Works out where the fields of a nested struct, nested object or array element lie. A caller
 * starts from MakeChildContext and lets ResolveNestedObject fill in class, object and offset;
 * MakeArrayElementContext does both steps itself. A struct keeps its container as the object, with
 * heapObject 0 and a real embeddedOffset, while a separate object gets heapObject 1 and
 * embeddedOffset -1.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/NestedObjectContext.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

SerializationCommandContext MakeChildContext(const SerializationCommandContext& outer)
{
    SerializationCommandContext child;
    child.visitor = outer.visitor;
    child.registry = outer.registry;
    return child;
}

bool ResolveNestedObject(const SerializationCommand& command, const SerializationCommandContext& outer,
                         SerializationCommandContext& child)
{
    if (!outer.object)
        return false;
    child.klass = command.fieldClass;
    if (command.isValueType)
    {
        child.heapObject = 0;
        child.object = outer.object;
        child.embeddedOffset = command.offset;
        // Both offsets count an object header, so one header is taken off when a struct lies
        // inside another struct. If the header were 16 bytes, an outer struct at 32 and a field at
        // 24 would give 24 + 32 - 16 = 40.
        if (!outer.heapObject)
            child.embeddedOffset += outer.embeddedOffset - static_cast<int32_t>(osk::kObjectHeaderSize);
        return true;
    }
    ScriptingObjectPtr object = *reinterpret_cast<osk::Object**>(GetFieldAddress(command, outer));
    if (!object)
    {
        object = NewConstructedScriptObject(command.fieldClass);
        if (!object)
            return false;
        // Stored before the child's fields are run, so that they are transferred into an object
        // its owner already holds.
        osk::StoreReference(reinterpret_cast<osk::Object**>(GetFieldAddress(command, outer)), object.Get());
    }
    child.heapObject = 1;
    child.object = object;
    child.embeddedOffset = -1;
    return true;
}

SerializationCommandContext MakeArrayElementContext(const SerializationCommandContext& outer,
                                                    ScriptingClassPtr elementClass, int32_t index)
{
    SerializationCommandContext element = MakeChildContext(outer);
    element.klass = elementClass;
    if (Scripting::IsValueType(elementClass))
    {
        element.heapObject = 0;
        element.object = outer.holder.array;
        // Elements lie back to back: element 2 of a 12-byte struct starts 24 bytes after element
        // 0.
        element.embeddedOffset =
            static_cast<int32_t>(osk::kArrayElementsOffset) + index * Scripting::GetClassArrayElementSize(elementClass);
        return element;
    }
    ScriptingObjectPtr object = *Scripting::GetObjectArrayElementPtr(outer.holder.array, index);
    if (!object)
    {
        object = NewConstructedScriptObject(elementClass);
        Scripting::SetArrayObjectElement(outer.holder.array, index, object);
    }
    element.heapObject = 1;
    element.object = object;
    element.embeddedOffset = -1;
    return element;
}
