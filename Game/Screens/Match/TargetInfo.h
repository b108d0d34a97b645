#pragma once
// Game.TargetInfo: a number set in the scene on an object, read together with the object's layer,
// tag and transform.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct TargetInfo : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    int32_t value;

    void Ctor();
    int32_t GetLayer();
    osk::String* GetTag();
    int32_t GetValue();
};
} // namespace Game
