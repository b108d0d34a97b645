/*
 * Gives weapons their muzzles by a running index that may grow past the list, and treats a null or
 * empty list alike.
 */
#include "Game/Units/Weapons/MuzzleList.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace Game
{
int32_t MuzzleCount(osk::Array* muzzles)
{
    return muzzles != nullptr ? static_cast<int32_t>(muzzles->length) : 0;
}

TevraEngine::Transform* MuzzleAt(osk::Array* muzzles, int32_t index)
{
    const int32_t count = MuzzleCount(muzzles);
    if (count == 0)
        return nullptr;
    // C++ keeps the sign of the dividend: with 4 muzzles, -1 % 4 is -1, and adding 4 gives slot 3.
    int32_t slot = index % count;
    if (slot < 0)
        slot += count;
    return osk::ArrayElements<TevraEngine::Transform*>(muzzles)[slot];
}

osk::Class* MuzzleArrayClass()
{
    return osk::GetArrayClass(TevraEngine::Transform::GetClass(), 1);
}
} // namespace Game
