#pragma once
// Game.TouchRecord: one touch or mouse-button event as the interface sees it. The ray is the
// interface camera's ray through the pointer; its origin's x and y are the pointer's point in the
// interface plane. Phases are the engine's touch phases (0 began .. 4 cancelled).
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/InputLegacyModule/Touch.h"

namespace Game
{
inline constexpr int32_t kTouchBegan = 0;
inline constexpr int32_t kTouchMoved = 1;
inline constexpr int32_t kTouchStationary = 2;
inline constexpr int32_t kTouchEnded = 3;
inline constexpr int32_t kTouchCancelled = 4;

struct TouchRecord
{
    OSK_STRUCT;
    int32_t fingerId;
    TevraEngine::Ray ray;
    int32_t phase;
    TevraEngine::Vector2 position;
    TevraEngine::Vector2 deltaPosition;
    float deltaTime;
    float pressure;

    void Ctor(int32_t fingerId, TevraEngine::Ray ray, int32_t phase, TevraEngine::Vector2 position,
              TevraEngine::Vector2 deltaPosition, float deltaTime, float pressure);
    static TouchRecord FromTouch(TevraEngine::Ray ray, TevraEngine::Touch touch);
    // The x and y of the ray's origin.
    TevraEngine::Vector2 GetPoint() const;
};
} // namespace Game
