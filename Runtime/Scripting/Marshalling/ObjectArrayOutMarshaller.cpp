#include "Runtime/Scripting/Marshalling/ObjectArrayOutMarshaller.h"
#include <algorithm>
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace ObjectArrayMarshalling
{
void ReadElements(ScriptingArrayPtr array, dynamic_array<Object*>& objects)
{
    const uint32_t length = array != nullptr ? Scripting::GetArrayLength(array) : 0;
    objects.resize_uninitialized(length);
    for (uint32_t i = 0; i < length; ++i)
        objects[i] = Scripting::GetCachedPtrFromScriptingWrapper(
            *Scripting::GetObjectArrayElementPtr(array, static_cast<int32_t>(i)));
}

void WriteElements(ScriptingArrayPtr array, Object* const* objects, size_t count)
{
    if (array == nullptr)
        return;
    // An operation that grew the native array past the script array cannot write past its end.
    const size_t length = std::min<size_t>(count, Scripting::GetArrayLength(array));
    for (size_t i = 0; i < length; ++i)
        Scripting::SetArrayObjectElement(array, static_cast<int32_t>(i),
                                         Scripting::GetOrCreateScriptingWrapper(objects[i]));
}
} // namespace ObjectArrayMarshalling
