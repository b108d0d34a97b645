#include "Game/Screens/PlayerResources.h"
#include <algorithm>
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void PlayerResources::Ctor()
{
    SideResources::Ctor();
    totalCollected = 0;
}

void PlayerResources::Start()
{
    Setup();
}

PlayerResources* PlayerResources::Instance()
{
    return TevraEngine::Object::FindObjectOfType<PlayerResources>();
}

int32_t PlayerResources::GetTotalCollected()
{
    return totalCollected;
}

void PlayerResources::SetTotalCollected(int32_t value)
{
    totalCollected = value;
}

void PlayerResources::Setup()
{
    // The side's strength is followed only for the HUD's supply counter: without it (and the HUD
    // is not built yet) the player's side counts, spends and adds, and nothing is subscribed.
}

void PlayerResources::OnStrengthChanged(TeamInfo*, int32_t)
{
    Changed.Raise(this);
}

void PlayerResources::Add(int32_t points)
{
    // Saturates rather than wrapping over a very long match.
    totalCollected = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(totalCollected) + points, INT32_MIN, INT32_MAX));
    SideResources::Add(points);
}

bool PlayerResources::TrySpend(int32_t cost, bool testOnly)
{
    return SideResources::TrySpend(cost, testOnly);
}

OSK_DEFINE_CLASS(PlayerResources, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Changed);
    OSK_FIELD(totalCollected, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Instance);
    OSK_METHOD(GetTotalCollected);
    OSK_METHOD(SetTotalCollected, "value");
    OSK_METHOD(Setup);
    OSK_METHOD(OnStrengthChanged, "sender", "strength");
    OSK_METHOD(Add, "points", osk::kVirtual);
    OSK_METHOD(TrySpend, "cost", "testOnly", osk::kVirtual);
}
} // namespace Game
