/*
 * Starts scene loads, reports the active scene and passes the engine's scene events to script
 * handlers. All LoadSceneAsync overloads fill in defaults and meet in
 * LoadSceneAsyncNameIndexInternal, the one place that makes the engine's load call. Each event has
 * a static delegate field: the add and remove methods replace its value with a combined or reduced
 * delegate, and the matching Internal_ method invokes it with the event's arguments. A load
 * returns its AsyncOperation, and handlers run only when an Internal_ method is called.
 */
#include "ScriptApi/CoreModule/SceneManager.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The handler fields, statics of the class (collector roots); null until script code subscribes.
osk::Object* s_SceneLoaded = nullptr;
osk::Object* s_SceneUnloaded = nullptr;
osk::Object* s_ActiveSceneChanged = nullptr;

// The scene comes back through the pointer argument, matching the Scene& in the signature, not as
// a return value.
InternalCall<void (*)(void*)> s_GetActiveScene(
    "TevraEngine.SceneManagement.SceneManager::GetActiveScene_Injected(TevraEngine.SceneManagement.Scene&)");
InternalCall<osk::Object* (*)(osk::String*, int32_t, const void*, InternalBool)> s_LoadSceneAsync(
    "TevraEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected(System.String,System.Int32,"
    "TevraEngine.SceneManagement.LoadSceneParameters&,System.Boolean)");

// Invokes an event's delegate with one pointer per argument, in the handler's parameter order. The
// result is not wanted, so the last argument is null.
void CallHandlers(osk::Object* handlers, void** args)
{
    // An event without subscribers has a null field, which is normal and makes the call a no-op.
    if (handlers != nullptr)
        osk::InvokeDelegate(static_cast<osk::Delegate*>(handlers), args, nullptr);
}

// Adds a handler by combining it with the field's current delegate. The combined delegate is a
// result, not a change in place, so it has to be written back, and that goes through
// StoreReference because the field is a collector root.
void Subscribe(osk::Object** field, osk::Object* handler)
{
    osk::StoreReference(field, static_cast<osk::Object*>(osk::CombineDelegates(static_cast<osk::Delegate*>(*field),
                                                                               static_cast<osk::Delegate*>(handler))));
}

void Unsubscribe(osk::Object** field, osk::Object* handler)
{
    // A null result is stored as it is and means that nobody is subscribed, the state CallHandlers
    // tests for.
    osk::StoreReference(field, static_cast<osk::Object*>(osk::RemoveDelegate(static_cast<osk::Delegate*>(*field),
                                                                             static_cast<osk::Delegate*>(handler))));
}

osk::Class* HandlerClass()
{
    // The class library has no generic action delegates: the handlers are typed by the
    // multicast delegate base, which every delegate derives from.
    return osk::Corlib().multicastDelegate;
}
} // namespace

Scene SceneManager::GetActiveScene()
{
    // The handle starts at 0, so the returned value is defined even if the engine call writes
    // nothing.
    Scene scene{0};
    s_GetActiveScene.Resolve()(&scene);
    return scene;
}

AsyncOperation* SceneManager::LoadSceneAsync(osk::String* sceneName)
{
    // A load by name passes -1 as build index, and a load by index passes a null name, so exactly
    // one of the two identifies the scene. Overloads without parameters send a zeroed
    // LoadSceneParameters.
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, LoadSceneParameters{0, 0}, false);
}

AsyncOperation* SceneManager::LoadSceneAsync(osk::String* sceneName, LoadSceneParameters parameters)
{
    return LoadSceneAsyncNameIndexInternal(sceneName, -1, parameters, false);
}

AsyncOperation* SceneManager::LoadSceneAsync(int32_t sceneBuildIndex)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, LoadSceneParameters{0, 0}, false);
}

AsyncOperation* SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneParameters parameters)
{
    return LoadSceneAsyncNameIndexInternal(nullptr, sceneBuildIndex, parameters, false);
}

AsyncOperation* SceneManager::LoadSceneAsyncNameIndexInternal(osk::String* sceneName, int32_t sceneBuildIndex,
                                                              LoadSceneParameters parameters,
                                                              bool mustCompleteNextFrame)
{
    // The parameters travel by address because the engine signature takes them by reference; the
    // address is that of this call's own copy, valid until the call returns.
    return static_cast<AsyncOperation*>(
        s_LoadSceneAsync.Resolve()(sceneName, sceneBuildIndex, &parameters, ToInternalBool(mustCompleteNextFrame)));
}

