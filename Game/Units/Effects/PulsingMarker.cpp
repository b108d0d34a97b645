/*
 * Pulses an object's scale and can turn it towards the main camera. Update never ends the effect,
 * so whoever spawned it must despawn it; SetShown only switches the renderer, and the pulse goes
 * on while hidden.
 */
#include "Game/Units/Effects/PulsingMarker.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void PulsingMarker::Ctor()
{
    PooledEffect::Ctor();
    pulseLength = 0.5f;
    pulseSpeed = 5.0f;
    faceCamera = false;
    phase = 0.0f;
}

void PulsingMarker::Start()
{
    // The camera is looked up once, so a later change of main camera is not followed.
    te::Camera* camera = te::Camera::get_main();
    if (te::Object::op_Inequality(camera, nullptr))
        cameraTransform = te::Component::get_transform(camera);
}

void PulsingMarker::Update()
{
    phase += te::Time::get_deltaTime() * pulseSpeed;
    // The scale swings between 1 and 1 - pulseLength. With the defaults, phase reaches 0.5 after
    // 0.1 s for a scale of 0.5, and 1.0 after 0.2 s, back at full size.
    const float scale = 1.0f - te::Mathf::PingPong(phase, pulseLength);
    SetLocalScale(te::Vector3{scale, scale, scale});
    if (faceCamera && te::Object::op_Inequality(cameraTransform, nullptr))
        LookAt(te::Transform::get_position(cameraTransform));
}

bool PulsingMarker::IsShown()
{
    // Without a renderer the marker counts as hidden.
    return te::Object::op_Inequality(markerRenderer, nullptr) && te::Renderer::get_enabled(markerRenderer);
}

void PulsingMarker::SetShown(bool value)
{
    if (te::Object::op_Inequality(markerRenderer, nullptr))
        te::Renderer::set_enabled(markerRenderer, value);
}

OSK_DEFINE_CLASS(PulsingMarker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(markerRenderer);
    OSK_FIELD(pulseLength);
    OSK_FIELD(pulseSpeed);
    OSK_FIELD(faceCamera);
    OSK_FIELD(cameraTransform);
    OSK_FIELD(phase);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(IsShown);
    OSK_METHOD(SetShown, "value");
}
} // namespace Game
