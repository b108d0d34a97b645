/*
 * Drives one asynchronous scene load from a behaviour and prints its course. Awake subscribes
 * static handlers to the scene events, Start begins the load and holds back its activation, and
 * Update polls the operation each frame until it is done. The operation is kept in a field between
 * frames, next to the last printed values, so that only changes produce a line. Subscribing in
 * Awake comes before the load in Start, so the events that the load raises find their handlers in
 * place.
 */
#include "ScriptApi/Tests/PlayerScripts/SceneLoader.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/LoadSceneParameters.h"
#include "ScriptApi/CoreModule/SceneManager.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
// PlayerTests.SceneEventHandler: the delegate class of the subscriptions.
struct SceneEventHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct SceneLoader : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    // Null until Start has run, and still null when the load was refused; Update does nothing in
    // both cases.
    osk::Ref<TevraEngine::AsyncOperation> operation;
    // What the last printed line said, to print only changes.
    int32_t lastProgressTenths;
    // Bit 0 is isDone and bit 1 is allowSceneActivation, as Update packs them.
    int32_t lastState;
    // Set once this behaviour has released the activation, so that it does so a single time.
    bool allowed;
    bool reportedDone;

    void Awake();
    void Start();
    void Update();
    // The three handlers are static because their delegates are made without a target object; they
    // can't use the fields above.
    static void OnSceneLoaded(TevraEngine::Scene scene, TevraEngine::LoadSceneMode mode);
    static void OnSceneUnloaded(TevraEngine::Scene scene);
    static void OnActiveSceneChanged(TevraEngine::Scene previous, TevraEngine::Scene next);
};

namespace
{

void Report(const std::string& what)
{
    std::printf("SceneLoader %s\n", what.c_str());
    std::fflush(stdout);
}

const char* YesNo(bool value)
{
    return value ? "True" : "False";
}

// A null name becomes "(none)", so the active scene line has text on both sides of the arrow.
std::string NameOf(TevraEngine::Scene scene)
{
    osk::String* name = scene.get_name();
    return name != nullptr ? osk::ToUtf8(name) : std::string("(none)");
}
} // namespace

void SceneLoader::OnSceneLoaded(TevraEngine::Scene scene, TevraEngine::LoadSceneMode mode)
{
    // The mode prints as its number, not as a name.
    Report("scene loaded " + NameOf(scene) + " mode " + std::to_string(mode));
}

void SceneLoader::OnSceneUnloaded(TevraEngine::Scene scene)
{
    Report("scene unloaded " + std::to_string(scene.m_Handle));
}

void SceneLoader::OnActiveSceneChanged(TevraEngine::Scene previous, TevraEngine::Scene next)
{
    Report("active scene " + NameOf(previous) + " -> " + NameOf(next));
}

namespace
{
// Looks a handler up by its registered name and wraps it in a delegate with a null target. The
// name must match an OSK_METHOD entry of SceneLoader below exactly, letter case included;
// otherwise the result is null. Renaming a handler therefore means changing the string in Awake
// too, and the compiler will not notice a mismatch.
osk::Object* Handler(const char* method)
{
    for (const osk::Method* each : SceneLoader::GetClass()->methods)
    {
        if (std::strcmp(each->name, method) == 0)
            return osk::NewDelegate(SceneEventHandler::GetClass(), nullptr, each);
    }
    return nullptr;
}

// While the load is under way, each frame takes a little real time: the player may run on a
// virtual clock, which does not wait for the loading thread.
void PaceFrame()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
} // namespace

void SceneLoader::Awake()
{
    TevraEngine::SceneManager::add_sceneLoaded(Handler("OnSceneLoaded"));
    TevraEngine::SceneManager::add_sceneUnloaded(Handler("OnSceneUnloaded"));
    TevraEngine::SceneManager::add_activeSceneChanged(Handler("OnActiveSceneChanged"));
    Report("subscribes");
}

void SceneLoader::Start()
{
    const TevraEngine::LoadSceneParameters additive{TevraEngine::kLoadSceneModeAdditive, 0};
    // By name: the hangar's place in the build order depends on whether the bundle holds the game.
    TevraEngine::AsyncOperation* operation =
        TevraEngine::SceneManager::LoadSceneAsync(osk::NewString("Hangar"), additive);
    // Stored before the null test, so the field also records a refusal.
    this->operation = operation;
    Report(std::string("loads Hangar additively: ") + (operation != nullptr ? "started" : "refused"));
    if (operation == nullptr)
        return;
    TevraEngine::AsyncOperation::set_allowSceneActivation(operation, false);
    // Progress in tenths is never negative, so -1 differs from any real value and the first Update
    // prints a line even at progress 0.
    lastProgressTenths = -1;
}

void SceneLoader::Update()
{
    TevraEngine::AsyncOperation* operation = this->operation;
    if (operation == nullptr || reportedDone)
        return;
    const float progress = TevraEngine::AsyncOperation::get_progress(operation);
    const bool done = TevraEngine::AsyncOperation::get_isDone(operation);
    const bool allow = TevraEngine::AsyncOperation::get_allowSceneActivation(operation);
    // Rounds to the nearest tenth: 0.87 gives 9.2, cut to 9 and printed as 0.9, while 0.84 gives
    // 8.9, cut to 8. Comparing whole tenths keeps small steps of progress from printing a line
    // each.
    const int32_t tenths = static_cast<int32_t>(progress * 10.0f + 0.5f);
    // Packs both flags into one number to compare: held and loading is 0, allowed but not done is
    // 2, done and allowed is 3.
    const int32_t state = (done ? 1 : 0) | (allow ? 2 : 0);
    if (tenths != lastProgressTenths || state != lastState)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "progress %.1f isDone %s allowSceneActivation %s", tenths / 10.0, YesNo(done),
                      YesNo(allow));
        Report(line);
        lastProgressTenths = tenths;
        lastState = state;
    }
    // Uses the raw progress, not the rounded tenths, so a line showing 0.9 at a real 0.87 does not
    // release the scene yet. The flag was read before this change, so a later Update is the first
    // to print allowSceneActivation True.
    if (!allowed && progress >= 0.9f)
    {
        allowed = true;
        Report("allows the activation");
        TevraEngine::AsyncOperation::set_allowSceneActivation(operation, true);
    }
    // Set after the final state has been printed, so the line with isDone True appears before
    // later updates return early. The finishing frame skips the sleep.
    if (done)
        reportedDone = true;
    else
        PaceFrame();
}

OSK_DEFINE_CLASS(SceneEventHandler, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    d.Sealed();
}

OSK_DEFINE_NAMED_CLASS(SceneLoader, kSceneLoaderClass, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(operation, osk::kPrivate);
    OSK_FIELD(lastProgressTenths, osk::kPrivate);
    OSK_FIELD(lastState, osk::kPrivate);
    OSK_FIELD(allowed, osk::kPrivate);
    OSK_FIELD(reportedDone, osk::kPrivate);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    // Registered so that Handler can find these three by name; without its entry a handler would
    // give a null delegate.
    OSK_METHOD(OnSceneLoaded, "scene", "mode", osk::kPrivate);
    OSK_METHOD(OnSceneUnloaded, "scene", osk::kPrivate);
    OSK_METHOD(OnActiveSceneChanged, "previous", "next", osk::kPrivate);
}
} // namespace PlayerTests