void SceneManager::Internal_SceneLoaded(Scene scene, int32_t mode)
{
    // The array holds addresses of this function's parameters, scene first and mode second. They
    // live on the stack, so they serve only for the duration of the synchronous invocation.
    void* args[] = {&scene, &mode};
    CallHandlers(s_SceneLoaded, args);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    void* args[] = {&scene};
    CallHandlers(s_SceneUnloaded, args);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
{
    // The order matters: both arguments are scenes, so swapping them would compile and hand
    // handlers the new scene as the previous one.
    void* args[] = {&previousActiveScene, &newActiveScene};
    CallHandlers(s_ActiveSceneChanged, args);
}

void SceneManager::add_sceneLoaded(osk::Object* handler)
{
    Subscribe(&s_SceneLoaded, handler);
}
void SceneManager::remove_sceneLoaded(osk::Object* handler)
{
    Unsubscribe(&s_SceneLoaded, handler);
}
void SceneManager::add_sceneUnloaded(osk::Object* handler)
{
    Subscribe(&s_SceneUnloaded, handler);
}
void SceneManager::remove_sceneUnloaded(osk::Object* handler)
{
    Unsubscribe(&s_SceneUnloaded, handler);
}
void SceneManager::add_activeSceneChanged(osk::Object* handler)
{
    Subscribe(&s_ActiveSceneChanged, handler);
}
void SceneManager::remove_activeSceneChanged(osk::Object* handler)
{
    Unsubscribe(&s_ActiveSceneChanged, handler);
}

OSK_DEFINE_CLASS(SceneManager, kCoreModuleImageName, "TevraEngine.SceneManagement")
{
    // The handler fields are file-level variables and not members of the struct, so they are
    // declared by explicit name and address. TypeIs gives them the delegate type that their C++
    // type, osk::Object*, does not show.
    d.Field("sceneLoaded", &s_SceneLoaded, osk::kPrivate, osk::TypeIs(&HandlerClass));
    d.Field("sceneUnloaded", &s_SceneUnloaded, osk::kPrivate, osk::TypeIs(&HandlerClass));
    d.Field("activeSceneChanged", &s_ActiveSceneChanged, osk::kPrivate, osk::TypeIs(&HandlerClass));
    OSK_METHOD(GetActiveScene);
    // The function pointer type selects which C++ overload an entry publishes; the four share one
    // script name and are told apart by their parameters.
    OSK_OVERLOAD(LoadSceneAsync, AsyncOperation* (*)(osk::String*), "sceneName");
    OSK_OVERLOAD(LoadSceneAsync, AsyncOperation* (*)(osk::String*, LoadSceneParameters), "sceneName", "parameters");
    OSK_OVERLOAD(LoadSceneAsync, AsyncOperation* (*)(int32_t), "sceneBuildIndex");
    OSK_OVERLOAD(LoadSceneAsync, AsyncOperation* (*)(int32_t, LoadSceneParameters), "sceneBuildIndex",
                 "parameters");
    OSK_METHOD(LoadSceneAsyncNameIndexInternal, "sceneName", "sceneBuildIndex", "parameters", "mustCompleteNextFrame",
               osk::kPrivate);
    // The mode is an int32_t in C++; the explicit class makes it the load mode enum in the script
    // signature.
    OSK_METHOD(Internal_SceneLoaded, "scene", osk::Param("mode", &GetLoadSceneModeClass), osk::kPrivate);
    OSK_METHOD(Internal_SceneUnloaded, "scene", osk::kPrivate);
    OSK_METHOD(Internal_ActiveSceneChanged, "previousActiveScene", "newActiveScene", osk::kPrivate);
    // Handlers arrive as osk::Object*, so HandlerClass supplies the script-visible type. Subscribe
    // and Unsubscribe cast to osk::Delegate without a check of their own and depend on callers
    // passing a delegate.
    OSK_METHOD(add_sceneLoaded, osk::Param("value", &HandlerClass));
    OSK_METHOD(remove_sceneLoaded, osk::Param("value", &HandlerClass));
    OSK_METHOD(add_sceneUnloaded, osk::Param("value", &HandlerClass));
    OSK_METHOD(remove_sceneUnloaded, osk::Param("value", &HandlerClass));
    OSK_METHOD(add_activeSceneChanged, osk::Param("value", &HandlerClass));
    OSK_METHOD(remove_activeSceneChanged, osk::Param("value", &HandlerClass));
}
} // namespace TevraEngine
