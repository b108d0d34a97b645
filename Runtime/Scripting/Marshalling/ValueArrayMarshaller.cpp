#include "Runtime/Scripting/Marshalling/ValueArrayMarshaller.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace ValueArrayMarshalling
{
uint32_t CheckedLength(ScriptingArrayPtr array, size_t elementSize)
{
    if (array == nullptr)
        return 0;
    const uint32_t length = Scripting::GetArrayLength(array);
    if (length == 0)
        return 0;
    const int32_t scriptElementSize = Scripting::GetArrayElementSize(Scripting::GetObjectClass(array));
    FAIL_IF_V(scriptElementSize != static_cast<int32_t>(elementSize), 0,
              "Cannot marshal an array of %d-byte elements as %d-byte values", scriptElementSize,
              static_cast<int>(elementSize));
    return length;
}

void* Elements(ScriptingArrayPtr array)
{
    return osk::ArrayElements<char>(array.Get());
}
} // namespace ValueArrayMarshalling
