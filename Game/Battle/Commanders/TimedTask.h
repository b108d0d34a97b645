#pragma once
// Game.TimedTask: a piece of bot work that runs for a duration of task time once the side's
// task manager starts it: idle (0), queued (1), running (2). Its owner queues it and acts when
// StateChanged reports it idle again.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct TimedTask : osk::Object
{
    OSK_CLASS(osk::Object);

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kQueued = 1;
    static constexpr int32_t kRunning = 2;

    osk::Event<TimedTask*, int32_t> StateChanged; // (task, new state)
    int32_t priority;
    float duration;
    int32_t state;

    void Ctor();
    void CtorWith(int32_t priority, float duration);
    // A new idle task.
    static TimedTask* New(int32_t priority, float duration);

    int32_t GetState();
    void SetState(int32_t value);
    void ChangeState(int32_t value);
    // Virtual: ChangeState with 1, 2 and 0.
    void Queue();
    void Start();
    void Finish();
};
} // namespace Game
