#pragma once
// Game.PulsingMarker: a marker that pulses from full size down to half size and back, optionally
// turned toward the main camera. It never ends by itself: its owner despawns it.
#include "Game/Units/Effects/PooledEffect.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct PulsingMarker : PooledEffect
{
    OSK_CLASS(PooledEffect);

    osk::Ref<TevraEngine::Renderer> markerRenderer;
    float pulseLength;
    float pulseSpeed;
    bool faceCamera;
    osk::Ref<TevraEngine::Transform> cameraTransform;
    float phase;

    void Ctor();
    void Start();
    void Update();
    bool IsShown();
    void SetShown(bool value);
};
} // namespace Game
