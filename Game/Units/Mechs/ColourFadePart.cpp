/*
 * Awake takes the renderer's own material; while the part is active, each Update tints it with the
 * fade's current colour and then advances the fade.
 */
#include "Game/Units/Mechs/ColourFadePart.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/TintMaterial.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void ColourFadePart::Ctor()
{
    FadePart::Ctor();
}

void ColourFadePart::Tick()
{
    if (!active)
        return;
    // Written before Advance, so the frame shows the colour from before this step, and the fade's
    // starting colour is not skipped.
    SetTint(tintMaterial, CurrentColour());
    Advance();
}

void ColourFadePart::Awake()
{
    tintMaterial = OwnMaterial(renderer, this);
}

void ColourFadePart::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(ColourFadePart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(renderer);
    OSK_FIELD(tintMaterial, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Update);
}
} // namespace Game
