/*
 * Gives animated parts their common base: empty Activate and Deactivate hooks, a Finish that
 * raises the event, and an area check. The base does not apply that check itself; an Activate
 * override has to call CanActivate before it starts, as DropPart does.
 */
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void AnimatedPart::Ctor()
{
    BehaviourBase::Ctor();
}

void AnimatedPart::Activate() {}

void AnimatedPart::Deactivate() {}

void AnimatedPart::Finish()
{
    Finished.Raise(this);
}

AreaSet* AnimatedPart::GetAreaSet()
{
    // Searches again while the cached reference is empty, so a set that appears later is still
    // found.
    if (!TevraEngine::Object::op_Implicit(areaSet))
        areaSet = AreaSet::Find();
    return areaSet;
}

bool AnimatedPart::CanActivate()
{
    if (!needsArea)
        return true;
    AreaSet* set = GetAreaSet();
    if (set == nullptr)
    {
        if (!missingAreaSetLogged)
        {
            // The flag belongs to this part and is not cleared here, so each part without a set
            // logs its own single error.
            missingAreaSetLogged = true;
            TevraEngine::Debug::LogError(osk::NewString(
                "AnimatedPart " + osk::ToUtf8(TevraEngine::Object::get_name(this)) +
                " needs an area but the scene has no area set; it does not play"));
        }
        return false;
    }
    // Tests the position at the moment of the call; a part that leaves the area afterwards is not
    // stopped by this.
    return set->IsInsideAny(GetPosition());
}

bool AnimatedPart::GetActiveFlag()
{
    return active;
}

void AnimatedPart::SetActiveFlag(bool value)
{
    // Changes the flag only; neither Activate nor Deactivate runs.
    active = value;
}

OSK_DEFINE_CLASS(AnimatedPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Finished);
    OSK_FIELD(needsArea);
    OSK_FIELD(areaSet, osk::kNotSerialized);
    OSK_FIELD(active, osk::kNotSerialized);
    OSK_FIELD(missingAreaSetLogged, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(Deactivate, osk::kVirtual);
    OSK_METHOD(Finish, osk::kVirtual);
    OSK_METHOD(GetAreaSet);
    OSK_METHOD(CanActivate);
    OSK_METHOD(GetActiveFlag);
    OSK_METHOD(SetActiveFlag, "value");
}
} // namespace Game
