#include "ScriptApi/CoreModule/SceneManager.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_SceneManagerClass = nullptr;

// The handler fields, statics of the class (collector roots); null until script code subscribes.
osk::Object* s_SceneLoaded = nullptr;
osk::Object* s_SceneUnloaded = nullptr;
osk::Object* s_ActiveSceneChanged = nullptr;

InternalCall<void (*)(void*)> s_GetActiveScene(
    "TevraEngine.SceneManagement.SceneManager::GetActiveScene_Injected(TevraEngine.SceneManagement.Scene&)");
InternalCall<osk::Object* (*)(osk::String*, int32_t, const void*, InternalBool)> s_LoadSceneAsync(
    "TevraEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected(System.String,System.Int32,"
    "TevraEngine.SceneManagement.LoadSceneParameters&,System.Boolean)");

void CallHandlers(osk::Object* handlers, void** args)
{
    if (handlers != nullptr)
        osk::InvokeDelegate(static_cast<osk::Delegate*>(handlers), args, nullptr);
}

void Subscribe(osk::Object** field, osk::Object* handler)
{
    osk::StoreReference(field, static_cast<osk::Object*>(osk::CombineDelegates(static_cast<osk::Delegate*>(*field),
                                                                               static_cast<osk::Delegate*>(handler))));
}

void Unsubscribe(osk::Object** field, osk::Object* handler)
{
    osk::StoreReference(field, static_cast<osk::Object*>(osk::RemoveDelegate(static_cast<osk::Delegate*>(*field),
                                                                             static_cast<osk::Delegate*>(handler))));
}

AsyncOperation* LoadByName(osk::String* name)
{
    return SceneManager::LoadSceneAsync(name);
}
AsyncOperation* LoadByNameWith(osk::String* name, LoadSceneParameters parameters)
{
    return SceneManager::LoadSceneAsync(name, parameters);
}
AsyncOperation* LoadByIndex(int32_t index)
{
    return SceneManager::LoadSceneAsync(index);
}
AsyncOperation* LoadByIndexWith(int32_t index, LoadSceneParameters parameters)
{
    return SceneManager::LoadSceneAsync(index, parameters);
}

void DefineSceneManager(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* int32 = osk::ByVal(c.int32);
    const osk::Type* scene = osk::ByVal(Scene::GetClass());
    const osk::Type* parameters = osk::ByVal(LoadSceneParameters::GetClass());
    const osk::Type* operation = osk::ByVal(AsyncOperation::GetClass());
    // The class library has no generic action delegates: the handlers are typed by the
    // multicast delegate base, which every delegate derives from.
    const osk::Type* handler = osk::ByVal(c.multicastDelegate);
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    constexpr uint16_t kHandlerField = osk::kFieldAttributePrivate | osk::kFieldAttributeStatic;
    typedef SceneManager S;
    s_SceneManagerClass =
        osk::ClassBuilder(image, "TevraEngine.SceneManagement", "SceneManager", sizeof(osk::Object))
            .StaticField("sceneLoaded", handler, &s_SceneLoaded, kHandlerField)
            .StaticField("sceneUnloaded", handler, &s_SceneUnloaded, kHandlerField)
            .StaticField("activeSceneChanged", handler, &s_ActiveSceneChanged, kHandlerField)
            .Method("GetActiveScene", &osk::StaticInvoker<&S::GetActiveScene>::Invoke, scene, {}, kPublicStatic)
            .Method("LoadSceneAsync", &osk::StaticInvoker<&LoadByName>::Invoke, operation, {{"sceneName", string}},
                    kPublicStatic)
            .Method("LoadSceneAsync", &osk::StaticInvoker<&LoadByNameWith>::Invoke, operation,
                    {{"sceneName", string}, {"parameters", parameters}}, kPublicStatic)
            .Method("LoadSceneAsync", &osk::StaticInvoker<&LoadByIndex>::Invoke, operation,
                    {{"sceneBuildIndex", int32}}, kPublicStatic)
            .Method("LoadSceneAsync", &osk::StaticInvoker<&LoadByIndexWith>::Invoke, operation,
                    {{"sceneBuildIndex", int32}, {"parameters", parameters}}, kPublicStatic)
            .Method("LoadSceneAsyncNameIndexInternal", &osk::StaticInvoker<&S::LoadSceneAsyncNameIndexInternal>::Invoke,
                    operation,
                    {{"sceneName", string},
                     {"sceneBuildIndex", int32},
                     {"parameters", parameters},
                     {"mustCompleteNextFrame", osk::ByVal(c.boolean)}},
                    kPrivateStatic)
            .Method("Internal_SceneLoaded", &osk::StaticInvoker<&S::Internal_SceneLoaded>::Invoke, voidType,
                    {{"scene", scene}, {"mode", osk::ByVal(GetLoadSceneModeClass())}}, kPrivateStatic)
            .Method("Internal_SceneUnloaded", &osk::StaticInvoker<&S::Internal_SceneUnloaded>::Invoke, voidType,
                    {{"scene", scene}}, kPrivateStatic)
            .Method("Internal_ActiveSceneChanged", &osk::StaticInvoker<&S::Internal_ActiveSceneChanged>::Invoke,
                    voidType, {{"previousActiveScene", scene}, {"newActiveScene", scene}}, kPrivateStatic)
            .Method("add_sceneLoaded", &osk::StaticInvoker<&S::add_sceneLoaded>::Invoke, voidType, {{"value", handler}},
                    kPublicStatic)
            .Method("remove_sceneLoaded", &osk::StaticInvoker<&S::remove_sceneLoaded>::Invoke, voidType,
                    {{"value", handler}}, kPublicStatic)
            .Method("add_sceneUnloaded", &osk::StaticInvoker<&S::add_sceneUnloaded>::Invoke, voidType,
                    {{"value", handler}}, kPublicStatic)
            .Method("remove_sceneUnloaded", &osk::StaticInvoker<&S::remove_sceneUnloaded>::Invoke, voidType,
                    {{"value", handler}}, kPublicStatic)
            .Method("add_activeSceneChanged", &osk::StaticInvoker<&S::add_activeSceneChanged>::Invoke, voidType,
                    {{"value", handler}}, kPublicStatic)
            .Method("remove_activeSceneChanged", &osk::StaticInvoker<&S::remove_activeSceneChanged>::Invoke, voidType,
                    {{"value", handler}}, kPublicStatic)
            .Done();
}
// After the object classes: its loads answer an AsyncOperation.
osk::ImageRegistration s_SceneManagerPart(kCoreModuleImageName, &DefineSceneManager, kCoreModuleServicesPart);
} // namespace

osk::Class* SceneManager::GetClass()
{
    return s_SceneManagerClass;
}

Scene SceneManager::GetActiveScene()
{
    Scene scene{0};
    s_GetActiveScene.Resolve()(&scene);
    return scene;
}

AsyncOperation* SceneManager::LoadSceneAsync(osk::String* sceneName)
{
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
    return static_cast<AsyncOperation*>(
        s_LoadSceneAsync.Resolve()(sceneName, sceneBuildIndex, &parameters, ToInternalBool(mustCompleteNextFrame)));
}

void SceneManager::Internal_SceneLoaded(Scene scene, int32_t mode)
{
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
} // namespace TevraEngine
