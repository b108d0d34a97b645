/*
 * Connects script objects with their engine-side counterparts: it finds and overwrites the value
 * behind a script object, makes new objects, and turns instance IDs into script wrappers. Copying
 * a value needs an object whose constructor has run, which is why NewConstructedScriptObject does
 * both steps.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/ScriptingWrapperForPPtrField.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/TransferFlags.h"

void* GetScriptObjectNativeValue(ScriptingObjectPtr object)
{
    if (!object)
        return nullptr;
    // The pointer is read straight from behind the object header, so this fits only classes whose
    // first field is that pointer.
    return *reinterpret_cast<void**>(reinterpret_cast<uint8_t*>(object.Get()) + osk::kObjectHeaderSize);
}

ScriptingObjectPtr NewConstructedScriptObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return SCRIPTING_NULL;
    ScriptingObjectPtr object = Scripting::NewObject(klass);
    if (object)
        Scripting::RunDefaultConstructor(object);
    return object;
}

bool CopyNativeValueIntoObject(ScriptingObjectPtr object, const void* value, size_t size, const char* fieldName)
{
    void* native = GetScriptObjectNativeValue(object);
    // A null object ends here too, because its native value is null. The typed template passes a
    // null value and size 0 just to reach this message.
    FAIL_IF_V(native == nullptr || value == nullptr, false,
              "Script field '%s' holds an object without its engine value", fieldName);
    // A raw byte copy suits only plain data; a type with its own assignment has to go through the
    // typed template, which assigns.
    memcpy(native, value, size);
    return true;
}

ScriptingObjectPtr ResolveObjectReference(int32_t instanceID, ScriptingClassPtr klass, uint32_t options)
{
    // While a file is read the object may not be loaded yet: the persistent manager produces it
    // (read later), so that references to objects further on in the file are kept.
    ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapperForPPtrField(instanceID, options);
    // A null klass accepts an object of whatever class was found.
    if (wrapper && klass != nullptr && !osk::IsSubclassOf(Scripting::GetObjectClass(wrapper), klass, true))
        return SCRIPTING_NULL;
    return wrapper;
}
