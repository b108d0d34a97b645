#pragma once
// A scene for behaviour tests: the scripting manager on the test images, a time manager on a
// virtual clock that advances one fixed step per frame, the delayed-call manager, and the player
// loop's core systems (with the behaviour and delayed-call passes) installed; the world plays and
// script exceptions are logged, not fatal.
//
//   GameObject& go = MakeGameObject("A");
//   ScriptBehaviour& behaviour = AddScript(go, Script("Recorder"));   // Awake, OnEnable
//   RunFrame();                                                       // Start, FixedUpdate, ...
#include <vector>
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/Scripting/Tests/ScriptExceptionsFatalScope.h"

class GameObject;
class ScriptAsset;
class ScriptBehaviour;

class BehaviourSceneTest : public LoadedManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the player loop, the clock one fixed step later.
    void RunFrame();
    // A script asset naming BehaviourTests.<className>, awoken.
    ScriptAsset& Script(const char* className, int32_t executionOrder = 0);
    GameObject& MakeGameObject(const char* name);
    // A new script behaviour on the game object bound to the script (enabled: Awake and OnEnable
    // run when the game object is active).
    ScriptBehaviour& AddScript(GameObject& gameObject, ScriptAsset& script);
    // Takes the messages logged so far and empties the log.
    std::vector<std::string> TakeLog();

private:
    ScriptExceptionsFatalScope m_NotFatal{false};
    std::vector<PlayerLoopNativeFunction> m_SavedSlots;
    Object* m_SavedTime = nullptr;
    Object* m_SavedDelayed = nullptr;
    Object* m_Time = nullptr;
    Object* m_Delayed = nullptr;
    std::vector<int32_t> m_Objects;
    double (*m_SavedClock)() = nullptr;
    bool m_WasPlaying = false;
};
