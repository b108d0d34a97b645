/*
 * Carries the outcome of one match as a plain record: New fills it in one go, and LossesOf reads a
 * count from either side's loss table.
 */
#include "Game/Screens/Menus/MatchInfo.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"

namespace Game
{
namespace
{
osk::Class* LossTableClass()
{
    // Both loss tables map a unit kind to a count, int to int; LossesOf relies on this when it
    // casts the found value.
    return osk::GetDictionaryClass(osk::Corlib().int32, osk::Corlib().int32);
}
} // namespace

MatchInfo* MatchInfo::New(int32_t kind, bool victory, osk::DictionaryObject* playerLosses,
                          osk::DictionaryObject* enemyLosses, int32_t resourcesCollected, float duration)
{
    auto* info = static_cast<MatchInfo*>(osk::AllocateObject(GetClass()));
    info->kind = kind;
    info->victory = victory;
    // The tables are stored as passed, and null is accepted: LossesOf counts a null table as no
    // losses.
    info->playerLosses = playerLosses;
    info->enemyLosses = enemyLosses;
    info->resourcesCollected = resourcesCollected;
    info->duration = duration;
    return info;
}

int32_t MatchInfo::LossesOf(osk::DictionaryObject* losses, int32_t unitKind)
{
    // The lookup takes the key's address and gives a pointer to the value, or null when the kind
    // is not in the table. With 5 stored for kind 3, kind 3 gives 5 and kind 4 gives 0.
    void* count = losses != nullptr ? osk::DictionaryFind(losses, &unitKind) : nullptr;
    return count != nullptr ? *static_cast<int32_t*>(count) : 0;
}

OSK_DEFINE_CLASS(MatchInfo, kGameImageName, kGameNamespace)
{
    OSK_FIELD(kind);
    OSK_FIELD(victory);
    OSK_FIELD(playerLosses, osk::TypeIs(&LossTableClass));
    OSK_FIELD(enemyLosses, osk::TypeIs(&LossTableClass));
    OSK_FIELD(resourcesCollected);
    OSK_FIELD(duration);
    OSK_METHOD(LossesOf, "losses", "unitKind");
}
} // namespace Game
