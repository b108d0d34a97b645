/*
 * Compares the priorities directly instead of subtracting them, so values far apart cannot
 * overflow and reverse the order.
 */
#include "Game/Battle/Commanders/TaskPriorityComparer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
int32_t TaskPriorityComparer::Compare(TimedTask* a, TimedTask* b)
{
    if (a->priority == b->priority)
        return 0;
    return a->priority > b->priority ? -1 : 1;
}

OSK_DEFINE_CLASS(TaskPriorityComparer, kGameImageName, kGameNamespace)
{
    OSK_METHOD(Compare, "a", "b");
}
} // namespace Game
