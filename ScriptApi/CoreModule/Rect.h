#pragma once
// TevraEngine.Rect: four floats, the minimum x and y, then width and height.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Vector2;
struct Vector3;

struct Rect
{
    OSK_STRUCT;
    float x;
    float y;
    float width;
    float height;

    void Ctor(float x, float y, float width, float height);
    float get_x() const;
    void set_x(float value);
    float get_y() const;
    void set_y(float value);
    float get_width() const;
    void set_width(float value);
    float get_height() const;
    void set_height(float value);
    Vector2 get_position() const;
    Vector2 get_size() const;
    // The minimum edges are inside, the maximum edges outside; a NaN coordinate is outside.
    bool Contains(Vector2 point) const;
    bool ContainsVector3(Vector3 point) const;
    static bool op_Equality(Rect a, Rect b);
    static bool op_Inequality(Rect a, Rect b);
    bool Equals(Rect other) const;
    bool EqualsObject(osk::Object* other) const;
    int32_t GetHashCode() const;
    osk::String* ToString() const;
};
} // namespace TevraEngine
