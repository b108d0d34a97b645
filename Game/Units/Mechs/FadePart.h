#pragma once
// Game.FadePart: the base of the colour fades. Activated, a fade starts from its first colour;
// each frame its kind applies the blend reached so far, before the frame's time is added, and the
// frame that reaches the duration finishes it. So the end colour shows only in a frame whose
// blend has reached it; a fade without duration shows its end colour and finishes at once.
#include "Game/Units/Mechs/SwitchedPart.h"
#include "ScriptApi/CoreModule/Color.h"

namespace Game
{
struct FadePart : SwitchedPart
{
    OSK_CLASS(SwitchedPart);

    TevraEngine::Color colourFrom;
    TevraEngine::Color colourTo;
    float duration;
    float elapsed;

    void Ctor();

    // Virtual override: starts the fade from its first colour.
    void Activate();

    // The colour at the blend reached so far.
    TevraEngine::Color CurrentColour();
    // After the frame's colour is applied: adds the frame's time and finishes (through the
    // virtual slot) once the duration is reached.
    void Advance();
};
} // namespace Game
