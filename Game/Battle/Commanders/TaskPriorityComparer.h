#pragma once
// Game.TaskPriorityComparer: orders timed tasks by priority, the highest first.
#include <cstdint>
#include "Game/Battle/Commanders/TimedTask.h"

namespace Game
{
struct TaskPriorityComparer : osk::Object
{
    OSK_CLASS(osk::Object);

    // -1 when a's priority is greater, 0 when equal, 1 otherwise.
    int32_t Compare(TimedTask* a, TimedTask* b);
};
} // namespace Game
