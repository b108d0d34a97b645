#pragma once
// Game.IDamageable: what projectiles damage when they touch it, with the serial of the unit that
// fired and the point of the hit.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct IDamageable : osk::Object
{
    OSK_CLASS(osk::Object);

    void TakeDamage(int32_t sourceSerial, float amount, TevraEngine::Vector3 point);
};
} // namespace Game
