/*
 * Runs one fade of a material's tint per activation: Activate resets the clock, and Update drives
 * Tick, which does nothing while the part is inactive.
 */
#include "Game/Units/ColourFadePart.h"
#include "Game/Units/GameImage.h"
#include "Game/Units/TintMaterial.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void ColourFadePart::Ctor()
{
    SwitchedPart::Ctor();
}

void ColourFadePart::Activate()
{
    SwitchedPart::Activate();
    elapsed = 0.0f;
}

void ColourFadePart::Tick()
{
    if (!active)
        return;
    // In the first Tick after Activate elapsed is 0, because the clock advances only afterwards.
    SetTint(tintMaterial, te::Color::Lerp(colourFrom, colourTo, FadeBlend(elapsed, duration)));
    AdvanceFade(elapsed, duration);
}

void ColourFadePart::Awake()
{
    // Taken on waking, before the first Update, because Tick needs the material to tint.
    tintMaterial = OwnMaterial(renderer, this);
}

void ColourFadePart::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(ColourFadePart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(renderer);
    OSK_FIELD(colourFrom);
    OSK_FIELD(colourTo);
    OSK_FIELD(duration);
    OSK_FIELD(elapsed, osk::kNotSerialized);
    OSK_FIELD(tintMaterial, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Update);
}
} // namespace Game
