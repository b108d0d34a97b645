#pragma once
// TevraEngine.Rect: four floats, the minimum x and y, then width and height.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
struct Image;
} // namespace osk

namespace TevraEngine
{
struct Vector2;
struct Vector3;

struct Rect
{
    float x;
    float y;
    float width;
    float height;

    static osk::Class* s_Class;

    static void Ctor(Rect* self, float x, float y, float width, float height);
    static float get_x(const Rect* self);
    static void set_x(Rect* self, float value);
    static float get_y(const Rect* self);
    static void set_y(Rect* self, float value);
    static float get_width(const Rect* self);
    static void set_width(Rect* self, float value);
    static float get_height(const Rect* self);
    static void set_height(Rect* self, float value);
    static Vector2 get_position(const Rect* self);
    static Vector2 get_size(const Rect* self);
    // The minimum edges are inside, the maximum edges outside; a NaN coordinate is outside.
    static bool Contains(const Rect* self, Vector2 point);
    static bool ContainsVector3(const Rect* self, Vector3 point);
    static bool op_Equality(Rect a, Rect b);
    static bool op_Inequality(Rect a, Rect b);
    static bool Equals(const Rect* self, Rect other);
    static bool EqualsObject(const Rect* self, osk::Object* other);
    static int32_t GetHashCode(const Rect* self);
    static osk::String* ToString(const Rect* self);

    static void Define(osk::Image& image);
};
} // namespace TevraEngine
