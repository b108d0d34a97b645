/*
 * Gives camera tests a screen of fixed size and lets them act on script messages. SetUp swaps in
 * that screen and installs a hook; the hook joins the object's name and the message with a dot,
 * looks the key up in one static table and runs the action it finds. OnMessage fills that table,
 * so it must be called after SetUp, which empties it. TearDown undoes the steps before the base
 * fixture tears the scene down.
 */
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include <map>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
std::map<std::string, std::function<void()>>& CameraFixtureActions()
{
    static std::map<std::string, std::function<void()>> actions;
    return actions;
}
} // namespace

void CameraSceneTest::SetUp()
{
    BehaviourSceneTest::SetUp();
    m_SavedScreen = GetScreenManagerPtr();
    SetScreenManager(&m_Screen);
    CameraFixtureActions().clear();
    behaviourtests::SetMessageHook(
        [](ScriptBehaviour& behaviour, const std::string& message)
        {
            auto found = CameraFixtureActions().find(std::string(behaviour.GetGameObject().GetName()) + "." + message);
            if (found != CameraFixtureActions().end())
            {
                // The action is copied before it runs, because it may call OnMessage for its own
                // key and so replace the function being executed.
                std::function<void()> action = found->second;
                action();
            }
        });
}

void CameraSceneTest::TearDown()
{
    behaviourtests::SetMessageHook(nullptr);
    CameraFixtureActions().clear();
    SetScreenManager(m_SavedScreen);
    BehaviourSceneTest::TearDown();
}

Camera& CameraSceneTest::MakeCamera(const char* name, float depth, bool listen)
{
    GameObject& gameObject = MakeGameObject(name);
    Camera* camera = static_cast<Camera*>(AddComponent(gameObject, TypeOf<Camera>(), nullptr, nullptr));
    EXPECT_NE(nullptr, camera);
    camera->SetDepth(depth);
    if (listen)
        AddScript(gameObject, Script("Listener"));
    TakeLog();
    return *camera;
}

void CameraSceneTest::OnMessage(const std::string& objectName, const std::string& message, std::function<void()> action)
{
    CameraFixtureActions()[objectName + "." + message] = std::move(action);
}

std::vector<std::string> CameraSceneTest::TakeMessages(const std::string& message)
{
    std::vector<std::string> matching;
    // The size test keeps the subtraction from wrapping and asks for a prefix: for "A.OnPreCull"
    // (11 characters) and "OnPreCull" (9) the comparison starts at 2.
    for (const std::string& entry : TakeLog())
        if (entry.size() > message.size() && entry.compare(entry.size() - message.size(), message.size(), message) == 0)
            matching.push_back(entry);
    return matching;
}
