/*
 * Compares two maps by rates read afresh from the preferences, so rates must not change during a
 * sort; neither entry may be null.
 */
#include "Game/Screens/Menus/MapRateComparer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
int32_t MapRateComparer::Compare(MapEntry* a, MapEntry* b)
{
    const float first = a->GetRate();
    const float second = b->GetRate();
    return first < second ? -1 : (first > second ? 1 : 0);
}

OSK_DEFINE_CLASS(MapRateComparer, kGameImageName, kGameNamespace)
{
    OSK_METHOD(Compare, "a", "b");
}
} // namespace Game
