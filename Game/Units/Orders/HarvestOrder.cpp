/*
 * Runs a harvester's round as a state machine that Update advances by at most one state per frame.
 * Each step gives the unit its move order once, on leaving the state before, and the driving
 * states then only test the distance to a stored point. Reset puts the round back to its start
 * whenever the component is enabled. A sub-order that handles the frame suspends the round, with
 * state and elapsed kept as they are.
 */
#include "Game/Units/Orders/HarvestOrder.h"
#include <limits>
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Structures/CollectorStructure.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Component.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void HarvestOrder::Ctor()
{
    UnitOrder::Ctor();
}

void HarvestOrder::OnEnable()
{
    Reset();
}

void HarvestOrder::ShowCargo(bool shown)
{
    if (te::Object::op_Implicit(cargoDisplay))
        te::GameObject::SetActive(cargoDisplay, shown);
}

// Clears the round only: depot and the fetched list of deposits stay as they were.
void HarvestOrder::Reset()
{
    state = kChoose;
    elapsed = 0.0f;
    ShowCargo(false);
    if (te::Object::op_Implicit(drillEffect))
        te::ParticleSystem::Stop(drillEffect);
    source = nullptr;
}

bool HarvestOrder::Update(float dt)
{
    // While the base reports the frame as handled, no work time is added: a harvester interrupted
    // after 2 of 5 seconds still has 3 to go.
    if (UnitOrder::Update(dt))
        return true;
    if (!HasUnit())
        return false;
    switch (state)
    {
        case kChoose:
            // A deposit that still holds something is kept for the next round, so the path search
            // runs only when it is gone or empty.
            if (!te::Object::op_Implicit(source) || source->GetRemaining() <= 0)
                source = FindNearestSource();
            // The state stays kChoose, so the search is repeated on the next frame.
            if (source == nullptr)
                return true;
            // Stored so that the arrival test in kDriveThere does not need the deposit, which may
            // be destroyed during the drive.
            sourcePoint = source->GetPosition();
            unit->MoveTo(sourcePoint);
            state = kDriveThere;
            return true;
        case kDriveThere:
            if (NavUtility::IsWithinDistance(unit->GetPosition(), sourcePoint, kSourceReach))
            {
                unit->Stop();
                state = kWork;
                if (te::Object::op_Implicit(drillEffect))
                    te::ParticleSystem::Play(drillEffect);
                if (te::Object::op_Implicit(workSound))
                    te::AudioSource::Play(workSound);
            }
            return true;
        case kWork:
            // elapsed is zero on entry, as Reset and both ways out of this state clear it. With a
            // harvestTime of 3 and steps of 0.5, the sixth frame reaches 3.0 and ends the work.
            elapsed += dt;
            if (elapsed < harvestTime)
                return true;
            // The deposit may have gone while it was being worked, so it is tested again before
            // the load is taken.
            if (te::Object::op_Implicit(source))
                source->Mine(loadSize);
            if (!te::Object::op_Implicit(depot))
            {
                // Without a collector there is nowhere to bring the load: the harvester starts over.
                te::Debug::LogError(osk::NewString("HarvestOrder on " + osk::ToUtf8(te::Object::get_name(this)) +
                                                   " has no collector to deliver to"));
                elapsed = 0.0f;
                state = kChoose;
                return true;
            }
            // Picked from where the unit stands now and stored, so that the drive and the arrival
            // test use the same point.
            dropPoint = depot->PointToward(unit->GetPosition());
            unit->MoveTo(dropPoint);
            state = kDriveBack;
            elapsed = 0.0f;
            if (te::Object::op_Implicit(drillEffect))
                te::ParticleSystem::Stop(drillEffect);
            ShowCargo(true);
            if (te::Object::op_Implicit(workSound))
                te::AudioSource::Stop(workSound);
            return true;
        case kDriveBack:
            if (NavUtility::IsWithinDistance(unit->GetPosition(), dropPoint, kArrivalRadius))
            {
                // Raised once per round, since the state leaves kDriveBack in this same frame.
                // Listeners run before that and still see kDriveBack and the cargo shown.
                Delivered.Raise(this);
                unit->Stop();
                state = kChoose;
                ShowCargo(false);
            }
            return true;
        default: return true;
    }
}

ResourceDeposit* HarvestOrder::FindNearestSource()
{
    // The list is fetched on first use and then kept, so deposits destroyed since remain as
    // entries and are filtered out in the loop. A null result is asked for again on the next call.
    if (sources == nullptr)
        sources = ResourceDeposit::FindAll();
    if (sources == nullptr || !HasUnit())
        return nullptr;
    const te::Vector3 from = unit->GetPosition();
    ResourceDeposit* best = nullptr;
    float bestLength = std::numeric_limits<float>::infinity();
    for (uint64_t i = 0; i < sources->length; ++i)
    {
        auto* deposit = static_cast<ResourceDeposit*>(osk::ArrayElements<osk::Object*>(sources)[i]);
        if (!te::Object::op_Implicit(deposit) || deposit->GetRemaining() < 1)
            continue;
        const float length = NavUtility::PathLength(from, deposit->GetPosition(), NavUtility::kPathAreaMask);
        // A length of zero is not accepted, and the strict comparison lets the first of equals
        // win: of 0, 12, 9 and 9, the first 9 is chosen. An infinite length never beats the
        // starting value.
        if (length < bestLength && length > 0.0f)
        {
            best = deposit;
            bestLength = length;
        }
    }
    return best;
}

HarvestOrder* HarvestOrder::FindOn(te::Component* unit)
{
    if (!te::Object::op_Implicit(unit))
        return nullptr;
    return static_cast<HarvestOrder*>(
        te::Component::GetComponentInChildren(unit, te::TypeObjectFromHandle(GetClass()), true));
}

OSK_DEFINE_CLASS(HarvestOrder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Delivered);
    OSK_FIELD(cargoDisplay);
    OSK_FIELD(drillEffect);
    OSK_FIELD(workSound);
    OSK_FIELD(state, osk::kNotSerialized);
    OSK_FIELD(harvestTime);
    OSK_FIELD(loadSize);
    OSK_FIELD(depot, osk::kNotSerialized);
    OSK_FIELD(elapsed, osk::kNotSerialized);
    OSK_FIELD(sources, osk::kNotSerialized, osk::TypeIs(&ResourceDeposit::ArrayClass));
    OSK_FIELD(source, osk::kNotSerialized);
    OSK_FIELD(dropPoint, osk::kNotSerialized);
    OSK_FIELD(sourcePoint, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(Reset);
    // Registered as a virtual UpdateOrder and not as an engine message: an order advances only
    // when its holder calls it with a time step.
    OSK_METHOD_NAMED("UpdateOrder", Update, "dt", osk::kVirtual);
    OSK_METHOD(FindNearestSource);
    OSK_METHOD(FindOn, "unit");
}
} // namespace Game
