#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

void* GetScriptObjectNativeValue(ScriptingObjectPtr object)
{
    if (!object)
        return nullptr;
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
