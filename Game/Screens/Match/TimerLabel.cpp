/*
 * Writes a number of seconds to a label as minutes and seconds, and shows or hides the whole
 * object. SetTime passes its value through the static Format, which needs no label and can be used
 * alone.
 */
#include "Game/Screens/Match/TimerLabel.h"
#include <string>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void TimerLabel::Ctor()
{
    BehaviourBase::Ctor();
}

void TimerLabel::SetHidden(bool hidden)
{
    te::GameObject::SetActive(te::Component::get_gameObject(this), !hidden);
}

osk::String* TimerLabel::Format(float seconds)
{
    // The negated comparison also sends NaN here, before it can reach the integer conversions.
    if (!(seconds > 0.0f))
        return osk::NewString(kEmptyText);
    const int32_t minutes = TruncateToInt(seconds / 60.0f);
    // For 65.9 seconds, minutes is 1 and the remaining 5.9 is cut to 5, giving "1:05".
    const int32_t rest = TruncateToInt(seconds - static_cast<float>(minutes) * 60.0f);
    const std::string restText = rest <= 9 ? "0" + std::to_string(rest) : std::to_string(rest);
    return osk::NewString(std::to_string(minutes) + ":" + restText);
}

void TimerLabel::SetTime(float seconds)
{
    if (te::Object::op_Implicit(timeLabel.Get()))
        timeLabel->SetText(Format(seconds));
}

OSK_DEFINE_CLASS(TimerLabel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(timeLabel);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetHidden, "hidden");
    OSK_METHOD(SetTime, "seconds");
    OSK_METHOD(Format, "seconds");
}
} // namespace Game
