/*
 * Rotates each listed transform by the rate at the same index, in frames where visibilityRenderer
 * exists and is visible. The two arrays are paired purely by position, so reordering one without
 * the other swaps rates between parts. Time spent off screen is not made up later.
 */
#include "Game/Units/Effects/VisibleSpinner.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// The fields are declared as plain osk::Array, so the element type has to reach the class
// registration through this function.
osk::Class* TransformArrayClass()
{
    return osk::GetArrayClass(te::Transform::GetClass(), 1);
}

osk::Class* Vector3ArrayClass()
{
    return osk::GetArrayClass(te::Vector3::GetClass(), 1);
}
} // namespace

void VisibleSpinner::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void VisibleSpinner::Tick()
{
    // A missing renderer counts as not visible, so nothing spins without one.
    if (!te::Object::op_Implicit(visibilityRenderer.Get()) || !te::Renderer::get_isVisible(visibilityRenderer))
        return;
    if (spinParts == nullptr || spinSpeeds == nullptr)
        return;
    const float dt = te::Time::get_deltaTime();
    // A part without a rate of its own (a shorter rate array) is left alone rather than read past.
    const uint64_t count = spinParts->length < spinSpeeds->length ? spinParts->length : spinSpeeds->length;
    // With three parts and two rates, parts 0 and 1 turn and part 2 keeps its pose.
    for (uint64_t i = 0; i < count; ++i)
    {
        te::Transform* part = osk::ArrayElements<te::Transform*>(spinParts)[i];
        // A missing part is skipped while the index moves on, so the parts after it keep their own
        // rates.
        if (te::Object::op_Implicit(part))
            te::Transform::Rotate(part, te::Vector3::op_Multiply(osk::ArrayElements<te::Vector3>(spinSpeeds)[i], dt), 1);
    }
}

void VisibleSpinner::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(VisibleSpinner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(spinParts, osk::TypeIs(&TransformArrayClass));
    OSK_FIELD(spinSpeeds, osk::TypeIs(&Vector3ArrayClass));
    OSK_FIELD(visibilityRenderer);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Update);
}
} // namespace Game
