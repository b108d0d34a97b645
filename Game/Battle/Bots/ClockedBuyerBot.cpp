/*
 * Wires a buyer to the resources and factory found by its own tag, then checks its task every 20
 * ticks. Start creates the task, so no tick passes IsReady before Start has run. The factory order
 * is sent from the task's state callback rather than from OnTick, while Update separately sums
 * frame times until ResetClock.
 */
#include "Game/Battle/Bots/ClockedBuyerBot.h"
#include "Game/Battle/Bots/StructurePurchase.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void ClockedBuyerBot::Ctor()
{
    BotController::Ctor();
    taskPriority = 3;
    taskDuration = 1.0f;
    clock = 0.0f;
}

void ClockedBuyerBot::Start()
{
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    factory = MechFactory::FindByTag(tag);
    task = TimedTask::New(taskPriority, taskDuration);
    task->StateChanged.Subscribe<&ClockedBuyerBot::OnTaskStateChanged>(this);
    chosenA = 0;
    chosenB = 0;
}

void ClockedBuyerBot::Update()
{
    // Frame times add up to the seconds since the last reset: four frames of 0.25 leave 1.0.
    clock += te::Time::get_deltaTime();
}

void ClockedBuyerBot::ResetClock()
{
    clock = 0.0f;
}

bool ClockedBuyerBot::IsReady()
{
    // OnTick calls this before it reads task->state, so the null test on the task protects that
    // read.
    return te::Object::op_Implicit(economy.Get()) && te::Object::op_Implicit(factory.Get()) && task != nullptr;
}

void ClockedBuyerBot::OnTick(int32_t tick, TaskManager*)
{
    // It reads its task as the other buyers do; with no design to choose, nothing follows.
    if (!IsReady() || !IsDecisionTick(tick, 0, kBuyEvery) || task->state != TimedTask::kIdle)
        return;
    ChooseDesign();
}

void ClockedBuyerBot::OnTaskStateChanged(TimedTask*, int32_t state)
{
    // The factory is tested again because this runs from the task's callback, outside OnTick's
    // readiness check.
    if (state == TimedTask::kIdle && te::Object::op_Implicit(factory.Get()))
        factory->Order(chosenA, chosenB, true);
}

MechDesign* ClockedBuyerBot::ChooseDesign()
{
    return nullptr;
}

OSK_DEFINE_CLASS(ClockedBuyerBot, kGameImageName, kGameNamespace)
{
    OSK_FIELD(taskPriority);
    OSK_FIELD(taskDuration);
    OSK_FIELD(settingA);
    OSK_FIELD(settingB);
    OSK_FIELD(settingC);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenA, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenB, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(task, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(clock, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(ResetClock);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(OnTaskStateChanged, "task", "state");
    OSK_METHOD(ChooseDesign);
}
} // namespace Game
