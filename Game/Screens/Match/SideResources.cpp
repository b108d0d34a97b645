#include "Game/Screens/Match/SideResources.h"
#include <algorithm>
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
int32_t QueuedStrengthOf(MechFactory* factory)
{
    return TevraEngine::Object::op_Inequality(factory, nullptr) ? factory->GetQueuedStrength() : 0;
}

int32_t StrengthOf(TeamInfo* team)
{
    return TevraEngine::Object::op_Inequality(team, nullptr) ? team->GetStrength() : 0;
}

// Supply sums in 64 bits, brought back within the int range.
int32_t Narrow(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

void SideResources::Ctor()
{
    ResourceCounterBase::Ctor();
    cap = 300;
}

int32_t SideResources::GetAmount()
{
    return amount;
}

int32_t SideResources::GetValue()
{
    return amount;
}

void SideResources::Add(int32_t points)
{
    // In 64 bits: a large refund or charge must not wrap past the limits.
    amount = Narrow(std::clamp<int64_t>(static_cast<int64_t>(amount) + points, 0, std::max(cap, 0)));
    RaiseValueChanged(amount);
}

void SideResources::Awake()
{
    // A scene may set an amount the cap does not allow; from the start on, the amount stays
    // within 0..cap.
    amount = std::clamp(amount, 0, std::max(cap, 0));
}

bool SideResources::TrySpend(int32_t cost, bool testOnly)
{
    // A negative cost would be a gift past the cap, not a payment.
    if (spendingLocked || cost < 0)
        return false;
    if (amount < cost || testOnly)
        return amount >= cost;
    amount = Narrow(static_cast<int64_t>(amount) - cost);
    RaiseValueChanged(amount);
    return true;
}

int32_t SideResources::GetUsedSupply()
{
    return Narrow(static_cast<int64_t>(QueuedStrengthOf(factory)) + StrengthOf(team));
}

int32_t SideResources::GetFreeSupply()
{
    return Narrow(static_cast<int64_t>(supplyLimit) - QueuedStrengthOf(factory) - StrengthOf(team));
}

float SideResources::GetUsedShare()
{
    if (supplyLimit <= 0)
        return 0.0f;
    return static_cast<float>(GetUsedSupply()) / static_cast<float>(supplyLimit);
}

SideResources* SideResources::FindByTag(osk::String* tag)
{
    return static_cast<SideResources*>(FindFirstWithTag(GetClass(), tag));
}

OSK_DEFINE_CLASS(SideResources, kGameImageName, kGameNamespace)
{
    OSK_FIELD(amount);
    OSK_FIELD(supplyLimit);
    OSK_FIELD(cap);
    OSK_FIELD(team);
    OSK_FIELD(factory);
    OSK_FIELD(spendingLocked);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
    OSK_METHOD(GetAmount);
    OSK_METHOD(GetValue, osk::kVirtual);
    OSK_METHOD(Add, "points", osk::kVirtual);
    OSK_METHOD(TrySpend, "cost", "testOnly", osk::kVirtual);
    OSK_METHOD(GetUsedSupply);
    OSK_METHOD(GetFreeSupply);
    OSK_METHOD(GetUsedShare);
    OSK_METHOD(FindByTag, "tag");
}
} // namespace Game
