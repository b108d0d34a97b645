#include "Runtime/Scripting/Marshalling/Vector3ArrayMarshalling.h"
#include <cstring>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace Marshalling
{
ScriptingArrayPtr Vector3ArrayToScripting(const dynamic_array<Vector3f>& values)
{
    constexpr int32_t kElementSize = 12;
    static_assert(sizeof(Vector3f) == kElementSize, "a Vector3 is three floats");
    ScriptingClassPtr klass = Scripting::GetClassFromName("TevraEngine.CoreModule.dll", "TevraEngine", "Vector3");
    // A class of another element size would make the copy below overrun the array.
    if (klass == nullptr || Scripting::GetClassArrayElementSize(klass) != kElementSize)
        Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    const int32_t count = values.data() != nullptr ? static_cast<int32_t>(values.size()) : 0;
    ScriptingArrayPtr array = Scripting::NewArray(klass, kElementSize, count);
    if (array == nullptr)
        Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    if (count != 0)
        memcpy(Scripting::GetArrayElementPtr(array, 0, kElementSize), values.data(),
               static_cast<size_t>(count) * kElementSize);
    return array;
}
} // namespace Marshalling
