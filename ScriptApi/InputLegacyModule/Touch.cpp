/*
 * Exposes one touch record to scripts: read-only getters that return stored fields unchanged, and
 * the registration of the record with the runtime. Input::GetTouch has the engine fill the whole
 * record, and scripts then read their own copy.
 */
#include "ScriptApi/InputLegacyModule/Touch.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/InputLegacyModule/InputLegacyModuleImage.h"

namespace TevraEngine
{
int32_t Touch::get_touchId() const
{
    return m_FingerId;
}

Vector2 Touch::get_screenPosition() const
{
    return m_Position;
}

Vector2 Touch::get_positionChange() const
{
    return m_PositionDelta;
}

float Touch::get_elapsedTime() const
{
    return m_TimeDelta;
}

// Handed out as a plain integer holding one of the TouchPhase values, 0 to 4.
int32_t Touch::get_touchPhase() const
{
    return m_Phase;
}

float Touch::get_touchPressure() const
{
    return m_Pressure;
}

OSK_DEFINE_CLASS(Touch, kInputLegacyModuleImageName, "TevraEngine")
{
    d.Sealed();
    // Every field is registered, including those without a getter such as m_RawPosition and
    // m_TapCount. A field added to the struct changes its size and trips the header's 68-byte
    // check.
    OSK_FIELD(m_FingerId, osk::kPrivate);
    OSK_FIELD(m_Position, osk::kPrivate);
    OSK_FIELD(m_RawPosition, osk::kPrivate);
    OSK_FIELD(m_PositionDelta, osk::kPrivate);
    OSK_FIELD(m_TimeDelta, osk::kPrivate);
    OSK_FIELD(m_TapCount, osk::kPrivate);
    OSK_FIELD(m_Phase, osk::kPrivate);
    OSK_FIELD(m_Type, osk::kPrivate);
    OSK_FIELD(m_Pressure, osk::kPrivate);
    OSK_FIELD(m_maximumPossiblePressure, osk::kPrivate);
    OSK_FIELD(m_Radius, osk::kPrivate);
    OSK_FIELD(m_RadiusVariance, osk::kPrivate);
    OSK_FIELD(m_AltitudeAngle, osk::kPrivate);
    OSK_FIELD(m_AzimuthAngle, osk::kPrivate);
    OSK_METHOD(get_touchId);
    OSK_METHOD(get_screenPosition);
    OSK_METHOD(get_positionChange);
    OSK_METHOD(get_elapsedTime);
    OSK_METHOD(get_touchPhase);
    OSK_METHOD(get_touchPressure);
}
} // namespace TevraEngine
