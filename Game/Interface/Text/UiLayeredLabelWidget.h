#pragma once
// Game.UiLayeredLabelWidget: a widget with a label drawn by the camera of layer 8 rather than
// the interface camera: shown, the label's object goes to layer 8; hidden, to the hidden-interface
// layer.
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiWidget.h"

namespace Game
{
inline constexpr int32_t kLayeredLabelLayer = 8;

struct UiLayeredLabelWidget : UiWidget
{
    OSK_CLASS(UiWidget);

    osk::Ref<UiLabel> label;

    // Override: the widget's own (which reaches its child elements), then the label's layer.
    void SetVisible(bool visible);
    void SetText(osk::String* text);
};
} // namespace Game
