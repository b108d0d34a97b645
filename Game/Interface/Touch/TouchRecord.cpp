/*
 * Builds the value that carries one touch from the input side to the handlers. FromTouch copies an
 * engine touch field by field through Ctor and adds the ray its caller has worked out, and the
 * class table makes both available to scripts.
 */
#include "Game/Interface/Touch/TouchRecord.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
void TouchRecord::Ctor(int32_t fingerIdValue, TevraEngine::Ray rayValue, int32_t phaseValue,
                       TevraEngine::Vector2 positionValue, TevraEngine::Vector2 deltaPositionValue,
                       float deltaTimeValue, float pressureValue)
{
    fingerId = fingerIdValue;
    ray = rayValue;
    phase = phaseValue;
    position = positionValue;
    deltaPosition = deltaPositionValue;
    deltaTime = deltaTimeValue;
    pressure = pressureValue;
}

TouchRecord TouchRecord::FromTouch(TevraEngine::Ray rayValue, TevraEngine::Touch touch)
{
    TouchRecord record;
    // The phase number is passed on unchanged, so the kTouch constants have to keep matching the
    // engine's numbering.
    record.Ctor(touch.m_FingerId, rayValue, touch.m_Phase, touch.m_Position, touch.m_PositionDelta, touch.m_TimeDelta,
                touch.m_Pressure);
    return record;
}

// Drops the origin's z, which says nothing about where in the interface plane the pointer is.
TevraEngine::Vector2 TouchRecord::GetPoint() const
{
    return TevraEngine::Vector2{ray.m_Origin.x, ray.m_Origin.y};
}

OSK_DEFINE_CLASS(TouchRecord, kGameImageName, kGameNamespace)
{
    OSK_FIELD(fingerId);
    OSK_FIELD(ray);
    OSK_FIELD(phase);
    OSK_FIELD(position);
    OSK_FIELD(deltaPosition);
    OSK_FIELD(deltaTime);
    OSK_FIELD(pressure);
    // Registered under the runtime's constructor name, with parameter names in the order Ctor
    // takes them.
    OSK_METHOD_NAMED(".ctor", Ctor, "fingerId", "ray", "phase", "position", "deltaPosition", "deltaTime", "pressure");
    OSK_METHOD(FromTouch, "ray", "touch");
    OSK_METHOD(GetPoint);
}
} // namespace Game
