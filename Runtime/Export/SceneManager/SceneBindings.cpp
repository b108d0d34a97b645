/*
 * Turns a scene handle into a new script string through SceneScripting::GetName, passing null on
 * when no name comes back.
 */
#include "Runtime/Export/SceneManager/SceneBindings.h"
#include "Runtime/Export/SceneManager/SceneManagerScripting.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

osk::String* Scene_GetNameInternal(int32_t sceneHandle)
{
    const char* name = SceneScripting::GetName(sceneHandle);
    if (name == nullptr)
        return nullptr;
    return Scripting::NewStringUtf8(name).Get();
}
