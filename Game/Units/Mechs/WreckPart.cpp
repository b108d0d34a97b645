#include "Game/Units/Mechs/WreckPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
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
    // The part sits on the mech it leaves the wreck of; when the reference did not come with the
    // prefab (a behaviour loaded from the resources reads a reference to a behaviour of its prefab
    // loaded after it as null), the mech beside it is the one.
    if (!te::Object::op_Implicit(mech))
        mech = te::GameObject::GetComponent<Mech>(te::Component::get_gameObject(this));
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
