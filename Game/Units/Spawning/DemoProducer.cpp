/*
 * Tops up the sides of a scene with mech orders. Start looks up the sides and pairs each with the
 * factory found under its tag; Update then runs OrderRound at a fixed frame interval. A round
 * compares each side's count with maxUnits and places at most one order per side, so a side far
 * below its maximum is filled over several rounds.
 */
#include "Game/Units/Spawning/DemoProducer.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Accepts a null or destroyed object, so a message can be built for either.
std::string NameOf(te::Object* object)
{
    return te::Object::op_Implicit(object) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}

osk::Class* SideArrayClass()
{
    return osk::GetArrayClass(TeamInfo::GetClass(), 1);
}
} // namespace

osk::Class* DemoProducer::DesignArrayClass()
{
    return osk::GetArrayClass(MechDesign::GetClass(), 1);
}

osk::Class* DemoProducer::FactoryTableClass()
{
    return osk::GetDictionaryClass(TeamInfo::GetClass(), MechFactory::GetClass());
}

void DemoProducer::Ctor()
{
    BehaviourBase::Ctor();
    maxUnits = 3;
    factories = osk::NewDictionary(FactoryTableClass());
}

void DemoProducer::Start()
{
    // The list is taken once, so a side that appears later gets no orders.
    sides = TeamInfo::FindAll();
    for (uint64_t i = 0; sides != nullptr && i < sides->length; ++i)
    {
        TeamInfo* side = osk::ArrayElements<TeamInfo*>(sides.Get())[i];
        // The answer is stored unchecked; OrderRound tests the factory each time before using it.
        MechFactory* factory = MechFactory::FindByTag(te::Component::get_tag(side));
        osk::DictionarySet(factories, &side, &factory, false);
    }
}

void DemoProducer::Update()
{
    if (TickEvery(kOrderEvery))
        OrderRound();
}

int32_t DemoProducer::CountFielded(TeamInfo* side, MechFactory* factory)
{
    // A side without a unit list counts as having none in play.
    const int32_t inPlay = side->units != nullptr ? side->units->size : 0;
    // With 2 units in play and 1 on order the result is 3, which at the default maximum of 3 stops
    // further orders.
    return inPlay + (te::Object::op_Implicit(factory) ? factory->GetOrderCount() : 0);
}

void DemoProducer::OrderRound()
{
    for (uint64_t i = 0; sides != nullptr && i < sides->length; ++i)
    {
        TeamInfo* side = osk::ArrayElements<TeamInfo*>(sides.Get())[i];
        // A side may have been destroyed since Start filled the array.
        if (!te::Object::op_Implicit(side))
            continue;
        auto** found = static_cast<MechFactory**>(osk::DictionaryFind(factories, &side));
        MechFactory* factory = found != nullptr ? *found : nullptr;
        // Orders still waiting count too: a side whose mechs are slow to arrive is not sent more.
        if (CountFielded(side, factory) >= maxUnits)
            continue;
        // Tested after the count, so a side that is already full causes no warning.
        if (!te::Object::op_Implicit(factory) || designs == nullptr || designs->length == 0)
        {
            // One flag serves all sides: only the first shortage is logged, and later ones, even
            // of another side, are skipped silently.
            if (!missingReported)
                te::Debug::LogWarning(osk::NewString("DemoProducer: " + NameOf(side) +
                                                     (te::Object::op_Implicit(factory) ? " has no designs to order"
                                                                                       : " has no mech factory")));
            missingReported = true;
            continue;
        }
        // The draw must stay below the length, since pick indexes the array directly.
        const int32_t pick = te::Random::RangeInt(0, static_cast<int32_t>(designs->length));
        MechDesign* design = osk::ArrayElements<MechDesign*>(designs.Get())[pick];
        // An empty entry costs the side its order for this round; the next round draws again.
        if (design != nullptr)
            factory->Order(design->partA, design->partB, true);
    }
}

OSK_DEFINE_CLASS(DemoProducer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(maxUnits);
    OSK_FIELD(designs, osk::TypeIs(&DemoProducer::DesignArrayClass));
    OSK_FIELD(sides, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&SideArrayClass));
    OSK_FIELD(factories, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&DemoProducer::FactoryTableClass));
    OSK_FIELD(missingReported, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_METHOD(OrderRound);
    OSK_METHOD(CountFielded, "side", "factory");
}
} // namespace Game
