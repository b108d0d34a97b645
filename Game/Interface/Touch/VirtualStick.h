#pragma once
// Game.VirtualStick: an on-screen stick of two elements. The ring can move under the finger
// (and show only while a finger is held); the knob eases every frame towards the offset, clamped
// to a largest radius in the offset's direction, and glides home after a release.
#include "Game/Interface/Touch/StickBase.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace Game
{
struct VirtualStick : StickBase
{
    OSK_CLASS(StickBase);

    float maxRadius;
    // Share of the remaining distance per second the knob covers.
    float speed;
    osk::Ref<UiElement> baseElement;
    osk::Ref<UiElement> knob;
    bool hideWhenIdle;
    TevraEngine::Vector3 offset;
    TevraEngine::Vector3 home;

    void Ctor();
    void Start();
    void Update();
    void SetOffset(TevraEngine::Vector3 value);
    void SetBase(TevraEngine::Vector3 centre);
    void Release();
    void SetShown(bool shown);
};
} // namespace Game
