/*
 * Registers a behaviour whose Start and Update are empty, so it changes nothing while it runs;
 * SceneTextHolder derives from it and chains to its constructor.
 */
#include "Game/Battle/Setup/PlaceholderBehaviour.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void PlaceholderBehaviour::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void PlaceholderBehaviour::Start() {}

void PlaceholderBehaviour::Update() {}

OSK_DEFINE_CLASS(PlaceholderBehaviour, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
