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
    Vector3 m_Origin;
    Vector3 m_Direction;

    static osk::Class* s_Class;

    // The direction is stored normalised.
    static void Ctor(Ray* self, Vector3 origin, Vector3 direction);
    static Vector3 get_origin(const Ray* self);
    static Vector3 get_direction(const Ray* self);
    static osk::String* ToString(const Ray* self);

    static void Define(osk::Image& image);
};

struct Plane
{
    Vector3 m_Normal;
    float m_Distance;

    static osk::Class* s_Class;

    static osk::String* ToString(const Plane* self);

    static void Define(osk::Image& image);
};

struct LayerMask
{
    int32_t m_Mask;

    static osk::Class* s_Class;

    static LayerMask FromInt(int32_t mask);
    static int32_t ToInt(LayerMask mask);

    static void Define(osk::Image& image);
};
} // namespace TevraEngine
