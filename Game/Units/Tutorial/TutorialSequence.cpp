/*
 * Drives the steps by a countdown in Update and by the steps' Completed event. StartNext makes the
 * head of the list current, subscribes and calls Begin; OnStepCompleted undoes this, removes the
 * step and sets the timer to its delayAfter. While current is set, Update returns before it
 * touches the timer.
 */
#include "Game/Units/Tutorial/TutorialSequence.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* StepListClass()
{
    return osk::GetListClass(TutorialStep::GetClass());
}
} // namespace

void TutorialSequence::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    startDelay = 2.0f;
}

void TutorialSequence::Awake()
{
    if (te::Object::op_Implicit(panel))
        osk::CallVirtual<&UiElement::SetVisible>(panel.Get(), false);
}

void TutorialSequence::Start()
{
    timer = startDelay;
}

void TutorialSequence::Update()
{
    if (current != nullptr || steps == nullptr || steps->size == 0)
        return;
    // A delay of 0 (or less) begins the next step on this frame instead of never.
    timer -= te::Time::get_deltaTime();
    // With startDelay 2 and frames of 0.5 seconds the timer goes 1.5, 1, 0.5, 0, and the first
    // step begins on the fourth Update.
    if (timer <= 0.0f)
        StartNext();
}

void TutorialSequence::StartNext()
{
    if (current != nullptr || steps == nullptr)
        return;
    // Missing entries of the scene's list are dropped rather than begun.
    while (steps->size > 0)
    {
        auto* step = *static_cast<TutorialStep**>(osk::ListElementAddress(steps, 0));
        if (te::Object::op_Implicit(step))
        {
            // A step may call End from within its Begin. Both current and the subscription must
            // therefore be in place first; otherwise that completion would be missed and the
            // sequence would stay on the step.
            current = step;
            step->Completed.Subscribe<&TutorialSequence::OnStepCompleted>(this);
            osk::CallVirtual<&TutorialStep::Begin>(step);
            return;
        }
        osk::ListRemoveAt(steps, 0);
    }
}

void TutorialSequence::OnStepCompleted(TutorialStep* step)
{
    step->Completed.Unsubscribe<&TutorialSequence::OnStepCompleted>(this);
    // The step is searched for rather than taken from the front, and only its first entry goes: a
    // step listed twice runs a second time.
    for (int32_t i = 0; steps != nullptr && i < steps->size; ++i)
    {
        if (*static_cast<TutorialStep**>(osk::ListElementAddress(steps, i)) == step)
        {
            osk::ListRemoveAt(steps, i);
            break;
        }
    }
    if (current == step)
        current = nullptr;
    timer = step->delayAfter;
}

void TutorialSequence::SetTimer(float seconds)
{
    timer = seconds;
}

OSK_DEFINE_CLASS(TutorialSequence, kGameImageName, kGameNamespace)
{
    OSK_FIELD(startDelay);
    OSK_FIELD(steps, osk::TypeIs(&StepListClass));
    OSK_FIELD(panel);
    OSK_FIELD(timer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(current, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StartNext);
    OSK_METHOD(OnStepCompleted, "step");
    OSK_METHOD(SetTimer, "seconds");
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
