/*
 * Draws or hides one straight strand along the local forward axis. BeamWeapon calls Show with the
 * hit distance and later Hide; the segment keeps no timer, so a shown strand stays until someone
 * hides it. The line and the end effect are each optional.
 */
#include "Game/Units/Weapons/BeamSegment.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
using TevraEngine::Vector3;

void BeamSegment::Ctor()
{
    ProjectileBase::Ctor();
}

// A segment that was switched off while shown would otherwise come back with its old beam still
// visible.
void BeamSegment::OnEnable()
{
    Reset();
}

void BeamSegment::Show(float length)
{
    if (TevraEngine::Object::op_Inequality(endEffect, nullptr))
    {
        osk::CallVirtual<&BehaviourBase::SetActive>(endEffect.Get(), true);
        endEffect->SetLocalPosition(Vector3{0.0f, 0.0f, length});
    }
    if (TevraEngine::Object::op_Inequality(line, nullptr))
    {
        TevraEngine::Renderer::set_enabled(line, true);
        // The line needs two points: point 0 stays at the origin and point 1 moves out, to (0, 0,
        // 12) for a length of 12.
        TevraEngine::LineRenderer::SetPosition(line, 0, Vector3{0.0f, 0.0f, 0.0f});
        TevraEngine::LineRenderer::SetPosition(line, 1, Vector3{0.0f, 0.0f, length});
    }
}

void BeamSegment::Hide()
{
    if (TevraEngine::Object::op_Inequality(line, nullptr))
        TevraEngine::Renderer::set_enabled(line, false);
    if (TevraEngine::Object::op_Inequality(endEffect, nullptr))
        osk::CallVirtual<&BehaviourBase::SetActive>(endEffect.Get(), false);
}

void BeamSegment::Reset()
{
    Hide();
}

OSK_DEFINE_CLASS(BeamSegment, kGameImageName, kGameNamespace)
{
    OSK_FIELD(line);
    OSK_FIELD(endEffect);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(Show, "length");
    OSK_METHOD(Hide);
    OSK_METHOD(Reset);
}
} // namespace Game
