/*
 * Reads and writes the engine object's address as raw bytes at a fixed offset inside the script
 * object; the instance ID is taken through the address read there.
 */
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include <cstring>
#include "Runtime/BaseClasses/Object.h"

namespace Scripting
{
Object* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    Object* object;
    memcpy(&object, reinterpret_cast<const char*>(wrapper.Get()) + kCachedPtrOffset, sizeof(object));
    return object;
}

void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper == nullptr)
        return;
    // A null object is stored too, and the wrapper then reads as having none.
    memcpy(reinterpret_cast<char*>(wrapper.Get()) + kCachedPtrOffset, &object, sizeof(object));
}

int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    Object* object = GetCachedPtrFromScriptingWrapper(wrapper);
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace Scripting
