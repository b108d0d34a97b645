#pragma once
// Game.UiElement: the base of every interface piece. An element is shown or hidden by moving its
// game object between the interface layer (30, the only one the interface camera draws) and the
// hidden-interface layer (31, drawn by no camera); its touch depth is its local z times 100. An
// element that handles touches registers with the touch container on its parent object while it
// is enabled, so containers form a tree under the interface camera.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
inline constexpr int32_t kInterfaceLayer = 30;
inline constexpr int32_t kHiddenInterfaceLayer = 31;

struct UiElement : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    // Virtual: the own layer only; kinds with parts of their own add their work around this.
    void SetVisible(bool visible);
    // Virtual: true unless the game object is on the hidden-interface layer.
    bool IsVisible();
    // Virtual: local z × 100 to the nearest int (halves to the even neighbour).
    int32_t GetDepth();
    void SetDepth(int32_t depth);

    // Re-parents keeping the world pose and moves the touch registration to the new parent's
    // container; null detaches and registers nowhere.
    void SetParent(TevraEngine::Transform* parent);

    // With the container on the parent object, when this element handles touches.
    void Register();
    void Unregister();
    void DestroySelf();
    UiElement* CloneAt(TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);

    void OnEnable();
    void OnDisable();
};
} // namespace Game
