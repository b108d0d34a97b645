/*
 * Glides a camera rig after a changing target. Update runs the timer and picks the target through
 * PickFrontUnit, and LateUpdate moves the rig, so a unit chosen in a frame is followed in that
 * same frame. The velocity field carries the glide's state from one Follow to the next, also
 * across a change of target, so the rig turns to the new unit without a jump.
 */
#include "Game/Units/Battlefield/FollowCamera.h"
#include <limits>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
osk::Class* SideArrayClass()
{
    return osk::GetArrayClass(TeamInfo::GetClass(), 1);
}

CombatUnit* UnitAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<CombatUnit**>(osk::ListElementAddress(list, index));
}
} // namespace

void FollowCamera::Ctor()
{
    BehaviourBase::Ctor();
    followSpeed = 1.0f;
    switchInterval = 6.0f;
}

void FollowCamera::Start()
{
    sides = TeamInfo::FindAll();
}

void FollowCamera::Update()
{
    Tick(te::Time::get_deltaTime());
}

void FollowCamera::LateUpdate()
{
    Follow(te::Time::get_deltaTime());
}

void FollowCamera::Follow(float deltaTime)
{
    // Without a target the rig stays where it is; this holds until the first pick, and again
    // whenever a pick finds no unit.
    if (!te::Object::op_Implicit(target.Get()))
        return;
    const Vector3 at = target->GetPosition();
    const Vector3 ahead = target->GetForward();
    const Vector3 goal{at.x + ahead.x, at.y + ahead.y, at.z + ahead.z};
    // The smooth time is the frame time times followSpeed, so a larger followSpeed means a slower
    // glide: at 3 it is three frames long.
    SetPosition(Vector3::SmoothDamp(GetPosition(), goal, velocity, deltaTime * followSpeed,
                                    std::numeric_limits<float>::infinity(), deltaTime));
}

void FollowCamera::Tick(float deltaTime)
{
    switchTimer += deltaTime;
    if (switchTimer >= switchInterval)
    {
        switchTimer = 0.0f;
        target = PickFrontUnit();
    }
}

// Adds up the vectors from a unit to the enemies. That sum is the enemy count times the vector to
// the enemies' centre, and as the count is the same for each unit, the shortest sum marks the
// nearest unit. With enemies at 10 and 20 on one axis, a unit at 0 gets 30 and a unit at 5 gets
// 20, so the second wins.
CombatUnit* FollowCamera::PickFrontUnit()
{
    if (sides == nullptr || sides->length == 0)
        return nullptr;
    TeamInfo* side = osk::ArrayElements<TeamInfo*>(sides.Get())[te::Random::RangeInt(0, static_cast<int32_t>(sides->length))];
    if (!te::Object::op_Implicit(side) || side->units == nullptr || side->units->size == 0)
        return nullptr;
    osk::ListObject* own = side->units;
    osk::ListObject* enemies = side->GetOpponentUnits();
    CombatUnit* best = nullptr;
    float bestLength = 0.0f;
    for (int32_t i = 0; i < own->size; ++i)
    {
        CombatUnit* unit = UnitAt(own, i);
        if (!te::Object::op_Implicit(unit))
            continue;
        const Vector3 from = unit->GetPosition();
        Vector3 sum{0.0f, 0.0f, 0.0f};
        // With no enemies the sum stays 0 for each unit, and the first one present is picked.
        for (int32_t j = 0; enemies != nullptr && j < enemies->size; ++j)
        {
            CombatUnit* enemy = UnitAt(enemies, j);
            if (!te::Object::op_Implicit(enemy))
                continue;
            const Vector3 to = enemy->GetPosition();
            sum = Vector3{sum.x + to.x - from.x, sum.y + to.y - from.y, sum.z + to.z - from.z};
        }
        const float length = sum.get_magnitude();
        if (best == nullptr || length < bestLength)
        {
            best = unit;
            bestLength = length;
        }
    }
    return best;
}

OSK_DEFINE_CLASS(FollowCamera, kGameImageName, kGameNamespace)
{
    OSK_FIELD(followSpeed);
    OSK_FIELD(switchInterval);
    OSK_FIELD(velocity, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(sides, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&SideArrayClass));
    OSK_FIELD(target, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(switchTimer, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(LateUpdate);
    OSK_METHOD(Follow, "deltaTime");
    OSK_METHOD(Tick, "deltaTime");
    OSK_METHOD(PickFrontUnit);
}
} // namespace Game
