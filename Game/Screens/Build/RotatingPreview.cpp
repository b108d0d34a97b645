/*
 * Turns a preview object on its turntable and lets callers place it, hide it or switch it to an
 * alternate look. Update does the turning each frame, independently of which look is set.
 */
#include "Game/Screens/Build/RotatingPreview.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void RotatingPreview::Ctor()
{
    BehaviourBase::Ctor();
}

// The alternate look swaps the main renderer's material and hides the second renderer; passing
// false restores both. Either renderer may be missing.
void RotatingPreview::SetAlternate(bool on)
{
    if (te::Object::op_Implicit(secondRenderer.Get()))
        te::Renderer::set_enabled(secondRenderer, !on);
    if (te::Object::op_Implicit(mainRenderer.Get()))
        te::Renderer::set_material(mainRenderer, on ? alternateMaterial.Get() : normalMaterial.Get());
}

void RotatingPreview::SetShown(bool shown)
{
    te::GameObject::SetActive(te::Component::get_gameObject(this), shown);
}

// This preview is the source handed to SpawnPooled, so callers should work with the returned one.
RotatingPreview* RotatingPreview::Spawn(te::Vector3 position, te::Quaternion rotation)
{
    return SpawnPooled<RotatingPreview>(this, position, rotation);
}

void RotatingPreview::Place(te::Vector3 position, te::Quaternion rotation)
{
    SetPosition(position);
    SetRotation(rotation);
}

void RotatingPreview::Update()
{
    // The step follows the frame time: 60 degrees per second over 0.05 seconds gives 3 degrees.
    if (te::Object::op_Implicit(turntable.Get()))
        te::Transform::Rotate(turntable, te::Vector3::op_Multiply(rotationSpeed, te::Time::get_deltaTime()), 1);
}

OSK_DEFINE_CLASS(RotatingPreview, kGameImageName, kGameNamespace)
{
    OSK_FIELD(turntable);
    OSK_FIELD(mainRenderer);
    OSK_FIELD(secondRenderer);
    OSK_FIELD(rotationSpeed);
    OSK_FIELD(normalMaterial);
    OSK_FIELD(alternateMaterial);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetAlternate, "on");
    OSK_METHOD(SetShown, "shown");
    OSK_METHOD(Spawn, "position", "rotation");
    OSK_METHOD(Place, "position", "rotation");
    OSK_MESSAGE(Update);
}
} // namespace Game
