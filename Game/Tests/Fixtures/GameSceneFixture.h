#pragma once
// A playing scene for the game's behaviours: the script classes' scene fixture with the game's
// image ("Game.dll") and the game test scripts' image loaded. Behaviours are added by class:
//
//   auto* side = AddGame<Game::TeamInfo>(*MakeGameObject("Blue"), "TeamInfo");
//   auto* unit = AddTestScript<gametests::Unit>(*MakeGameObject("Mech"), "Unit");
#include <string>
#include <vector>
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"

class GameSceneTest : public CoroutineSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName};
    }
    // The scene, with the test scripts' log emptied.
    void SetUp() override;

    template <class T>
    T* AddGame(::GameObject& gameObject, const char* className)
    {
        return static_cast<T*>(Script(AddScript(gameObject, Game::kGameNamespace, className, Game::kGameImageName)));
    }
    template <class T>
    T* AddTestScript(::GameObject& gameObject, const char* className)
    {
        return static_cast<T*>(
            Script(AddScript(gameObject, gametests::kNamespace, className, gametests::kImageName)));
    }
    // Sets the engine game object's tag by name ("Player", "Respawn", ...).
    static void SetTag(::GameObject& gameObject, const char* tag);
};
