/*
 * Holds four strings for the coming match on a behaviour in the scene: a caller gets the instance
 * through Find and hands the strings over with Store, which replaces all four at once.
 */
#include "Game/Screens/BriefingScreen.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void BriefingScreen::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

BriefingScreen* BriefingScreen::Find()
{
    return TevraEngine::Object::FindObjectOfType<BriefingScreen>();
}

void BriefingScreen::Store(osk::String* map, osk::String* captionText, osk::String* opponent, osk::String* picture)
{
    // The references are taken as passed, null included, so a reader has to allow for a null
    // string.
    mapName = map;
    caption = captionText;
    opponentName = opponent;
    picturePath = picture;
}

OSK_DEFINE_CLASS(BriefingScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(mapName, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(caption, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(opponentName, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(picturePath, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_METHOD(Store, "map", "captionText", "opponent", "picture");
}
} // namespace Game
