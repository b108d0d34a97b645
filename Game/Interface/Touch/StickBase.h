#pragma once
// Game.StickBase: the display a touch pad drives. It is told the finger's offset from the
// gesture's centre, where that centre is, when the finger lifts and when the pad is shown or
// hidden; kinds choose how to show it.
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct StickBase : UiElement
{
    OSK_CLASS(UiElement);

    // Virtual and abstract.
    void SetOffset(TevraEngine::Vector3 offset);
    // Virtual and abstract: the centre, in the pad's local space.
    void SetBase(TevraEngine::Vector3 centre);
    // Virtual and abstract.
    void Release();
    // Virtual: nothing here.
    void SetShown(bool shown);
};
} // namespace Game
