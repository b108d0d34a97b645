#include "Runtime/Export/SceneManager/SceneManagerScripting.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Script objects that own native data keep its address in their first field, right after the
// object header.
void StoreNativePointer(ScriptingObjectPtr object, void* pointer)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object.Get()) + osk::kObjectHeaderSize) = pointer;
}
} // namespace

namespace SceneScripting
{
const char* GetName(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    TevraScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    return scene != nullptr ? scene->GetName() : nullptr;
}
} // namespace SceneScripting

namespace SceneManagerScripting
{
int32_t GetActiveScene()
{
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    TevraScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    return scene != nullptr ? scene->GetHandle() : 0;
}

ScriptingObjectPtr LoadSceneAsync(const core::string& sceneName, int32_t buildIndex,
                                  const ScriptLoadSceneParameters& parameters, bool mustCompleteNextFrame,
                                  ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = SCRIPTING_NULL;
    LoadSceneOperation* operation =
        GetSceneManager().LoadSceneAsyncNameIndex(sceneName, buildIndex, parameters, mustCompleteNextFrame);
    if (operation == nullptr)
        return SCRIPTING_NULL;
    ScriptingClassPtr klass = GetCoreScriptingClasses().asyncOperation;
    ScriptingObjectPtr object = klass != nullptr ? Scripting::NewObject(klass) : SCRIPTING_NULL;
    if (object == nullptr)
    {
        // The load goes on without a script object to follow it.
        TEVRA_LOG_ERROR("The scene load has no script AsyncOperation to return: the class is missing");
        operation->Release();
        return SCRIPTING_NULL;
    }
    // The creator's reference becomes the script object's, dropped by its release.
    StoreNativePointer(object, static_cast<AsyncOperation*>(operation));
    AsyncOperation::HoldForScripts(operation);
    operation->SetScriptObject(object);
    return object;
}
} // namespace SceneManagerScripting
