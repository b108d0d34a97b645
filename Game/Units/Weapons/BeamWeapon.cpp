/*
 * Fires instant hits and keeps the beams visible for a short while after each one. Fire deals the
 * damage through InstantHit, shows the segments and sets beamLeft; Tick counts that down, hides
 * the segments and stops the sound. The beam countdown and the weapon's cooldown are separate
 * clocks, both advanced by Tick.
 */
#include "Game/Units/Weapons/BeamWeapon.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Weapons/InstantHit.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace
{
osk::Class* BeamArrayClass()
{
    return osk::GetArrayClass(BeamSegment::GetClass(), 1);
}

// Calls the action for each segment that is present; a missing array or an empty slot is passed
// over.
template <class F>
void ForEachBeam(osk::Array* beams, F&& action)
{
    if (beams == nullptr)
        return;
    for (uintptr_t i = 0; i < beams->length; ++i)
        if (BeamSegment* beam = osk::ArrayElements<BeamSegment*>(beams)[i];
            TevraEngine::Object::op_Inequality(beam, nullptr))
            action(beam);
}

bool IsPlaying(TevraEngine::AudioSource* sound)
{
    return TevraEngine::Object::op_Inequality(sound, nullptr) && TevraEngine::AudioSource::get_isPlaying(sound);
}
} // namespace

void BeamWeapon::Ctor()
{
    WeaponBase::Ctor();
    beamDuration = 0.1f;
}

void BeamWeapon::OnEnable()
{
    ResetBeam();
}

void BeamWeapon::Update()
{
    Tick();
}

// Clears the countdown and the sound but leaves the segments alone, as they hide themselves in
// their own OnEnable. With beamLeft at zero, Tick doesn't hide anything until the next hit.
void BeamWeapon::ResetBeam()
{
    if (IsPlaying(sound))
        TevraEngine::AudioSource::Stop(sound);
    beamLeft = 0.0f;
}

void BeamWeapon::Fire(CombatUnit* target)
{
    auto* self = static_cast<WeaponBase*>(this);
    if (!IsArmed())
        return;
    float hitDistance = 0.0f;
    // A miss leaves before the cooldown starts, so the weapon stays armed and can try again on the
    // next call.
    if (!InstantHit(self, target, hitDistance))
        return;
    ForEachBeam(beams, [hitDistance](BeamSegment* beam) { beam->Show(hitDistance); });
    // The countdown is set afresh and not added to, so a hit while the beams still show keeps them
    // up for beamDuration from now.
    beamLeft = beamDuration;
    RaiseShot();
    osk::CallVirtual<&WeaponBase::StartCooldown>(self);
    // A sound that is still playing from the previous hit runs on instead of starting over.
    if (TevraEngine::Object::op_Inequality(sound, nullptr) && !IsPlaying(sound))
        TevraEngine::AudioSource::Play(sound);
}

void BeamWeapon::Tick()
{
    // This check makes the hiding happen once per showing. With beamDuration 0.1 and frames of
    // 0.04 s, beamLeft goes 0.06, 0.02, -0.02, and the third frame hides the beams.
    if (beamLeft > 0.0f)
    {
        beamLeft -= TevraEngine::Time::get_deltaTime();
        if (beamLeft <= 0.0f)
        {
            ForEachBeam(beams, [](BeamSegment* beam) { beam->Hide(); });
            if (IsPlaying(sound))
                TevraEngine::AudioSource::Stop(sound);
        }
    }
    WeaponBase::Tick();
}

OSK_DEFINE_CLASS(BeamWeapon, kGameImageName, kGameNamespace)
{
    OSK_FIELD(beams, osk::TypeIs(&BeamArrayClass));
    OSK_FIELD(sound);
    OSK_FIELD(beamDuration);
    OSK_FIELD(beamLeft, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_METHOD(ResetBeam);
    OSK_METHOD(Fire, "target", osk::kVirtual);
    OSK_METHOD(Tick);
}
} // namespace Game
