#pragma once
// TevraEngine.Ray (an origin and a normalised direction), TevraEngine.Plane (a normal and a
// distance) and TevraEngine.LayerMask (a 32-bit mask): the small geometry values that physics
// queries and cameras pass.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Ray
{
    OSK_STRUCT;
    Vector3 m_Origin;
    Vector3 m_Direction;

    // The direction is stored normalised.
    void Ctor(Vector3 origin, Vector3 direction);
    Vector3 get_origin() const;
    Vector3 get_direction() const;
    osk::String* ToString() const;
};

struct Plane
{
    OSK_STRUCT;
    Vector3 m_Normal;
    float m_Distance;

    osk::String* ToString() const;
};

struct LayerMask
{
    OSK_STRUCT;
    int32_t m_Mask;

    static LayerMask FromInt(int32_t mask);
    static int32_t ToInt(LayerMask mask);
};
} // namespace TevraEngine
