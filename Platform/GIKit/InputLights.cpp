/*
 * Builds the default falloff table, evaluates a table at a normalised distance, and flattens the
 * three kinds of light command into one InputLightState. The constructor and the lookup share the
 * sample positions, so entry i of a table belongs to position i in both. Changing the positions
 * changes what existing table values mean.
 */
#include "Platform/GIKit/InputLights.h"
#include <algorithm>
#include <cstring>

namespace Enlighten
{
// Must stay in descending order and end at 0, because the lookup takes the first entry at or below
// the distance.
const float kInputLightFalloffSamplePositions[InputLightFalloffTable::kSampleCount] = {
    1.0f,        1.0f,        0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f,
    0.25f,       0.21821789f, 0.18898223f, 0.1611646f,  0.13363062f, 0.10482848f, 0.07142857f, 0.0f};

InputLightFalloffTable::InputLightFalloffTable()
{
    m_Values[0] = 0.0f;
    m_Values[1] = 0.0f;
    // Inverse square of the entry's normalised distance, clamped near 0.
    for (int i = 2; i < kSampleCount - 1; ++i)
    {
        // Entry 8 sits at 0.25 and so holds 1 / 0.0625 = 16.
        const float distance = kInputLightFalloffSamplePositions[i];
        m_Values[i] = 1.0f / std::max(distance * distance, 1e-4f);
    }
    m_Values[kSampleCount - 1] = 1.0f;
}

float EvaluateInputLightFalloff(const InputLightFalloffTable& table, float normalisedDistance)
{
    const float* t = kInputLightFalloffSamplePositions;
    if (!(normalisedDistance < 1.0f))
        return 0.0f; // also NaN
    // Negative distances count as 0 and give the last entry's value.
    const float u = std::max(normalisedDistance, 0.0f);
    // Entries run from far (t = 1) to near (t = 0): find the pair around u.
    for (int i = 1; i < InputLightFalloffTable::kSampleCount - 1; ++i)
    {
        if (u >= t[i + 1])
        {
            const float span = t[i] - t[i + 1];
            // Weight 1 is the farther entry and 0 the nearer. With the default table, u = 0.5
            // falls between entries 3 (0.5345, value 3.5) and 4 (0.4432, value 5.09); the weight
            // is about 0.62 and the result about 4.1.
            const float weight = span > 0.0f ? (u - t[i + 1]) / span : 0.0f;
            return table.m_Values[i + 1] + (table.m_Values[i] - table.m_Values[i + 1]) * weight;
        }
    }
    return table.m_Values[InputLightFalloffTable::kSampleCount - 1];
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

// Fills what every kind has, taking the kind from the light's type. The overloads below add only
// the fields their own light carries; the others keep the state's defaults.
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
    // Copied as whole cone angles; the direct light code halves them when it takes the cosines.
    state.m_OuterAngle = command.m_Light.m_OuterAngle;
    state.m_InnerAngle = command.m_Light.m_InnerAngle;
    state.m_Shape = command.m_Light.m_Shape;
    return state;
}

// Position and range stay zero here. The direct light code returns for this kind before it would
// look at either.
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
