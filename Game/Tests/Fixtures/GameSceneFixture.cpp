/*
 * Empties the shared log once the base scene is up, dropping lines written during set-up, and tags
 * objects by name.
 */
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"

void GameSceneTest::SetUp()
{
    CoroutineSceneTest::SetUp();
    gametests::Log().clear();
}

void GameSceneTest::SetTag(::GameObject& gameObject, const char* tag)
{
    gameObject.SetTag(static_cast<uint32_t>(GetTagManager()->TagNameToNumber(tag)));
}
