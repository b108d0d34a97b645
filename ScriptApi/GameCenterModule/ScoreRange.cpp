/*
 * Fills and registers the value type for a span of leaderboard places: from 11 and count 10 mean
 * places 11 to 20. Neither number is checked here.
 */
#include "ScriptApi/GameCenterModule/ScoreRange.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"

namespace TevraEngine::SocialPlatforms
{
void ScoreRange::Ctor(int32_t fromValue, int32_t valueCount)
{
    from = fromValue;
    count = valueCount;
}

OSK_DEFINE_CLASS(ScoreRange, kGameCenterModuleImageName, kSocialPlatformsNamespace)
{
    d.Sealed();
    OSK_FIELD(from);
    OSK_FIELD(count);
    OSK_METHOD_NAMED(".ctor", Ctor, "fromValue", "valueCount");
}
} // namespace TevraEngine::SocialPlatforms
