/*
 * Drifts a label at a fixed velocity for its lifetime and then returns it to the pool. Enabling
 * restarts the timer, so a reused copy begins afresh, and each Update passes the frame time to
 * Tick, which either moves the text or despawns it.
 */
#include "Game/Screens/Match/FloatingText.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Common/SceneLookups.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void FloatingText::Ctor()
{
    BehaviourBase::Ctor();
    lifetime = 1.0f;
}

FloatingText* FloatingText::Spawn(FloatingText* prefab, te::Vector3 position)
{
    // This is the identity rotation, which the text keeps unless faceCamera is set.
    return SpawnPooled<FloatingText>(prefab, position, te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
}

void FloatingText::SetText(osk::String* text)
{
    if (te::Object::op_Implicit(label.Get()))
        label->SetText(text);
}

void FloatingText::SetLayer(int32_t layer)
{
    if (te::Object::op_Implicit(label.Get()))
        te::GameObject::set_layer(te::Component::get_gameObject(label), layer);
}

void FloatingText::OnEnable()
{
    Restart();
}

void FloatingText::Restart()
{
    timer = lifetime;
    if (!faceCamera)
        return;
    // Turned once per restart, to the camera's own forward direction; later camera turns are not
    // followed.
    if (te::Camera* camera = te::Camera::get_main(); te::Object::op_Implicit(camera))
        SetForward(te::Transform::get_forward(te::Component::get_transform(camera)));
}

void FloatingText::Update()
{
    Tick(te::Time::get_deltaTime());
}

void FloatingText::Tick(float deltaTime)
{
    // With a lifetime of 1 second and steps of 0.25, four ticks move the text and bring the timer
    // to 0; the fifth despawns it.
    if (timer > 0.0f)
    {
        timer -= deltaTime;
        SetPosition(te::Vector3::op_Addition(GetPosition(), te::Vector3::op_Multiply(velocity, deltaTime)));
        return;
    }
    Despawn();
}

void FloatingText::Despawn()
{
    DespawnInactive(this);
}

OSK_DEFINE_CLASS(FloatingText, kGameImageName, kGameNamespace)
{
    OSK_FIELD(label);
    OSK_FIELD(lifetime);
    OSK_FIELD(velocity);
    OSK_FIELD(faceCamera);
    OSK_FIELD(timer, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Spawn, "prefab", "position");
    OSK_METHOD(SetText, "text");
    OSK_METHOD(SetLayer, "layer");
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(Restart);
    OSK_MESSAGE(Update);
    OSK_METHOD(Tick, "deltaTime");
    OSK_METHOD(Despawn);
}
} // namespace Game
