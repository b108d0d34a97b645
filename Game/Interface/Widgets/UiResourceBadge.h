#pragma once
// Game.UiResourceBadge: a resource's icon, title and amount over a plain or highlighted back,
// with an optional extra element. Its mode puts the plain back behind (0) or in front of (1)
// the rest, or in front with the amount hidden (2).
#include <cstdint>
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Common/ValueLabel.h"

namespace Game
{
struct UiResourceBadge : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiElement> backElement;
    osk::Ref<UiElement> frontElement;
    osk::Ref<UiImage> icon;
    osk::Ref<UiLabel> title;
    osk::Ref<UiElement> extra; // optional
    osk::Ref<ValueLabel> amount;
    int32_t mode;

    void SetTitle(osk::String* text);
    void SetIcon(TevraEngine::Texture* texture);
    void SetAmount(int32_t value);
    // The plain back when not highlighted, the highlighted one when highlighted.
    void SetHighlighted(bool highlighted);
    // Shown: the parts, the plain back and the mode's arrangement; hidden: every part.
    void Show(bool visible);
    // Modes other than 0, 1 and 2 are stored and change nothing else.
    void SetMode(int32_t value);

private:
    void ShowAmount(bool visible);
};
} // namespace Game
