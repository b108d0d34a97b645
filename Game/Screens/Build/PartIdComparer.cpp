/*
 * Orders two non-null mech parts by catalogueIndex, comparing rather than subtracting so that
 * extreme values cannot overflow the result.
 */
#include "Game/Screens/Build/PartIdComparer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
int32_t PartIdComparer::Compare(MechPart* a, MechPart* b)
{
    if (a->catalogueIndex == b->catalogueIndex)
        return 0;
    return a->catalogueIndex < b->catalogueIndex ? -1 : 1;
}

OSK_DEFINE_CLASS(PartIdComparer, kGameImageName, kGameNamespace)
{
    OSK_METHOD(Compare, "a", "b");
}
} // namespace Game
