/*
 * Supplies what the concrete steps share: lookups of the panel and of the side's objects, panel
 * calls that tolerate a missing panel, marker handling and error reports. A concrete step
 * overrides Begin, and its End calls RaiseCompleted last, when its own state is already cleared.
 * The lookups keep their results in the step's fields, and the side is reached through the
 * resources.
 */
#include "Game/Units/Tutorial/TutorialStep.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void TutorialStep::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    delayAfter = 5.0f;
}

// A step that leaves this as it is raises no completion here, and a sequence that begins it would
// stay on it.
void TutorialStep::Begin() {}

void TutorialStep::RaiseCompleted()
{
    Completed.Raise(this);
}

TutorialPanel* TutorialStep::GetPanel()
{
    // The kept panel is used while it passes the object test; otherwise the scene is searched
    // again. While none is found, every call repeats the search.
    if (!te::Object::op_Implicit(tutorialPanel))
    {
        tutorialPanel = te::Object::FindObjectOfType<TutorialPanel>();
        if (tutorialPanel == nullptr)
            ReportMissing("a tutorial panel in the scene");
    }
    return tutorialPanel;
}

UnitComponentRegistry* TutorialStep::GetRegistry()
{
    // The step's own tag selects the side, and the field passed in holds the result between calls.
    // GetEconomy works the same way.
    return FindByTagCached(registry, TagOrNull(this));
}

SideResources* TutorialStep::GetEconomy()
{
    return FindByTagCached(economy, TagOrNull(this));
}

TeamInfo* TutorialStep::GetSide()
{
    SideResources* resources = GetEconomy();
    // The team is read anew on each call and is not kept by the step.
    if (resources == nullptr || !te::Object::op_Implicit(resources->team))
        return nullptr;
    return resources->team;
}

void TutorialStep::ShowPage(int32_t index)
{
    if (TutorialPanel* panel = GetPanel())
        panel->ShowPage(index);
}

void TutorialStep::SetMessage(osk::String* text)
{
    if (TutorialPanel* panel = GetPanel())
        panel->SetMessage(text);
}

// The prefab may be missing, but at must not be null: it is used without a test, and callers check
// their area first.
MechPart* TutorialStep::SpawnMarker(MechPart* prefab, BehaviourBase* at)
{
    if (!te::Object::op_Implicit(prefab))
    {
        ReportMissing("marker prefab");
        return nullptr;
    }
    te::GameObject* copy = prefab->SpawnCopy(at->GetPosition(), at->GetRotation());
    return copy != nullptr ? te::GameObject::GetComponent<MechPart>(copy) : nullptr;
}

// Takes the field by reference so that it can clear it; a second call then finds nothing to
// release.
void TutorialStep::ReleaseMarker(osk::Ref<MechPart>& instance)
{
    if (te::Object::op_Implicit(instance))
        osk::CallVirtual<&MechPart::Release>(instance.Get());
    instance = nullptr;
}

void TutorialStep::ShowMarker(BehaviourBase* marker, bool shown)
{
    if (te::Object::op_Implicit(marker))
        osk::CallVirtual<&BehaviourBase::SetActive>(marker, shown);
}

// Only logs; the caller decides whether to go on or to end. The words in what complete the
// sentence: "marker prefab" on a step named Dock gives: The tutorial step "Dock" has no marker
// prefab.
void TutorialStep::ReportMissing(const char* what)
{
    te::Debug::LogError(
        osk::NewString("The tutorial step \"" + osk::ToUtf8(te::Object::get_name(this)) + "\" has no " + what));
}

OSK_DEFINE_CLASS(TutorialStep, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_FIELD(Completed);
    OSK_FIELD(delayAfter);
    OSK_FIELD(tutorialPanel, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(RaiseCompleted);
    OSK_METHOD(GetPanel);
    OSK_METHOD(GetRegistry);
    OSK_METHOD(GetEconomy);
    OSK_METHOD(GetSide);
    OSK_METHOD(ShowPage, "index");
    OSK_METHOD(SetMessage, "text");
    OSK_METHOD(SpawnMarker, "prefab", "at");
}
} // namespace Game
