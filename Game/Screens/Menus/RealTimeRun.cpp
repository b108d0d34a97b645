/*
 * Measures an animation's progress on the real-time clock. The caller owns the state and has to
 * call StartRealTimeRun before the first step.
 */
#include "Game/Screens/Menus/RealTimeRun.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
void StartRealTimeRun(float& lastTime, float& remainingTime, float duration)
{
    remainingTime = duration;
    lastTime = TevraEngine::Time::get_realtimeSinceStartup();
}

RealTimeStep StepRealTimeRun(float& lastTime, float& remainingTime, float duration)
{
    const float now = TevraEngine::Time::get_realtimeSinceStartup();
    RealTimeStep step{false, 0.0f, false};
    // With a duration of 2 and 0.5 left, a step 0.6 later leaves -0.1, so t is 1.05 and ended is
    // set; the next step draws nothing.
    if (remainingTime > 0.0f || duration <= 0.0f)
    {
        remainingTime -= now - lastTime;
        step.draws = true;
        step.t = duration > 0.0f ? 1.0f - remainingTime / duration : 1.0f;
        step.ended = remainingTime <= 0.0f;
    }
    lastTime = now;
    return step;
}

RealTimeStep StepPlayingRun(bool playing, float& lastTime, float& remainingTime, float duration)
{
    if (!playing)
        return RealTimeStep{false, 0.0f, false};
    return StepRealTimeRun(lastTime, remainingTime, duration);
}
} // namespace Game
