/*
 * Registers an abstract base whose five operations have no body here, so a concrete service has to
 * supply them and callers reach them by virtual call.
 */
#include "Game/Screens/Services/SocialService.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void SocialService::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

OSK_DEFINE_CLASS(SocialService, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_ABSTRACT(Authenticate);
    OSK_ABSTRACT(ShowInterface);
    OSK_ABSTRACT(ReportScore, "setting");
    OSK_ABSTRACT(ReportProgress, "setting");
    OSK_ABSTRACT(ResetAchievements);
}
} // namespace Game
