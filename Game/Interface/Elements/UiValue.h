#pragma once
// Game.UiValue: an interface element that holds one float for screens to set and read; kinds
// override the accessors to show it.
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct UiValue : UiElement
{
    OSK_CLASS(UiElement);

    float value;

    // Virtual, in this order.
    void SetValue(float x);
    float GetValue();
};
} // namespace Game
