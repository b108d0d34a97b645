#include "Modules/GameCenter/GameCenterScriptValues.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

osk::String* NewGameCenterScriptString(const std::string& text)
{
    return Scripting::NewStringUtf8WithLength(text.data(), static_cast<int32_t>(text.size())).Get();
}

ScriptingArrayPtr NewGameCenterDataArray(ScriptingClassPtr klass, const char* className, size_t layoutSize,
                                         size_t count)
{
    if (klass == nullptr)
        return ScriptingArrayPtr(nullptr);
    const int32_t elementSize = Scripting::GetClassArrayElementSize(klass);
    if (elementSize != static_cast<int32_t>(layoutSize))
    {
        TEVRA_LOG_ERROR("%s is %d bytes in the script classes, not %d", className, elementSize,
                        static_cast<int>(layoutSize));
        return ScriptingArrayPtr(nullptr);
    }
    return Scripting::NewArray(klass, elementSize, static_cast<int32_t>(count));
}

void* GetGameCenterDataElement(ScriptingArrayPtr array, size_t layoutSize, size_t index)
{
    return Scripting::GetArrayElementPtr(array, static_cast<int32_t>(index), static_cast<int32_t>(layoutSize));
}
