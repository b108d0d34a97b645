#pragma once
// TevraEngine.Touch: one finger on the screen as the platform layer published it for this frame,
// byte for byte the engine's 68-byte touch record.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace TevraEngine
{
// The phases of a touch.
enum TouchPhase : int32_t
{
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCanceled = 4,
};

struct Touch
{
    OSK_STRUCT;
    int32_t m_FingerId;
    Vector2 m_Position;      // screen pixels, origin at the bottom left
    Vector2 m_RawPosition;   // as the platform reported it
    Vector2 m_PositionDelta; // movement since the platform's previous report
    float m_TimeDelta;       // seconds since the platform's previous report
    int32_t m_TapCount;
    int32_t m_Phase;
    int32_t m_Type; // 0 direct, 1 indirect, 2 stylus
    float m_Pressure;
    float m_maximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;

    int32_t get_touchId() const;
    Vector2 get_screenPosition() const;
    Vector2 get_positionChange() const;
    float get_elapsedTime() const;
    int32_t get_touchPhase() const;
    float get_touchPressure() const;
};
static_assert(sizeof(Touch) == 68, "the engine copies touch records by their 68-byte layout");
} // namespace TevraEngine
