/*
 * Extends a side's resources with the player's running total and keeps the HUD counters in step.
 * Setup finds the displays, fills them and follows the team's strength; after that, Add and
 * TrySpend let the base class do the accounting and then update the amount display. The displays
 * are optional, and the accounting does not depend on them.
 */
#include "Game/Screens/Match/PlayerResources.h"
#include <algorithm>
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void PlayerResources::Ctor()
{
    SideResources::Ctor();
    // Kept apart from the amount in hand: Add raises both, while spending does not touch this
    // total.
    totalCollected = 0;
}

void PlayerResources::Start()
{
    Setup();
}

PlayerResources* PlayerResources::Instance()
{
    // Searches the scene on every call and remembers nothing, so callers that need it often should
    // keep the result.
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
    amountDisplay = AnimatedCounter::Find();
    if (IsPresent(amountDisplay))
        amountDisplay->SetValue(amount, false);
    // The side's strength is followed only for the HUD's supply counter: without it the player's
    // side counts, spends and adds, and nothing is subscribed.
    supplyDisplay = SupplyScreen::Find();
    if (!IsPresent(supplyDisplay))
        return;
    supplyDisplay->SetMaximum(supplyLimit);
    // Shows the current strength at once, since the event reports only later changes; without a
    // team the counter shows 0.
    supplyDisplay->SetValue(IsPresent(team) ? team->GetStrength() : 0);
    if (IsPresent(team))
        team->StrengthChanged.Subscribe<&PlayerResources::OnStrengthChanged>(this);
}

void PlayerResources::OnStrengthChanged(TeamInfo*, int32_t strength)
{
    // Tested again because the display may have been destroyed since the subscription; Changed is
    // raised either way.
    if (IsPresent(supplyDisplay))
        supplyDisplay->SetValue(strength);
    Changed.Raise(this);
}

// The sum is made in 64 bits because a 32-bit one could overflow before the clamp saw it. With a
// total of 2147483600, adding 100 gives 2147483700, which is stored as 2147483647.
void PlayerResources::Add(int32_t points)
{
    // Saturates rather than wrapping over a very long match.
    totalCollected = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(totalCollected) + points, INT32_MIN, INT32_MAX));
    // The base call comes first because the display below is given the amount as it stands
    // afterwards.
    SideResources::Add(points);
    if (IsPresent(amountDisplay))
        amountDisplay->SetValue(amount, true);
}

bool PlayerResources::TrySpend(int32_t cost, bool testOnly)
{
    // The base class decides whether the cost can be met. With testOnly the answer is returned and
    // the display stays as it is; a real spend of 50 that succeeds also takes 50 off the display,
    // and a refused one changes nothing there.
    const bool spent = SideResources::TrySpend(cost, testOnly);
    if (spent && !testOnly && IsPresent(amountDisplay))
        amountDisplay->Subtract(cost, true);
    return spent;
}

OSK_DEFINE_CLASS(PlayerResources, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Changed);
    OSK_FIELD(amountDisplay, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(supplyDisplay, osk::kPrivate, osk::kNotSerialized);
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
