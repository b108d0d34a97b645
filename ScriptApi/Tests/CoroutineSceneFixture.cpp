/*
 * Plays a scene frame by frame on a clock that moves only when a frame is run. SetUp puts aside
 * the engine's player loop slots, real clock, time and delayed-call managers and playing flag, and
 * installs the scene's own; TearDown destroys what the test made and puts them back. The frame
 * calls all end in RunFrameMixing, which logs the frame, steps the clock, does the camera work,
 * runs the loop and then mixes sound if StartSounds was called. Behaviours come from AddScript,
 * which makes a script asset for the class and ties a new component to it.
 */
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdates.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"

namespace
{
double s_Clock = 0.0;
constexpr double kFrameStep = 0.02;

double VirtualClock()
{
    return s_Clock;
}

template <class T>
T* MakeSceneManager()
{
    T* manager = NewObjectUnregistered<T>();
    ::Object::AllocateInstanceIDAndRegister(manager);
    manager->Reset();
    manager->AwakeFromLoad(kAwakeFromLoadFromFile);
    return manager;
}
} // namespace

void CoroutineSceneTest::SetUp()
{
    EngineObjectsTest::SetUp();
    coroutinetests::Reset();
    // Read before the slots are cleared, in slot order: TearDown uses the same index to put each
    // function back.
    for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
        m_SavedSlots.push_back(GetPlayerLoopSystemFunction(slot));
    ClearPlayerLoopSystemFunctions();

    // Set and installed before the time manager is made and reset, so that any reading of the real
    // clock there gets the virtual one. The first frame moves it from 100.0 to 100.02.
    s_Clock = 100.0;
    m_SavedClock = TimeManager::GetRealClock();
    TimeManager::SetRealClock(&VirtualClock);
    m_SavedTime = GetManagerFromContext(ManagerContext::kTimeManager);
    m_Time = MakeSceneManager<TimeManager>();
    m_Time->SetFixedDeltaTime(static_cast<float>(kFrameStep));
    m_Time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, m_Time);
    m_SavedDelayed = GetManagerFromContext(ManagerContext::kDelayedCallManager);
    m_Delayed = MakeSceneManager<DelayedCallManager>();
    SetManagerInContext(ManagerContext::kDelayedCallManager, m_Delayed);

    m_WasPlaying = IsPlaying();
    SetIsPlaying(true);
    InstallPlayerLoopCoreSystems();
}

void CoroutineSceneTest::TearDown()
{
    m_Sounds.reset();
    for (int32_t id : m_Created)
    {
        // Looked up by ID because a test may have destroyed the object itself; an ID that no
        // longer resolves is skipped.
        if (::Object* object = ::Object::IDToPointer(id))
            DestroyObjectHighLevel(object);
    }
    m_Created.clear();
    for (int32_t id : m_Scripts)
    {
        if (::Object* object = ::Object::IDToPointer(id))
            DestroySingleObject(object);
    }
    m_Scripts.clear();
    coroutinetests::Reset();
    // The saved manager goes back before the scene's one is destroyed, so the context does not
    // point at a dead object in between.
    SetManagerInContext(ManagerContext::kDelayedCallManager, m_SavedDelayed);
    DestroySingleObject(m_Delayed);
    SetManagerInContext(ManagerContext::kTimeManager, m_SavedTime);
    DestroySingleObject(m_Time);
    TimeManager::SetRealClock(m_SavedClock);
    SetIsPlaying(m_WasPlaying);
    FreePlayerLoops();
    for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
        SetPlayerLoopSystemFunction(GetPlayerLoopSystemName(slot), m_SavedSlots[slot]);
    // Coroutine objects that scripts dropped give their records back to the engine.
    osk::Collect();
    osk::WaitForPendingFinalizers();
    EngineObjectsTest::TearDown();
}

void CoroutineSceneTest::RunFrame()
{
    RunFrameMixing(nullptr);
}

float CoroutineSceneTest::RunFrameHeard()
{
    float peak = 0.0f;
    RunFrameMixing(&peak);
    return peak;
}

// A null peak mixes the frame without measuring it. Without StartSounds nothing is mixed and the
// peak is left untouched, so RunFrameHeard then returns its initial 0.
void CoroutineSceneTest::RunFrameMixing(float* peak)
{
    coroutinetests::Log().push_back("frame " + std::to_string(++m_Frame));
    s_Clock += kFrameStep;
    // The tests' loop has none of the player's rendering systems: the cameras' culling of the frame
    // before, and the invisible notices at the frame's start, happen here as a rendered frame
    // would have them.
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    NotifyRenderersInvisible();
    PlayerLoop();
    if (m_Sounds != nullptr && peak != nullptr)
        *peak = m_Sounds->AdvancePeak(kFrameStep);
    else if (m_Sounds != nullptr)
        m_Sounds->Advance(kFrameStep);
}

SampleBankClipsForTests& CoroutineSceneTest::StartSounds()
{
    if (m_Sounds == nullptr)
    {
        m_Sounds = std::make_unique<SampleBankClipsForTests>();
        EXPECT_TRUE(m_Sounds->Started());
    }
    return *m_Sounds;
}

void CoroutineSceneTest::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
        RunFrame();
}

::ScriptBehaviour& CoroutineSceneTest::AddRunner(::GameObject& gameObject, const char* className)
{
    return AddScript(gameObject, coroutinetests::kNamespace, className, TevraEngine::kCoreModuleImageName);
}

::ScriptBehaviour& CoroutineSceneTest::AddScript(::GameObject& gameObject, const char* namespaze,
                                                 const char* className, const char* imageName)
{
    // The asset gets its class, namespace and image names before it is awakened, and its ID is
    // noted for TearDown. The behaviour refers to it by that ID, which is why TearDown destroys
    // the game objects first and the script assets after them.
    ScriptAsset* script = NewObjectUnregistered<ScriptAsset>();
    ::Object::AllocateInstanceIDAndRegister(script);
    script->Reset();
    script->Init(core::string(), core::string(className), core::string(namespaze), core::string(imageName));
    script->AwakeFromLoad(kAwakeFromLoadFromCode);
    m_Scripts.push_back(script->GetInstanceID());
    Component* component = AddComponent(gameObject, TypeOf<::ScriptBehaviour>());
    ::ScriptBehaviour& behaviour = *static_cast<::ScriptBehaviour*>(component);
    behaviour.GetManagedReference().SetScript(behaviour, script->GetInstanceID());
    return behaviour;
}

TevraEngine::ScriptBehaviour* CoroutineSceneTest::Script(::ScriptBehaviour& behaviour)
{
    return static_cast<TevraEngine::ScriptBehaviour*>(behaviour.GetInstance().Get());
}

std::vector<std::string> CoroutineSceneTest::TakeLog()
{
    std::vector<std::string> log;
    log.swap(coroutinetests::Log());
    return log;
}
