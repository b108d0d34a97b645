#include "Platform/GIKit/InputLights.h"
#include <algorithm>
#include <cstring>

namespace Enlighten
{
InputLightFalloffTable::InputLightFalloffTable()
{
    m_Values[0] = 0.0f;
    m_Values[1] = 0.0f;
    // Entry i samples the normalised distance 1 - (i - 1) / 14: inverse square, clamped near 0.
    for (int i = 2; i < kSampleCount - 1; ++i)
    {
        const float distance = 1.0f - float(i - 1) / float(kSampleCount - 2);
        m_Values[i] = 1.0f / std::max(distance * distance, 1e-4f);
    }
    m_Values[kSampleCount - 1] = 1.0f;
}

namespace
{
void InputLightsCopy3(float* to, const float* from)
{
    memcpy(to, from, 3 * sizeof(float));
}
void InputLightsCopy4(float* to, const float* from)
{
    memcpy(to, from, 4 * sizeof(float));
}

template <class TLight>
InputLightState InputLightsCommonState(const UpdateLightCommandGeneric<TLight>& command)
{
    InputLightState state;
    state.m_Kind = TLight::kKind;
    state.m_Falloff = command.m_Falloff;
    state.m_FirstFlag = command.m_FirstFlag;
    state.m_SecondFlag = command.m_SecondFlag;
    InputLightsCopy4(state.m_Colour, command.m_Light.m_Colour);
    return state;
}
} // namespace

InputLightState MakeInputLightState(const UpdateLightCommandGeneric<Spotlight>& command)
{
    InputLightState state = InputLightsCommonState(command);
    InputLightsCopy3(state.m_Position, command.m_Light.m_Position);
    InputLightsCopy3(state.m_Direction, command.m_Light.m_Direction);
    state.m_Range = command.m_Light.m_Range;
    state.m_OuterAngle = command.m_Light.m_OuterAngle;
    state.m_InnerAngle = command.m_Light.m_InnerAngle;
    state.m_Shape = command.m_Light.m_Shape;
    return state;
}

InputLightState MakeInputLightState(const UpdateLightCommandGeneric<DirectionalLight>& command)
{
    InputLightState state = InputLightsCommonState(command);
    InputLightsCopy3(state.m_Direction, command.m_Light.m_Direction);
    return state;
}

InputLightState MakeInputLightState(const UpdateLightCommandGeneric<PointLight>& command)
{
    InputLightState state = InputLightsCommonState(command);
    InputLightsCopy3(state.m_Position, command.m_Light.m_Position);
    state.m_Range = command.m_Light.m_Range;
    state.m_Shape = command.m_Light.m_Shape;
    return state;
}
} // namespace Enlighten
