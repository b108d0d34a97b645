/*
 * Builds a playing world whose frames a test steps by hand, then puts the former state back. SetUp
 * saves the player loop slots, the clock, two managers and the playing flag before it replaces
 * them, and TearDown restores them once the scene's objects are gone. Scripts and game objects are
 * recorded by instance id as they are made, so a test may destroy them itself. Messages from the
 * bound behaviours collect in one shared log, which TakeLog hands over and empties.
 */
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Kept at file level because the time manager takes a plain function pointer, which cannot carry a
// fixture.
double s_Clock = 0.0;
constexpr double kFrameStep = 0.02;

double VirtualClock()
{
    return s_Clock;
}

// Makes a manager by hand: it has its instance id before Reset and AwakeFromLoad run. The caller
// owns the result, and TearDown destroys it.
template <class T>
T* MakeSceneManager()
{
    T* manager = NewObjectUnregistered<T>();
    Object::AllocateInstanceIDAndRegister(manager);
    manager->Reset();
    manager->AwakeFromLoad(kAwakeFromLoadFromFile);
    return manager;
}
} // namespace

void BehaviourSceneTest::SetUp()
{
    LoadedManagerTest::SetUp();
    behaviourtests::MessageLog().clear();
    behaviourtests::SetMessageHook(nullptr);
    // Saved in slot order, since TearDown uses the same index to put each function back.
    for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
        m_SavedSlots.push_back(GetPlayerLoopSystemFunction(slot));
    ClearPlayerLoopSystemFunctions();

    // Each test starts at 100, and the virtual clock is in place before the time manager is made
    // and reset.
    s_Clock = 100.0;
    m_SavedClock = TimeManager::GetRealClock();
    TimeManager::SetRealClock(&VirtualClock);
    m_SavedTime = GetManagerFromContext(ManagerContext::kTimeManager);
    TimeManager* time = MakeSceneManager<TimeManager>();
    time->SetFixedDeltaTime(static_cast<float>(kFrameStep));
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    m_Time = time;
    m_SavedDelayed = GetManagerFromContext(ManagerContext::kDelayedCallManager);
    m_Delayed = MakeSceneManager<DelayedCallManager>();
    SetManagerInContext(ManagerContext::kDelayedCallManager, m_Delayed);

    m_WasPlaying = IsPlaying();
    SetIsPlaying(true);
    InstallPlayerLoopCoreSystems();
}

void BehaviourSceneTest::TearDown()
{
    behaviourtests::SetMessageHook(nullptr);
    // Game objects first (their behaviours say goodbye), then the scripts they named.
    for (int32_t id : m_Objects)
    {
        if (Object* object = Object::IDToPointer(id); object != nullptr && object->Is<GameObject>())
            DestroyObjectHighLevel(object);
    }
    // Ids of the game objects destroyed above no longer resolve, so this pass is left with the
    // scripts.
    for (int32_t id : m_Objects)
    {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }
    m_Objects.clear();
    // The context gets its former manager back before the scene's own is destroyed, so it does not
    // point at a dead object.
    SetManagerInContext(ManagerContext::kDelayedCallManager, m_SavedDelayed);
    DestroySingleObject(m_Delayed);
    SetManagerInContext(ManagerContext::kTimeManager, m_SavedTime);
    DestroySingleObject(m_Time);
    TimeManager::SetRealClock(m_SavedClock);
    SetIsPlaying(m_WasPlaying);
    FreePlayerLoops();
    for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
        SetPlayerLoopSystemFunction(GetPlayerLoopSystemName(slot), m_SavedSlots[slot]);
    // Destroying the behaviours above may have logged OnDisable and OnDestroy, so the log is
    // cleared after it.
    behaviourtests::MessageLog().clear();
    LoadedManagerTest::TearDown();
}

void BehaviourSceneTest::RunFrame()
{
    // The clock moves before the loop runs, so the first frame sees 100.02 and the second 100.04.
    s_Clock += kFrameStep;
    PlayerLoop();
}

ScriptAsset& BehaviourSceneTest::Script(const char* className, int32_t executionOrder)
{
    ScriptAsset* script = NewObjectUnregistered<ScriptAsset>();
    Object::AllocateInstanceIDAndRegister(script);
    script->Reset();
    script->Init(core::string(), core::string(className), core::string(behaviourtests::kNamespace),
                 core::string(behaviourtests::kImage));
    script->SetExecutionOrder(executionOrder);
    // The class names and the execution order are set by now, so the script wakes with them in
    // place.
    script->AwakeFromLoad(kAwakeFromLoadFromCode);
    m_Objects.push_back(script->GetInstanceID());
    return *script;
}

GameObject& BehaviourSceneTest::MakeGameObject(const char* name)
{
    GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    m_Objects.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

ScriptBehaviour& BehaviourSceneTest::AddScript(GameObject& gameObject, ScriptAsset& script)
{
    Component* component = AddComponent(gameObject, TypeOf<ScriptBehaviour>());
    ScriptBehaviour& behaviour = *static_cast<ScriptBehaviour*>(component);
    // The component is created without a script; this binding is what gives it a class and
    // therefore messages.
    behaviour.GetManagedReference().SetScript(behaviour, script.GetInstanceID());
    return behaviour;
}

std::vector<std::string> BehaviourSceneTest::TakeLog()
{
    std::vector<std::string> log;
    // Swapping with an empty vector returns the messages and clears the shared log in one step.
    log.swap(behaviourtests::MessageLog());
    return log;
}
