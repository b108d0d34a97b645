#pragma once
// TevraEngine.SceneManagement.SceneManager: the active scene, scene loads that run in the
// background and answer an AsyncOperation (null when the engine refuses the load; the engine
// logs why), and the three events the engine reports through entry points it calls by name:
// a scene loaded (scene, load mode), a scene unloaded (scene), the active scene changed
// (previous, new). Each event's handlers are a static delegate field, null until subscribed.
#include <cstdint>
#include "ScriptApi/CoreModule/LoadSceneParameters.h"
#include "ScriptApi/CoreModule/Scene.h"

namespace TevraEngine
{
struct AsyncOperation;

struct SceneManager : osk::Object
{
    OSK_CLASS(osk::Object);

    static Scene GetActiveScene();
    // By name: build index -1; by build index: a null name. Without parameters all zero (a single
    // load with no local physics).
    static AsyncOperation* LoadSceneAsync(osk::String* sceneName);
    static AsyncOperation* LoadSceneAsync(osk::String* sceneName, LoadSceneParameters parameters);
    static AsyncOperation* LoadSceneAsync(int32_t sceneBuildIndex);
    static AsyncOperation* LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneParameters parameters);
    static AsyncOperation* LoadSceneAsyncNameIndexInternal(osk::String* sceneName, int32_t sceneBuildIndex,
                                                           LoadSceneParameters parameters, bool mustCompleteNextFrame);

    // The engine's entry points: each calls its handlers in subscription order when there are
    // any; an exception of a handler propagates to the engine's call.
    static void Internal_SceneLoaded(Scene scene, int32_t mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    static void add_sceneLoaded(osk::Object* handler);
    static void remove_sceneLoaded(osk::Object* handler);
    static void add_sceneUnloaded(osk::Object* handler);
    static void remove_sceneUnloaded(osk::Object* handler);
    static void add_activeSceneChanged(osk::Object* handler);
    static void remove_activeSceneChanged(osk::Object* handler);
};
} // namespace TevraEngine
