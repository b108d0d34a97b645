/*
 * Shows a touch offset as a knob that eases inside a ring. SetOffset, SetBase and Release store a
 * goal or move the ring, and Update alone moves the knob, a little every frame. Start has to
 * record the ring's home position before the first gesture, because Release puts the ring back
 * there. Either element may be missing, and its steps are then skipped.
 */
#include "Game/Interface/Touch/VirtualStick.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// The element when it is there, else null: a stick missing a part skips it.
UiElement* Present(UiElement* element)
{
    return te::Object::op_Implicit(element) ? element : nullptr;
}

void Show(UiElement* element, bool shown)
{
    if (UiElement* present = Present(element))
        osk::CallVirtual<&UiElement::SetVisible>(present, shown);
}
} // namespace

void VirtualStick::Ctor()
{
    BehaviourBase::Ctor();
    maxRadius = 50.0f;
    speed = 10.0f;
}

void VirtualStick::Start()
{
    // Home is taken from the layout before SetBase can move the ring.
    if (UiElement* ring = Present(baseElement))
        home = ring->GetLocalPosition();
    if (hideWhenIdle)
        Show(baseElement, false);
}

void VirtualStick::Update()
{
    UiElement* thumb = Present(knob);
    if (thumb == nullptr)
        return;
    const te::Vector3 flat{offset.x, offset.y, 0.0f};
    const float flatLength = flat.get_magnitude();
    // The test avoids a division by zero: with no offset the direction, and so the target, is the
    // centre.
    const te::Vector3 direction =
        flatLength > 0.0f ? te::Vector3{flat.x / flatLength, flat.y / flatLength, 0.0f} : te::Vector3{0.0f, 0.0f, 0.0f};
    const float radius = te::Mathf::ClampFloat(offset.get_magnitude(), 0.0f, maxRadius);
    // With maxRadius 50, an offset of (60,80) has length 100 and direction (0.6,0.8), which gives
    // the target (30,40).
    const te::Vector3 target{direction.x * radius, direction.y * radius, direction.z * radius};
    // At speed 10 a frame of 0.02 s covers 0.2 of the way, so from the centre to (30,40) the knob
    // moves to (6,8). The clamp makes a very long frame land on the target instead of passing it.
    const float t = te::Mathf::Clamp01(te::Time::get_deltaTime() * speed);
    const te::Vector3 current = thumb->GetLocalPosition();
    thumb->SetLocalPosition(te::Vector3{current.x + (target.x - current.x) * t, current.y + (target.y - current.y) * t,
                                        current.z + (target.z - current.z) * t});
}

// Stores the raw value; the limit to maxRadius is applied in Update.
void VirtualStick::SetOffset(te::Vector3 value)
{
    offset = value;
    if (hideWhenIdle)
        Show(baseElement, true);
}

void VirtualStick::SetBase(te::Vector3 centre)
{
    if (UiElement* ring = Present(baseElement))
        ring->SetLocalPosition(centre);
}

void VirtualStick::Release()
{
    // Only the goal is reset here. The ring jumps home, while the knob follows over the next
    // frames.
    offset = te::Vector3{0.0f, 0.0f, 0.0f};
    if (UiElement* ring = Present(baseElement))
        ring->SetLocalPosition(home);
    if (hideWhenIdle)
        Show(baseElement, false);
}

void VirtualStick::SetShown(bool shown)
{
    Show(knob, shown);
    if (shown)
    {
        if (hideWhenIdle)
            Show(baseElement, false);
        // Written directly, because SetOffset would show the ring that was just hidden.
        offset = te::Vector3{0.0f, 0.0f, 0.0f};
        return;
    }
    // SetOffset may show the ring when hideWhenIdle is set, so the ring is hidden after this call
    // and not before.
    osk::CallVirtual<&StickBase::SetOffset>(static_cast<StickBase*>(this), te::Vector3{0.0f, 0.0f, 0.0f});
    Show(baseElement, false);
}

OSK_DEFINE_CLASS(VirtualStick, kGameImageName, kGameNamespace)
{
    OSK_FIELD(maxRadius);
    OSK_FIELD(speed);
    OSK_FIELD(baseElement);
    OSK_FIELD(knob);
    OSK_FIELD(hideWhenIdle);
    OSK_FIELD(offset, osk::kNotSerialized);
    OSK_FIELD(home, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetOffset, "value", osk::kVirtual);
    OSK_METHOD(SetBase, "centre", osk::kVirtual);
    OSK_METHOD(Release, osk::kVirtual);
    OSK_METHOD(SetShown, "shown", osk::kVirtual);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
