/*
 * Holds a task's state and announces its changes; it keeps no time itself. Queue, Start and Finish
 * all go through ChangeState.
 */
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void TimedTask::Ctor()
{
    CtorWith(0, 0.0f);
}

// Sets the state directly, so construction raises no event.
void TimedTask::CtorWith(int32_t taskPriority, float taskDuration)
{
    priority = taskPriority;
    duration = taskDuration;
    state = kIdle;
}

TimedTask* TimedTask::New(int32_t taskPriority, float taskDuration)
{
    auto* task = static_cast<TimedTask*>(osk::AllocateObject(GetClass()));
    task->CtorWith(taskPriority, taskDuration);
    return task;
}

int32_t TimedTask::GetState()
{
    return state;
}

// Changes the state silently; use ChangeState when listeners must hear of it.
void TimedTask::SetState(int32_t value)
{
    state = value;
}

void TimedTask::ChangeState(int32_t value)
{
    // Stored before the event, so a handler reads the new state and may change it again, for
    // example by queuing a finished task, without being overwritten on return.
    state = value;
    StateChanged.Raise(this, value);
}

void TimedTask::Queue()
{
    ChangeState(kQueued);
}

void TimedTask::Start()
{
    ChangeState(kRunning);
}

void TimedTask::Finish()
{
    ChangeState(kIdle);
}

OSK_DEFINE_CLASS(TimedTask, kGameImageName, kGameNamespace)
{
    OSK_FIELD(StateChanged);
    OSK_FIELD(priority);
    OSK_FIELD(duration);
    OSK_FIELD(state);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD_NAMED(".ctor", CtorWith, "priority", "duration");
    OSK_METHOD(GetState);
    OSK_METHOD(SetState, "value");
    OSK_METHOD(ChangeState, "value");
    OSK_METHOD(Queue, osk::kVirtual);
    OSK_METHOD(Start, osk::kVirtual);
    OSK_METHOD(Finish, osk::kVirtual);
}
} // namespace Game
