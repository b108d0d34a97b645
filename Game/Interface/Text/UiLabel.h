#pragma once
// Game.UiLabel: the interface element in front of a text mesh builder on its own object; screens
// and widgets set the text, colour and transparency through it. Without a builder the label does
// nothing and reads as an absent text, clear black.
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct UiLabel : UiElement
{
    OSK_CLASS(UiElement);

    osk::Ref<TextMeshBuilder> builder;

    TextMeshBuilder* GetBuilder();
    void SetText(osk::String* value);
    osk::String* GetText();
    void SetAlpha(float value);
    float GetAlpha();
    void SetColour(float r, float g, float b, float a);
    TevraEngine::Color GetColour();
};
} // namespace Game
