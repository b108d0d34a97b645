/*
 * Rolls a number on a label towards a target. SetValue, which Add and Subtract go through, moves
 * the old target to from and the new one to to; with animation it also fills remainingTime, and
 * Update then counts that down and writes the value in between. Without a label the targets are
 * still tracked.
 */
#include "Game/Screens/Menus/AnimatedCounter.h"
#include <algorithm>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Saturating, so that a very long match cannot wrap the target round.
int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

void AnimatedCounter::Ctor()
{
    UiScreen::Ctor();
    duration = kDefaultDuration;
    format = osk::NewString(kDefaultFormat);
    from = 0;
    to = 0;
    lastTime = 0.0f;
    remainingTime = 0.0f;
}

AnimatedCounter* AnimatedCounter::Find()
{
    return te::Object::FindObjectOfType<AnimatedCounter>();
}

void AnimatedCounter::ShowValue(int32_t value)
{
    if (!IsPresent(valueLabel))
        return;
    // When no text comes back, the label keeps what it had.
    if (osk::String* text = FillPattern(this, "AnimatedCounter", format, value))
        valueLabel->SetText(text);
}

void AnimatedCounter::SetValue(int32_t value, bool animate)
{
    // The order matters: from must take the old target before it is overwritten. From 100, adding
    // 50 and then 30 rolls to 150, then from 150 to 180, wherever the label stood.
    from = to;
    to = value;
    if (animate)
        remainingTime = duration;
    else
        ShowValue(to);
}

void AnimatedCounter::Add(int32_t amount, bool animate)
{
    SetValue(Saturated(static_cast<int64_t>(to) + amount), animate);
}

void AnimatedCounter::Subtract(int32_t amount, bool animate)
{
    SetValue(Saturated(static_cast<int64_t>(to) - amount), animate);
}

void AnimatedCounter::Update()
{
    const float now = te::Time::get_realtimeSinceStartup();
    const float elapsed = now - lastTime;
    // Stamped before the early return, so idle frames keep it current and a new roll doesn't lose
    // the idle time at its first step.
    lastTime = now;
    // Exactly 0 still passes, as after Ctor, so the target is written once before the counter
    // rests.
    if (remainingTime < 0.0f)
        return;
    remainingTime -= elapsed;
    // A duration of 0 or less shows the target at once.
    const float t = duration > 0.0f ? 1.0f - remainingTime / duration : 2.0f;
    // From 100 to 200 with a duration of 1 and 0.25 left, t is 0.75 and the label reads 175. The
    // last step makes remainingTime negative and t more than 1, which the clamp turns into the
    // target.
    const float v = NavUtility::LerpClamped(static_cast<float>(from), static_cast<float>(to), t);
    ShowValue(TruncateToInt(v));
}

void AnimatedCounter::OnApplicationFocus(bool focused)
{
    OnApplicationFocusChanged(focused);
}

void AnimatedCounter::OnApplicationFocusChanged(bool focused)
{
    if (!focused)
        lastTime = te::Time::get_realtimeSinceStartup();
}

OSK_DEFINE_CLASS(AnimatedCounter, kGameImageName, kGameNamespace)
{
    OSK_FIELD(valueLabel);
    OSK_FIELD(duration);
    OSK_FIELD(format);
    // The state of a roll is left out of the scene data; the label, duration and format are kept
    // there.
    OSK_FIELD(from, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(to, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastTime, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(remainingTime, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_METHOD(ShowValue, "value");
    OSK_METHOD(SetValue, "value", "animate");
    OSK_METHOD(Add, "amount", "animate");
    OSK_METHOD(Subtract, "amount", "animate");
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnApplicationFocus);
    OSK_METHOD(OnApplicationFocusChanged, "focused");
}
} // namespace Game
