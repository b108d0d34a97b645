/*
 * Rotates by spinSpeed times the game's delta time each Update, so it stands still while the time
 * scale is 0. Start can first clear the local rotation; it runs only once, so enabling the object
 * again carries on from the pose it had reached.
 */
#include "Game/Units/Effects/Spinner.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void Spinner::Ctor()
{
    BehaviourBase::Ctor();
    resetOnStart = true;
}

void Spinner::ResetRotation()
{
    if (resetOnStart)
        SetLocalRotation(te::Quaternion::get_identity());
}

void Spinner::Tick()
{
    Rotate(te::Vector3::op_Multiply(spinSpeed, te::Time::get_deltaTime()), 1);
}

void Spinner::Start()
{
    ResetRotation();
}

void Spinner::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(Spinner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(spinSpeed);
    OSK_FIELD(resetOnStart);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(ResetRotation);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
