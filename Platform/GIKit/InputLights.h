#pragma once
// The kit's input lights: the light structs of the kinds it solves with (spot, directional,
// point), the falloff table a light carries (16 samples over the normalised distance, last entry
// 1.0) and the command that adds or replaces a light of a GUID in the update manager.
//
// A light's colour is what it adds to a surface facing it (intensity already applied); a spot or
// directional light's direction is the one its light travels; spot angles are whole cone angles
// in radians.
#include <cstdint>
#include "Platform/GIKit/GeoGuid.h"

namespace Enlighten
{
struct InputLightFalloffTable
{
    static constexpr int kSampleCount = 16;
    // Filled with the kit's default table: 0 at entries 0 and 1, an inverse-square curve over the
    // normalised distance between, 1.0 at entry 15.
    InputLightFalloffTable();
    float m_Values[kSampleCount];
};

// The normalised distance (distance over range) each table entry holds the falloff at, from 1
// (entries 0 and 1) down to 0 (entry 15).
extern const float kInputLightFalloffSamplePositions[InputLightFalloffTable::kSampleCount];
// The table's falloff at a normalised distance: linear between the entries around it, 0 at 1
// and beyond.
float EvaluateInputLightFalloff(const InputLightFalloffTable& table, float normalisedDistance);

enum InputLightKind : int32_t
{
    kInputLightSpot = 0,
    kInputLightDirectional = 1,
    kInputLightPoint = 2,
};

struct Spotlight
{
    static constexpr InputLightKind kKind = kInputLightSpot;
    float m_Position[3] = {0, 0, 0};
    float m_Direction[3] = {0, 0, 1};
    float m_Colour[4] = {0, 0, 0, 0};
    float m_Range = 0.0f;
    float m_OuterAngle = 0.0f;
    float m_InnerAngle = 0.0f;
    float m_Shape = 0.0f;
};

struct DirectionalLight
{
    static constexpr InputLightKind kKind = kInputLightDirectional;
    float m_Direction[3] = {0, 0, 1};
    float m_Colour[4] = {0, 0, 0, 0};
};

struct PointLight
{
    static constexpr InputLightKind kKind = kInputLightPoint;
    float m_Position[3] = {0, 0, 0};
    float m_Colour[4] = {0, 0, 0, 0};
    float m_Range = 0.0f;
    float m_Shape = 0.0f;
};

// What the kit holds of one light once its command ran.
struct InputLightState
{
    InputLightKind m_Kind = kInputLightPoint;
    float m_Position[3] = {0, 0, 0};
    float m_Direction[3] = {0, 0, 0};
    float m_Colour[4] = {0, 0, 0, 0};
    float m_Range = 0.0f;
    float m_OuterAngle = 0.0f;
    float m_InnerAngle = 0.0f;
    float m_Shape = 0.0f;
    InputLightFalloffTable m_Falloff;
    bool m_FirstFlag = false;
    bool m_SecondFlag = false;
};

// A light update: the light of its kind, its GUID, the table (copied when the command is made; a
// light without distance falloff carries none) and the two command flags.
template <class TLight>
struct UpdateLightCommandGeneric
{
    Geo::GeoGuid m_Guid;
    TLight m_Light;
    InputLightFalloffTable m_Falloff;
    bool m_FirstFlag = false;
    bool m_SecondFlag = false;
};

InputLightState MakeInputLightState(const UpdateLightCommandGeneric<Spotlight>& command);
InputLightState MakeInputLightState(const UpdateLightCommandGeneric<DirectionalLight>& command);
InputLightState MakeInputLightState(const UpdateLightCommandGeneric<PointLight>& command);
} // namespace Enlighten
