#pragma once
// The clock of the screens' animations that run over a duration of real time, so that they move
// while game time is stopped: a start, and a step per frame giving how far the run has come.
namespace Game
{
struct RealTimeStep
{
    bool draws; // false: the run had already ended, nothing to draw this frame
    float t;    // 1 - remaining / duration; past 1 on the last step
    bool ended; // this step took the remaining time to 0 or below
};

// remaining = duration, last = now.
void StartRealTimeRun(float& lastTime, float& remainingTime, float duration);
// Takes the real time since the last step off the remaining time (a duration of 0 or less ends
// on the first step instead of never) and moves the last time on.
RealTimeStep StepRealTimeRun(float& lastTime, float& remainingTime, float duration);
// The same step for an animation's run: while it is not playing nothing is drawn and the clock
// is left alone.
RealTimeStep StepPlayingRun(bool playing, float& lastTime, float& remainingTime, float duration);
} // namespace Game
