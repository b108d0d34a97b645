/*
 * Shows one option element and a frame from a stored index and shown flag, and passes selections
 * and flags to an optional companion. Select refreshes the parts, and the other selecting methods
 * go through it. Companion is the one place where the companion field is turned into its
 * interface, so both methods that talk to it treat a missing or unsuitable one alike.
 */
#include "Game/Interface/Widgets/UiOptionSelector.h"
#include <string>
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Widgets/IOptionCompanion.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kKind = "UiOptionSelector";
} // namespace

void UiOptionSelector::Ctor()
{
    BehaviourBase::Ctor();
    options = osk::NewArray(UiElement::GetClass(), kSelectorOptions);
}

void UiOptionSelector::Select(int32_t index)
{
    selected = index;
    ShowOnlyAt(options, index, shown);
    ShowPart(this, kKind, "frame", frame, shown);
}

void UiOptionSelector::SetShown(bool value)
{
    // Stored first because Select reads it; with the old value the parts would stay hidden.
    shown = value;
    if (value)
    {
        Select(selected);
        return;
    }
    ShowOnlyAt(options, selected, false);
    ShowPart(this, kKind, "frame", frame, false);
}

void UiOptionSelector::SelectFromFlag(bool flag)
{
    Select(flag ? 2 : 0);
}

void UiOptionSelector::SelectAndForward(int32_t index)
{
    // The companion is called before selected changes, so during its call this selector still
    // holds the previous option. A missing or disabled companion does not stop the selection
    // below.
    IOptionCompanion* follower = Companion();
    if (follower != nullptr && te::Behaviour::get_enabled(companion))
        osk::CallVirtual<&IOptionCompanion::SetOptionState>(follower, index);
    Select(index);
}

void UiOptionSelector::NotifyCompanion(bool flag)
{
    // Unlike SelectAndForward this does not look at enabled, so a disabled companion is told of
    // the flag too.
    IOptionCompanion* follower = Companion();
    if (follower == nullptr)
        return;
    if (flag)
        osk::CallVirtual<&IOptionCompanion::OnFlagSet>(follower);
    else
        osk::CallVirtual<&IOptionCompanion::OnFlagCleared>(follower);
}

IOptionCompanion* UiOptionSelector::Companion()
{
    if (!te::Object::op_Implicit(companion))
        return nullptr;
    // The field accepts any Behaviour, so its kind is checked at run time. The check runs at each
    // call, and a companion of the wrong kind is logged each time.
    auto* follower = static_cast<IOptionCompanion*>(osk::IsInstance(companion, IOptionCompanion::GetClass()));
    if (follower == nullptr)
        te::Debug::LogError(osk::NewString(std::string(kKind) + " on \"" + osk::ToUtf8(te::Object::get_name(this)) +
                                           "\" has a companion that is not an option companion; it is ignored"));
    return follower;
}

OSK_DEFINE_CLASS(UiOptionSelector, kGameImageName, kGameNamespace)
{
    OSK_FIELD(frame);
    OSK_FIELD(options, osk::TypeIs(&ElementArrayClass));
    OSK_FIELD(selected);
    OSK_FIELD(companion);
    OSK_FIELD(shown);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Select, "index");
    OSK_METHOD(SetShown, "value");
    OSK_METHOD(SelectFromFlag, "flag");
    OSK_METHOD(SelectAndForward, "index");
    OSK_METHOD(NotifyCompanion, "flag");
}
} // namespace Game
