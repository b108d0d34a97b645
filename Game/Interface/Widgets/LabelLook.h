#pragma once
// Game.LabelLook: a button look that is a caption: the button shows or hides its label, and the
// button's owner sets the text (a switch that names its state, "Sound: on").
#include "Game/Interface/Widgets/ButtonLook.h"
#include "Game/Interface/Text/UiLabel.h"

namespace Game
{
struct LabelLook : ButtonLook
{
    OSK_CLASS(ButtonLook);

    osk::Ref<UiLabel> label;

    void Ctor();
    // Override.
    void SetVisible(bool visible);
    void SetText(osk::String* text);
    osk::String* GetText();
};
} // namespace Game
