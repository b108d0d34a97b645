/*
 * Implements the four-component vector for scripts: construction, comparison, hashing, text and
 * the registration with the script runtime. The == operator tolerates a small distance, while
 * Equals is exact and agrees with GetHashCode. The constants have no getters; StaticConstructor
 * fills them and they are exposed as init-only fields.
 */
#include "ScriptApi/CoreModule/Vector4.h"
#include <cmath>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
Vector4 Vector4::s_Zero;
Vector4 Vector4::s_One;
Vector4 Vector4::s_PositiveInfinity;
Vector4 Vector4::s_NegativeInfinity;

void Vector4::Ctor(float x, float y, float z, float w)
{
    this->x = x;
    this->y = y;
    this->z = z;
    this->w = w;
}

// Tests the squared distance, summed in a fixed order, against a strict threshold. A NaN or the
// difference of two equal infinities gives false.
bool Vector4::op_Equality(Vector4 a, Vector4 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    const float dw = a.w - b.w;
    return ((dx * dx + dy * dy) + dz * dz) + dw * dw < kVectorEqualityThreshold;
}

bool Vector4::Equals(Vector4 other) const
{
    return x == other.x && y == other.y && z == other.z && w == other.w;
}

bool Vector4::EqualsObject(osk::Object* other) const
{
    // Only an exact box of this class may be read through the cast below; null ends here too.
    if (!IsBoxOf(other, GetClass()))
        return false;
    return Equals(*static_cast<const Vector4*>(osk::Unbox(other)));
}

// Shifts y, z and w by different amounts so that position matters. (1, 1, 1, 1) combines
// 0x3F800000, 0xFE000000, 0x0FE00000 and 0x1FC00000 into 0xD1A00000.
int32_t Vector4::GetHashCode() const
{
    return FloatHash(x) ^ ShiftLeft(FloatHash(y), 2) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

osk::String* Vector4::ToString() const
{
    return FormatFloats("({0:F1}, {1:F1}, {2:F1}, {3:F1})", {x, y, z, w});
}

void Vector4::StaticConstructor()
{
    s_Zero = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    s_One = Vector4{1.0f, 1.0f, 1.0f, 1.0f};
    s_PositiveInfinity = Vector4{INFINITY, INFINITY, INFINITY, INFINITY};
    s_NegativeInfinity = Vector4{-INFINITY, -INFINITY, -INFINITY, -INFINITY};
}

OSK_DEFINE_CLASS(Vector4, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(x);
    OSK_FIELD(y);
    OSK_FIELD(z);
    OSK_FIELD(w);
    d.Field("zeroVector", &Vector4::s_Zero, osk::kInitOnly);
    d.Field("oneVector", &Vector4::s_One, osk::kInitOnly);
    d.Field("positiveInfinityVector", &Vector4::s_PositiveInfinity, osk::kInitOnly);
    d.Field("negativeInfinityVector", &Vector4::s_NegativeInfinity, osk::kInitOnly);
    d.ClassConstructor(&Vector4::StaticConstructor);
    OSK_METHOD_NAMED(".ctor", Ctor, "x", "y", "z", "w");
    OSK_METHOD(op_Equality, "lhs", "rhs");
    // The virtual overload for objects; the next registration but one line adds the typed overload
    // under the same script name.
    OSK_METHOD_NAMED("Equals", EqualsObject, "other", osk::kVirtual);
    OSK_METHOD(Equals, "other");
    OSK_METHOD(GetHashCode, osk::kVirtual);
    OSK_METHOD(ToString, osk::kVirtual);
}
} // namespace TevraEngine
