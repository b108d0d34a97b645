#include "Runtime/Export/Application/TimeBindings.h"
#include "Runtime/Input/TimeManager.h"

float Time_get_time()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

float Time_get_deltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

void Time_set_timeScale(float scale)
{
    // The manager refuses, with the error logged, a negative scale and one that is not a finite
    // number (an infinite or NaN scale would poison every later game time).
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
        time->SetTimeScale(scale);
}

float Time_get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}
