/*
 * Shows an integer on a label by way of a text pattern. SetValue checks the label first, so
 * without one no text is built.
 */
#include "Game/Units/Common/ValueLabel.h"
#include <string>
#include "Game/Interface/Elements/MissingPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
constexpr const char* kKind = "ValueLabel";
} // namespace

void ValueLabel::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    // With this default, 7 is shown as plain "7".
    pattern = osk::NewString(kDefaultPattern);
}

void ValueLabel::SetValue(int32_t value)
{
    if (!TevraEngine::Object::op_Implicit(label))
    {
        ReportMissingPart(this, kKind, "label to show " + std::to_string(value) + " on; it is skipped");
        return;
    }
    // Null means FillPattern has already logged the fault, so nothing more is reported and the
    // label keeps its text.
    if (osk::String* text = FillPattern(this, kKind, pattern, value))
        label->SetText(text);
}

OSK_DEFINE_CLASS(ValueLabel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(label);
    OSK_FIELD(pattern);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetValue, "value");
}
} // namespace Game
