/*
 * Animates a ring toward the newest capture progress. SetProgress stores the target and the
 * colour, and empties the ring when the value falls; Update then raises shownValue toward the
 * target each frame through Fill. Two separate switches decide whether the ring is seen:
 * SetVisible, driven by ControlArea, turns the renderer on or off, and SetInsideArea moves the
 * object between layers.
 */
#include "Game/Units/Battlefield/CaptureDisplay.h"
#include <algorithm>
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/MechPart.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace
{
void ShowOnRing(ProgressRing* ring, float fraction)
{
    if (TevraEngine::Object::op_Implicit(ring))
        osk::CallVirtual<&ProgressMesh::SetProgress>(ring, fraction);
}
} // namespace

void CaptureDisplay::Ctor()
{
    BehaviourBase::Ctor();
    fillSpeed = 1.0f;
    targetValue = 0.0f;
    shownValue = 0.0f;
    // Starting true lets the first SetVisible(false), sent when the area starts, reach the
    // renderer instead of being dropped as no change.
    visible = true;
}

void CaptureDisplay::SetProgress(float value, TevraEngine::Color colour)
{
    targetValue = value;
    const bool haveRing = TevraEngine::Object::op_Implicit(ring);
    if (value < shownValue)
    {
        shownValue = 0.0f;
        // While the ring is set to 0 both of its colours are the empty one; the capturer's colour
        // is assigned only after that.
        if (haveRing)
            ring->fullColour = ring->emptyColour;
        ShowOnRing(ring, 0.0f);
    }
    if (haveRing)
        ring->fullColour = colour;
}

void CaptureDisplay::SetVisible(bool v)
{
    if (v == visible)
        return;
    if (TevraEngine::Object::op_Implicit(ringRenderer))
        TevraEngine::Renderer::set_enabled(ringRenderer, v);
    visible = v;
}

void CaptureDisplay::SetInsideArea(bool inside)
{
    TevraEngine::GameObject::set_layer(TevraEngine::Component::get_gameObject(this),
                                       inside ? kShownLayer : kHiddenLayer);
}

void CaptureDisplay::Fill(float deltaTime)
{
    // Past this test the target is above shownValue, so the clamp's upper limit is above 0. With
    // 0.2 shown, a target of 0.3 and a step of 0.25, the ring stops at 0.3.
    if (targetValue <= shownValue)
        return;
    shownValue = std::clamp(shownValue + deltaTime * fillSpeed, 0.0f, targetValue);
    ShowOnRing(ring, shownValue);
}

void CaptureDisplay::Start()
{
    areaSet = AreaSet::Find();
    // Without an area set the ring counts as inside, and Update then leaves that layer alone.
    SetInsideArea(areaSet != nullptr ? areaSet->IsInsideAny(GetPosition()) : true);
    SetRotation(TevraEngine::Quaternion::get_identity());
}

void CaptureDisplay::Update()
{
    if (TevraEngine::Object::op_Implicit(areaSet) && TickEvery(kInsideCheckInterval))
        SetInsideArea(areaSet->IsInsideAny(GetPosition()));
    Fill(TevraEngine::Time::get_deltaTime());
}

OSK_DEFINE_CLASS(CaptureDisplay, kGameImageName, kGameNamespace)
{
    OSK_FIELD(ring);
    OSK_FIELD(ringRenderer);
    OSK_FIELD(fillSpeed);
    OSK_FIELD(targetValue, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shownValue, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(visible, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areaSet, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetProgress, "value", "colour");
    OSK_METHOD(SetVisible, "v");
    OSK_METHOD(SetInsideArea, "inside");
    OSK_METHOD(Fill, "deltaTime");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
