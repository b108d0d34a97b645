/*
 * Keeps the clock of a colour fade: Activate restarts it, CurrentColour turns the elapsed time
 * into a colour, and Advance moves the clock on and ends the fade. A frame must read the colour
 * before it calls Advance, or the starting colour would be skipped.
 */
#include "Game/Units/Mechs/FadePart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
void FadePart::Ctor()
{
    SwitchedPart::Ctor();
}

void FadePart::Activate()
{
    SwitchedPart::Activate();
    elapsed = 0.0f;
}

TevraEngine::Color FadePart::CurrentColour()
{
    // elapsed / 0 has no blend: a fade without duration is at its end.
    const float blend = duration > 0.0f ? elapsed / duration : 1.0f;
    return TevraEngine::Color::Lerp(colourFrom, colourTo, blend);
}

void FadePart::Advance()
{
    elapsed += TevraEngine::Time::get_deltaTime();
    // With a duration of 0.5 and frames of 0.2, elapsed runs 0.2, 0.4, 0.6, and the third call
    // finishes.
    if (elapsed >= duration)
        osk::CallVirtual<&AnimatedPart::Finish>(static_cast<AnimatedPart*>(this));
}

OSK_DEFINE_CLASS(FadePart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(colourFrom);
    OSK_FIELD(colourTo);
    OSK_FIELD(duration);
    OSK_FIELD(elapsed, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(CurrentColour);
    OSK_METHOD(Advance);
}
} // namespace Game
