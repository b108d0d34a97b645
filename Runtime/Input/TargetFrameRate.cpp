/*
 * Keeps the requested rate and one listener in file statics; the rate is stored before the
 * listener runs, so reading it back there gives the new value.
 */
#include "Runtime/Input/TargetFrameRate.h"

namespace
{
int s_TargetFrameRate = -1;
void (*s_Changed)(int) = nullptr;
} // namespace

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int framesPerSecond)
{
    s_TargetFrameRate = framesPerSecond;
    if (s_Changed != nullptr)
        s_Changed(framesPerSecond);
}

void SetTargetFrameRateChangedCallback(void (*callback)(int framesPerSecond))
{
    s_Changed = callback;
}
