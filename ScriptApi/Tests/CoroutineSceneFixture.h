#pragma once
// A playing scene for the coroutine tests, on the engine's own core module: a time manager on a
// virtual clock that advances one fixed step (0.02 s) per frame, the delayed-call manager, and the
// player loop's core systems (behaviour, delayed-call and end-of-frame passes) installed. Script
// exceptions are logged, not fatal.
//
//   ScriptBehaviour& runner = AddRunner(MakeGameObject("A"), "Runner");
//   TevraEngine::ScriptBehaviour::StartCoroutine(Script(runner), NewRoutine(walk, Script(runner)));
//   RunFrame();
#include <memory>
#include <string>
#include <vector>
#include "DataBuilder/Tests/SampleBankClipsForTests.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/Tests/ScriptExceptionsFatalScope.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

class ScriptBehaviour;
class TimeManager;

class CoroutineSceneTest : public EngineObjectsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the player loop; the log gets "frame <n>" first.
    void RunFrame();
    void RunFrames(int count);
    // RunFrame, after StartSounds: the largest magnitude of the frame's mix.
    float RunFrameHeard();
    // A manually mixed kit and clips of sample banks: from now on each frame also runs the audio
    // update and mixes the frame's time.
    SampleBankClipsForTests& StartSounds();
    // Frames run so far.
    int FrameCount() const { return m_Frame; }
    // A script behaviour of the class (namespace CoroutineTests) on the game object, enabled.
    ::ScriptBehaviour& AddRunner(::GameObject& gameObject, const char* className);
    // A script behaviour of any class the scripting manager's assemblies hold, enabled.
    ::ScriptBehaviour& AddScript(::GameObject& gameObject, const char* namespaze, const char* className,
                                 const char* imageName);
    static TevraEngine::ScriptBehaviour* Script(::ScriptBehaviour& behaviour);
    // Takes the log so far and empties it.
    std::vector<std::string> TakeLog();
    TimeManager& Time() { return *m_Time; }

private:
    // One frame; with peak, the frame's mix is kept and its peak stored there.
    void RunFrameMixing(float* peak);
    ScriptExceptionsFatalScope m_NotFatal{false};
    std::vector<PlayerLoopNativeFunction> m_SavedSlots;
    ::Object* m_SavedTime = nullptr;
    ::Object* m_SavedDelayed = nullptr;
    TimeManager* m_Time = nullptr;
    ::Object* m_Delayed = nullptr;
    std::vector<int32_t> m_Scripts;
    double (*m_SavedClock)() = nullptr;
    bool m_WasPlaying = false;
    int m_Frame = 0;
    std::unique_ptr<SampleBankClipsForTests> m_Sounds;
};
