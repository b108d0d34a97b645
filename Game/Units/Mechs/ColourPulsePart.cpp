/*
 * Each active frame blends the two colours by a value that bounces between 0 and 1, and writes the
 * result to the material taken in Awake.
 */
#include "Game/Units/Mechs/ColourPulsePart.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/TintMaterial.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void ColourPulsePart::Ctor()
{
    SwitchedPart::Ctor();
}

void ColourPulsePart::Tick()
{
    if (!active)
        return;
    // With a rate of 2, the blend is 0.5 at 0.25 s, 1 at 0.5 s and 0.5 again at 0.75 s. It follows
    // the game clock, not the activation, so parts with equal rates swing together and one may
    // start in mid-swing.
    const float blend = te::Mathf::PingPong(te::Time::get_time() * rate, 1.0f);
    SetTint(tintMaterial, te::Color::Lerp(colourFrom, colourTo, blend));
}

void ColourPulsePart::Awake()
{
    tintMaterial = OwnMaterial(renderer, this);
}

void ColourPulsePart::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(ColourPulsePart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(renderer);
    OSK_FIELD(colourFrom);
    OSK_FIELD(colourTo);
    OSK_FIELD(rate);
    OSK_FIELD(tintMaterial, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Update);
}
} // namespace Game
