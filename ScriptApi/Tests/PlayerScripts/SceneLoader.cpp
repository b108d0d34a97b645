#include "ScriptApi/Tests/PlayerScripts/SceneLoader.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/LoadSceneParameters.h"
#include "ScriptApi/CoreModule/SceneManager.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
struct SceneLoader : TevraEngine::ScriptBehaviour
{
    TevraEngine::AsyncOperation* operation;
    // What the last printed line said, to print only changes.
    int32_t lastProgressTenths;
    int32_t lastState;
    bool allowed;
    bool reportedDone;
};
OSK_SCRIPT_CLASS(SceneLoader);

namespace
{
osk::Class* s_SceneLoaderClass = nullptr;
osk::Class* s_HandlerClass = nullptr;

void Print(const std::string& what)
{
    std::printf("SceneLoader %s\n", what.c_str());
    std::fflush(stdout);
}

const char* YesNo(bool value)
{
    return value ? "True" : "False";
}

std::string NameOf(TevraEngine::Scene scene)
{
    osk::String* name = scene.get_name();
    return name != nullptr ? osk::ToUtf8(name) : std::string("(none)");
}

void OnSceneLoaded(TevraEngine::Scene scene, int32_t mode)
{
    Print("scene loaded " + NameOf(scene) + " mode " + std::to_string(mode));
}

void OnSceneUnloaded(TevraEngine::Scene scene)
{
    Print("scene unloaded " + std::to_string(scene.m_Handle));
}

void OnActiveSceneChanged(TevraEngine::Scene previous, TevraEngine::Scene next)
{
    Print("active scene " + NameOf(previous) + " -> " + NameOf(next));
}

osk::Object* Handler(const char* method)
{
    for (const osk::Method* each : s_SceneLoaderClass->methods)
    {
        if (std::strcmp(each->name, method) == 0)
            return osk::NewDelegate(s_HandlerClass, nullptr, each);
    }
    return nullptr;
}

// While the load is under way, each frame takes a little real time: the player may run on a
// virtual clock, which does not wait for the loading thread.
void PaceFrame()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void Awake(SceneLoader*)
{
    TevraEngine::SceneManager::add_sceneLoaded(Handler("OnSceneLoaded"));
    TevraEngine::SceneManager::add_sceneUnloaded(Handler("OnSceneUnloaded"));
    TevraEngine::SceneManager::add_activeSceneChanged(Handler("OnActiveSceneChanged"));
    Print("subscribes");
}

void Start(SceneLoader* self)
{
    const TevraEngine::LoadSceneParameters additive{TevraEngine::kLoadSceneModeAdditive, 0};
    TevraEngine::AsyncOperation* operation = TevraEngine::SceneManager::LoadSceneAsync(1, additive);
    osk::StoreReference(&self->operation, operation);
    Print(std::string("loads level1 additively: ") + (operation != nullptr ? "started" : "refused"));
    if (operation == nullptr)
        return;
    TevraEngine::AsyncOperation::set_allowSceneActivation(operation, false);
    self->lastProgressTenths = -1;
}

void Update(SceneLoader* self)
{
    TevraEngine::AsyncOperation* operation = self->operation;
    if (operation == nullptr || self->reportedDone)
        return;
    const float progress = TevraEngine::AsyncOperation::get_progress(operation);
    const bool done = TevraEngine::AsyncOperation::get_isDone(operation);
    const bool allow = TevraEngine::AsyncOperation::get_allowSceneActivation(operation);
    const int32_t tenths = static_cast<int32_t>(progress * 10.0f + 0.5f);
    const int32_t state = (done ? 1 : 0) | (allow ? 2 : 0);
    if (tenths != self->lastProgressTenths || state != self->lastState)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "progress %.1f isDone %s allowSceneActivation %s", tenths / 10.0, YesNo(done),
                      YesNo(allow));
        Print(line);
        self->lastProgressTenths = tenths;
        self->lastState = state;
    }
    if (!self->allowed && progress >= 0.9f)
    {
        self->allowed = true;
        Print("allows the activation");
        TevraEngine::AsyncOperation::set_allowSceneActivation(operation, true);
    }
    if (done)
        self->reportedDone = true;
    else
        PaceFrame();
}

void DefineSceneLoader(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* scene = osk::ByVal(TevraEngine::Scene::GetClass());
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    s_HandlerClass = osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "SceneEventHandler", sizeof(osk::Delegate))
                         .Parent(c.multicastDelegate)
                         .Sealed()
                         .Done();
    typedef SceneLoader L;
    s_SceneLoaderClass =
        osk::ClassBuilder(image, kPlayerTestScriptsNamespace, kSceneLoaderClass, sizeof(L))
            .Parent(TevraEngine::ScriptBehaviour::GetClass())
            .Field("operation", osk::ByVal(TevraEngine::AsyncOperation::GetClass()), osk::OffsetOf(&L::operation),
                   osk::kFieldAttributePrivate)
            .Field("lastProgressTenths", osk::ByVal(c.int32), osk::OffsetOf(&L::lastProgressTenths),
                   osk::kFieldAttributePrivate)
            .Field("lastState", osk::ByVal(c.int32), osk::OffsetOf(&L::lastState), osk::kFieldAttributePrivate)
            .Field("allowed", osk::ByVal(c.boolean), osk::OffsetOf(&L::allowed), osk::kFieldAttributePrivate)
            .Field("reportedDone", osk::ByVal(c.boolean), osk::OffsetOf(&L::reportedDone), osk::kFieldAttributePrivate)
            .Method("Awake", &osk::InstanceInvoker<&Awake>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("Start", &osk::InstanceInvoker<&Start>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("Update", &osk::InstanceInvoker<&Update>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("OnSceneLoaded", &osk::StaticInvoker<&OnSceneLoaded>::Invoke, voidType,
                    {{"scene", scene}, {"mode", osk::ByVal(TevraEngine::GetLoadSceneModeClass())}}, kPrivateStatic)
            .Method("OnSceneUnloaded", &osk::StaticInvoker<&OnSceneUnloaded>::Invoke, voidType, {{"scene", scene}},
                    kPrivateStatic)
            .Method("OnActiveSceneChanged", &osk::StaticInvoker<&OnActiveSceneChanged>::Invoke, voidType,
                    {{"previous", scene}, {"next", scene}}, kPrivateStatic)
            .Done();
}
// After the image's first part.
osk::ImageRegistration s_SceneLoaderPart(kPlayerTestScriptsImage, &DefineSceneLoader, 110);
} // namespace
} // namespace PlayerTests
