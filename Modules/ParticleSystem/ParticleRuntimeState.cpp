/*
 * Steps a system's cycle time and spends its start delay, carrying over whatever part of a step
 * passes the boundary.
 */
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include <algorithm>
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"

ParticleRuntimeState::ParticleRuntimeState(MemLabelId label) : emissionQueue(label), raycastBatch(label)
{
}

void ParticleRuntimeState::AdvanceTime(const ParticleSystemReadOnlyState& settings, float seconds)
{
    time += seconds;
    if (settings.looping)
    {
        // A cycle of length 0 would never leave the loop; its time stays at 0.
        if (!(settings.lengthInSec > 0.0f))
        {
            time = 0.0f;
            return;
        }
        // A step may span several cycles: with length 2, time 1.5 plus 5 seconds is 6.5, which
        // becomes 0.5 with three loops counted.
        while (time >= settings.lengthInSec)
        {
            time -= settings.lengthInSec;
            ++loopCount;
        }
    }
    else
    {
        time = std::min(time, settings.lengthInSec);
    }
}

void ConsumeStartDelay(float& delay, float& t)
{
    if (!(delay > 0.0f))
        return;
    delay -= t;
    // Reads the overshoot before the delay is clamped: delay 0.25 and t 0.75 give -0.5, so t
    // becomes 0.5 and delay 0.
    t = delay > 0.0f ? 0.0f : -delay;
    delay = std::max(delay, 0.0f);
}
