#pragma once
// Game.UiProgress: a value shown by the fill bar on its own object. The value is kept as given;
// the bar shows it clamped to 0..1.
#include "Game/Interface/Widgets/UiFillBar.h"
#include "Game/Interface/Elements/UiValue.h"

namespace Game
{
struct UiProgress : UiValue
{
    OSK_CLASS(UiValue);

    osk::Ref<UiFillBar> bar;

    void Ctor();
    // The fill bar of this object, looked up again when the cached one is gone; null, with an
    // error logged, when the object has none.
    UiFillBar* GetBar();

    // Overrides.
    void SetValue(float x);
    float GetValue();

    float GetAlpha();
    void SetAlpha(float value);
};
} // namespace Game
