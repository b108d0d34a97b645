/*
 * Gives its text a default when constructed and forwards actions to SceneLoader's static helper,
 * which does the null check.
 */
#include "Game/Battle/Setup/SceneTextHolder.h"
#include "Game/Battle/Setup/SceneLoader.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace Game
{
void SceneTextHolder::Ctor()
{
    PlaceholderBehaviour::Ctor();
    // Set after the base constructor has run, so a new holder starts with a text rather than null.
    text = osk::NewString(kDefaultText);
}

void SceneTextHolder::InvokeAction(osk::Delegate* action)
{
    SceneLoader::InvokeAction(action);
}

OSK_DEFINE_CLASS(SceneTextHolder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(text);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(InvokeAction, "action");
}
} // namespace Game
