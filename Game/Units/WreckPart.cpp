/*
 * Leaves a wreck behind: Activate passes the wreck set the catalogue indices of the mech's chassis
 * and weapon, the mech's position and rotation, and the weapon's own rotation.
 */
#include "Game/Units/WreckPart.h"
#include "Game/Units/GameImage.h"
#include "Game/Units/Mech.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void WreckPart::Ctor()
{
    AnimatedPart::Ctor();
}

void WreckPart::Activate()
{
    if (!te::Object::op_Implicit(wreckSet))
        return;
    // The mech is tested before its parts, which are read through it. A missing wreck set ends
    // quietly above, but an unassembled mech is logged.
    if (!te::Object::op_Implicit(mech) || !te::Object::op_Implicit(mech->chassis) ||
        !te::Object::op_Implicit(mech->weapon))
    {
        te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(this)) +
                                           ": no assembled mech to leave a wreck of"));
        return;
    }
    wreckSet->SpawnWreck(mech->chassis->catalogueIndex, mech->weapon->catalogueIndex, mech->GetPosition(),
                         mech->GetRotation(), mech->weapon->GetRotation());
}

OSK_DEFINE_CLASS(WreckPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(mech);
    OSK_FIELD(wreckSet);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
}
} // namespace Game
