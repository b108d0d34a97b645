/*
 * Places a single mech order from the first Update, using the tag of its own object to find the
 * factory.
 */
#include "Game/Battle/Setup/StartingMech.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void StartingMech::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void StartingMech::Update()
{
    // Switched off before ordering, so the order is tried once only, even when no factory or
    // design is found.
    te::Behaviour::set_enabled(this, false);
    OrderMech();
}

void StartingMech::OrderMech()
{
    MechFactory* factory = MechFactory::FindByTag(te::Component::get_tag(this));
    // The design is checked too, because ToPair is called on it.
    if (te::Object::op_Implicit(factory) && design != nullptr)
        factory->OrderDesign(design->ToPair(), true);
}

OSK_DEFINE_CLASS(StartingMech, kGameImageName, kGameNamespace)
{
    OSK_FIELD(design);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_METHOD(OrderMech);
}
} // namespace Game
