/*
 * Lets script code read the active scene and start scene loads, with both calls forwarded to
 * SceneManagerScripting. Struct arguments arrive as plain addresses and are cast to their engine
 * types here. A load hands back the script object that LoadSceneAsync bound to the operation, or
 * null.
 */
#include "Runtime/Export/SceneManager/SceneManagerBindings.h"
#include "Runtime/Export/SceneManager/SceneManagerScripting.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/Scripting.h"

void SceneManager_GetActiveScene_Injected(void* sceneAddress)
{
    int32_t* scene = static_cast<int32_t*>(sceneAddress);
    *scene = SceneManagerScripting::GetActiveScene();
}

osk::Object* SceneManager_LoadSceneAsyncNameIndexInternal_Injected(osk::String* sceneName, int32_t buildIndex,
                                                                   const void* parametersAddress,
                                                                   ScriptingBool mustCompleteNextFrame)
{
    const ScriptLoadSceneParameters* parameters = static_cast<const ScriptLoadSceneParameters*>(parametersAddress);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr operation = SCRIPTING_NULL;
    {
        // The name's engine copy is gone before anything is raised.
        ScriptingStringMarshaller name;
        name.Init(sceneName);
        const core::string& text = name.GetString();
        // The text is copied into a string labelled kMemString, so what goes to the loader doesn't
        // refer to the marshaller's buffer.
        operation =
            SceneManagerScripting::LoadSceneAsync(core::string(text.c_str(), text.size(), kMemString), buildIndex,
                                                  *parameters, mustCompleteNextFrame != 0, &exception);
    }
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    return operation.Get();
}
