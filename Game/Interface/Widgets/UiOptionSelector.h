#pragma once
// Game.UiOptionSelector: a frame showing exactly one of three option elements while shown. The
// selection is kept while hidden. An optional companion component (an IOptionCompanion) can be
// handed the selection and told of a flag.
#include <cstdint>
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
inline constexpr int32_t kSelectorOptions = 3;

struct IOptionCompanion;

struct UiOptionSelector : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiElement> frame;
    osk::Ref<osk::Array> options; // UiElement[3], the entries set in the scene
    int32_t selected;
    osk::Ref<TevraEngine::Behaviour> companion; // optional; an IOptionCompanion
    bool shown;

    void Ctor();
    void Select(int32_t index);
    void SetShown(bool value);
    // Option 2 when set, 0 when not.
    void SelectFromFlag(bool flag);
    // Hands the option to an enabled companion, then selects it.
    void SelectAndForward(int32_t index);
    void NotifyCompanion(bool flag);

private:
    // The companion as its interface; null when missing or of another kind (reported).
    IOptionCompanion* Companion();
};
} // namespace Game
