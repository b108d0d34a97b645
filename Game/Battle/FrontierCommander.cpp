/*
 * Gives a commander its starting state: default tuning values, a group size range and empty
 * working collections. The registration below separates the settings and the area list, which can
 * be stored, from the working state, which is marked as not serialized.
 */
#include "Game/Battle/FrontierCommander.h"
#include "Game/Screens/SideResources.h"
#include "Game/Units/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace Game
{
namespace
{
osk::Class* AreaListClass()
{
    return osk::GetListClass(ControlArea::GetClass());
}

osk::Class* GroupListClass()
{
    return osk::GetListClass(BattleGroup::GetClass());
}

// The dictionary maps an area to a boolean, and only the visited field uses this type.
osk::Class* AreaSetClass()
{
    return osk::GetDictionaryClass(ControlArea::GetClass(), osk::Corlib().boolean);
}
} // namespace

void FrontierCommander::Ctor()
{
    // The base is constructed first, before this class sets its own fields.
    BotController::Ctor();
    groupNearRadius = 12.0f;
    groupSearchRadius = 30.0f;
    defenceRadius = 40.0f;
    // The two limits lie apart, leaving a band from 0.3 to 0.8 between them.
    cautiousBelow = 0.3f;
    attackAbove = 0.8f;
    ratingRatio = 3.0f;
    groupSizeRange = FloatRange::New(2.0f, 4.0f);
    cautious = false;
    // The collections are made here, so they exist, though empty, as soon as construction ends.
    // The side, economy, ranker, comparers and spawner are not assigned here.
    areas = osk::NewList(AreaListClass());
    groups = osk::NewList(GroupListClass());
    freeGroups = osk::NewList(GroupListClass());
    frontier = osk::NewList(AreaListClass());
    searchQueue = osk::NewList(AreaListClass());
    visited = osk::NewDictionary(AreaSetClass());
}

OSK_DEFINE_CLASS(FrontierCommander, kGameImageName, kGameNamespace)
{
    OSK_FIELD(groupNearRadius);
    OSK_FIELD(groupSearchRadius);
    OSK_FIELD(defenceRadius);
    OSK_FIELD(cautiousBelow);
    OSK_FIELD(attackAbove);
    OSK_FIELD(ratingRatio);
    OSK_FIELD(groupSizeRange);
    OSK_FIELD(cautious);
    // The only collection here that is not excluded from serialization.
    OSK_FIELD(areas, osk::TypeIs(&AreaListClass));
    OSK_FIELD(side, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ranker, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(distanceComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(sizeComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(groups, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&GroupListClass));
    OSK_FIELD(spawner, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(freeGroups, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&GroupListClass));
    OSK_FIELD(frontier, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AreaListClass));
    OSK_FIELD(searchQueue, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AreaListClass));
    OSK_FIELD(visited, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AreaSetClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
}
} // namespace Game
