/*
 * Spaces the shots of a volley over several frames. BeginVolley sets the shot count and the start
 * muzzle; then a subclass calls DueShot each frame, launches from the muzzle it returns and calls
 * CountShot. Without CountShot the volley would neither move to the next muzzle nor run down.
 */
#include "Game/Units/Weapons/VolleyLauncher.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Weapons/MuzzleList.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
void VolleyLauncher::Ctor()
{
    WeaponBase::Ctor();
    shotInterval = 0.1f;
}

void VolleyLauncher::OnEnable()
{
    ResetVolley();
}

TevraEngine::Transform* VolleyLauncher::GetMuzzle()
{
    return MuzzleAt(muzzles, shotIndex);
}

void VolleyLauncher::ResetVolley()
{
    volleyLeft = 0;
    osk::CallVirtual<&WeaponBase::StartCooldown>(static_cast<WeaponBase*>(this));
}

bool VolleyLauncher::BeginVolley()
{
    const int32_t count = MuzzleCount(muzzles);
    if (count == 0)
    {
        TevraEngine::Debug::LogError(osk::NewString("Weapon " + osk::ToUtf8(TevraEngine::Object::get_name(this)) +
                                                    ": no muzzles to launch from; it does not fire"));
        return false;
    }
    volleyLeft = count;
    // shotIndex may run past the list, since GetMuzzle wraps it: with 4 muzzles and a start at 2
    // it goes 2, 3, 4, 5 and the shots leave from 2, 3, 0, 1.
    shotIndex = TevraEngine::Random::RangeInt(0, count);
    osk::CallVirtual<&WeaponBase::StartCooldown>(static_cast<WeaponBase*>(this));
    return true;
}

TevraEngine::Transform* VolleyLauncher::DueShot()
{
    if (volleyLeft <= 0)
        return nullptr;
    shotTimer -= TevraEngine::Time::get_deltaTime();
    if (shotTimer > 0.0f)
        return nullptr;
    // A full interval is set whatever the overshoot, so a 0.25 s frame with a 0.1 s interval still
    // gives one shot, not two.
    shotTimer = shotInterval;
    TevraEngine::Transform* muzzle = GetMuzzle();
    if (!TevraEngine::Object::op_Inequality(muzzle, nullptr))
    {
        volleyLeft = 0;
        return nullptr;
    }
    return muzzle;
}

void VolleyLauncher::CountShot()
{
    // Raised before the index moves, so a listener that asks GetMuzzle gets the muzzle this shot
    // left from.
    RaiseShot();
    ++shotIndex;
    --volleyLeft;
}

OSK_DEFINE_CLASS(VolleyLauncher, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_FIELD(muzzles, osk::TypeIs(&MuzzleArrayClass));
    OSK_FIELD(shotInterval);
    OSK_FIELD(shotIndex, osk::kNotSerialized);
    OSK_FIELD(volleyLeft, osk::kNotSerialized);
    OSK_FIELD(shotTimer, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(GetMuzzle);
    OSK_METHOD(ResetVolley);
    OSK_METHOD(BeginVolley);
    OSK_METHOD(DueShot);
    OSK_METHOD(CountShot);
}
} // namespace Game
