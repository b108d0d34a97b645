/*
 * Accepts an id only when it lies within the command range and outside the gaps; 10143, for
 * example, is rejected.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandIds.h"

bool IsKnownGfxCommand(uint32_t id)
{
    if (id < kGfxCmdFirst || id > kGfxCmdLast)
        return false;
    if (id == 10050 || id == 10130 || id == 10191)
        return false;
    if (id == 10138 || (id >= 10142 && id <= 10144))
        return false;
    if (id >= 10152 && id <= 10159)
        return false;
    return true;
}
