/*
 * Sorts by live Count() calls, so group sizes must not change during a sort; 5 members against 3
 * gives -1.
 */
#include "Game/Battle/Commanders/GroupSizeComparer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
int32_t GroupSizeComparer::Compare(BattleGroup* a, BattleGroup* b)
{
    const int32_t na = a->Count();
    const int32_t nb = b->Count();
    if (na < nb)
        return 1;
    return na > nb ? -1 : 0;
}

OSK_DEFINE_CLASS(GroupSizeComparer, kGameImageName, kGameNamespace)
{
    OSK_METHOD(Compare, "a", "b");
}
} // namespace Game
