/*
 * Looks the time manager up afresh on each call, caching nothing.
 */
#include "Modules/ParticleSystem/ParticleClock.h"
#include "Runtime/Input/TimeManager.h"

double ParticleClockNow()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
