/*
 * Passes a number and a texture on to a label and an image, each checked on its own, so a badge
 * with one of them missing still updates the other.
 */
#include "Game/Interface/Widgets/UiCountBadge.h"
#include <string>
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
constexpr const char* kKind = "UiCountBadge";
} // namespace

// Nothing is stored here: a value that arrives while valueLabel is missing appears only in the
// report and has to be set again later.
void UiCountBadge::SetValue(int32_t value)
{
    if (TevraEngine::Object::op_Implicit(valueLabel))
        valueLabel->SetText(osk::NewString(std::to_string(value)));
    else
        ReportMissingPart(this, kKind, "valueLabel to show " + std::to_string(value) + " on; it is skipped");
}

void UiCountBadge::SetIcon(TevraEngine::Texture* texture)
{
    if (TevraEngine::Object::op_Implicit(icon))
        icon->SetTexture(texture);
    else
        ReportMissingPart(this, kKind, "icon to set the texture of; it is skipped");
}

OSK_DEFINE_CLASS(UiCountBadge, kGameImageName, kGameNamespace)
{
    OSK_FIELD(valueLabel);
    OSK_FIELD(icon);
    OSK_METHOD(SetValue, "value");
    OSK_METHOD(SetIcon, "texture");
}
} // namespace Game
