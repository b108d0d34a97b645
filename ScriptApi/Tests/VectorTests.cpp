// The vector, colour, rectangle, ray and matrix value types of scripts: thresholds, exact
// equality against near equality, hashes, evaluation order to the bit, and the members as the
// runtime calls them by name.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/CoreModule/Rect.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/CoreModule/Vector4.h"
#include "ScriptApi/Tests/MathTestHelpers.h"

using namespace TevraEngine;

namespace
{
// Compares bit patterns, not values: a plain float comparison accepts -0.0 for 0.0, while here a 0
// argument demands +0.0, and a rounding error in the last place fails too.
void ExpectBits(const Vector3& v, uint32_t x, uint32_t y, uint32_t z)
{
    EXPECT_EQ(Bits(v.x), x);
    EXPECT_EQ(Bits(v.y), y);
    EXPECT_EQ(Bits(v.z), z);
}

// Looks through klass->methods alone and takes the first entry whose name and parameter count both
// fit, so overloads with equal counts are not told apart. Gives nullptr when nothing fits.
const osk::Method* FindMethod(osk::Class* klass, const char* name, int32_t parameters)
{
    for (const osk::Method* method : klass->methods)
    {
        if (std::string(method->name) == name && method->GetParameterCount() == parameters)
            return method;
    }
    return nullptr;
}
} // namespace

TEST(ScriptVector3, EqualityThresholdIsTheSquareOfOneHundredThousandth)
{
    // The product is rounded to float, which lands one step below the float nearest to 1e-10. The
    // bits are compared so that a threshold written as 1e-10f would not pass for it.
    EXPECT_EQ(Bits(1e-5f * 1e-5f), Bits(9.99999944e-11f));
    const Vector3 one{1, 1, 1};
    // The z difference is about 9e-6, whose square, about 8e-11, is under the threshold. With
    // 1.00002f the square is about 4e-10, which is over it.
    EXPECT_TRUE(Vector3::op_Equality(one, Vector3{1, 1, 1.000009f}));
    EXPECT_FALSE(Vector3::op_Equality(one, Vector3{1, 1, 1.00002f}));
    const Vector3 nan{1, NAN, 1};
    // A NaN component makes the squared distance NaN, and no comparison with NaN holds. Inequality
    // therefore has to be the negation of equality; a separate "distance >= threshold" would
    // answer false here as well.
    EXPECT_FALSE(Vector3::op_Equality(nan, nan));
    EXPECT_TRUE(Vector3::op_Inequality(nan, nan));
}

TEST(ScriptVector3, EqualsIsExactAndSignedZerosHashAlike)
{
    const Vector3 a{0, 0, 1};
    // One pair, two answers: a difference of about 1e-6 is within the operator's threshold, but
    // Equals allows no difference at all.
    EXPECT_TRUE(Vector3::op_Equality(a, Vector3{0, 0, 1.000001f}));
    EXPECT_FALSE(a.Equals(Vector3{0, 0, 1.000001f}));
    const Vector3 zero{0, 0, 0};
    const Vector3 negativeZero{-0.0f, 0, 0};
    EXPECT_TRUE(zero.Equals(negativeZero));
    // Values that are equal must hash alike. -0.0 has its sign bit set and 0.0 does not, so a hash
    // taken straight from the raw bits would separate these two.
    EXPECT_EQ(zero.GetHashCode(), negativeZero.GetHashCode());
    const Vector3 nan{NAN, 0, 0};
    EXPECT_FALSE(nan.Equals(nan));
}

TEST(ScriptVector3, NormalizeDividesAboveTheThresholdAndGivesZeroOtherwise)
{
    // The limit itself counts as zero: a length of 1e-5 gives the zero vector and 2e-5 is divided.
    // The NaN case also gives zeros, so NaN does not spread into the result.
    const struct
    {
        Vector3 v;
        bool zero;
    } cases[] = {
        {{0, 0, 0}, true},     {{1e-6f, 0, 0}, true},  {{NAN, 1, 0}, true},
        {{1e-5f, 0, 0}, true}, {{2e-5f, 0, 0}, false}, {{0, -3, 4}, false},
    };
    for (const auto& c : cases)
    {
        const Vector3 n = Vector3::Normalize(c.v);
        if (c.zero)
            ExpectBits(n, 0, 0, 0);
        else
            EXPECT_NEAR(Vector3::Magnitude(n), 1.0f, 1e-6f);
    }
    // Divided by the length, not multiplied by its reciprocal (the two differ here in every
    // component).
    const Vector3 v{FromBits(0x40238ABA), FromBits(0x402191E3), FromBits(0x4067400A)};
    // Exact bits are needed here because the near comparison in the loop above would accept either
    // way of dividing.
    ExpectBits(v.get_normalized(), 0x3F0064FE, 0x3EFDB14C, 0x3F358D23);
}

TEST(ScriptVector3, LerpClampsItsParameter)
{
    const Vector3 a{1, 2, 3};
    const Vector3 b{-5, 10, 0.5f};
    // -3 is clamped to 0 and 7 to 1. The end points are compared with the exact Equals, so an
    // interpolated end that is merely close to a or b fails.
    EXPECT_TRUE(a.Equals(Vector3::Lerp(a, b, -3)));
    const Vector3 end = Vector3::Lerp(a, b, 7);
    EXPECT_TRUE(end.Equals(b));
    // Halfway by hand: 1 - 6 * 0.5 = -2, 2 + 8 * 0.5 = 6 and 3 - 2.5 * 0.5 = 1.75, all exact in
    // float.
    ExpectBits(Vector3::Lerp(a, b, 0.5f), Bits(-2.0f), Bits(6.0f), Bits(1.75f));
}

TEST(ScriptVector3, SmoothDampApproachesWithoutOvershoot)
{
    Vector3 velocity{0, 0, 0};
    // The velocity is read and written by the call, so a caller keeps it from step to step. From
    // rest, this step moves about 0.08 of the 10 units and leaves a velocity of about 7.78.
    const Vector3 step = Vector3::SmoothDamp(Vector3{0, 0, 0}, Vector3{10, 0, 0}, velocity, 0.3f, INFINITY, 0.02f);
    ExpectBits(step, 0x3DA2F680, 0, 0);
    ExpectBits(velocity, 0x40F8FBB9, 0, 0);

    // A long step would pass the target: it lands on it and stops.
    velocity = Vector3{100, 0, 0};
    // It starts 0.1 short of the target at a velocity of 100 and takes a step of 1.0. The result
    // must be the target to the bit, and the velocity must be cleared.
    const Vector3 landed = Vector3::SmoothDamp(Vector3{9.9f, 0, 0}, Vector3{10, 0, 0}, velocity, 0.1f, INFINITY, 1.0f);
    ExpectBits(landed, Bits(10.0f), 0, 0);
    ExpectBits(velocity, 0, 0, 0);

    // A smooth time of 0 counts as 0.0001.
    Vector3 v1{0, 0, 0};
    Vector3 v2{0, 0, 0};
    // The time step is a tenth of the smallest smooth time, so the move stops short of the target;
    // had both calls landed on it, their agreement would show nothing. Each has its own velocity
    // because the call changes it.
    const Vector3 zeroTime = Vector3::SmoothDamp(Vector3{0, 0, 0}, Vector3{1, 0, 0}, v1, 0.0f, INFINITY, 0.00001f);
    const Vector3 minTime = Vector3::SmoothDamp(Vector3{0, 0, 0}, Vector3{1, 0, 0}, v2, 0.0001f, INFINITY, 0.00001f);
    EXPECT_TRUE(zeroTime.Equals(minTime));

    // maxSpeed 1 with smoothTime 0.5: the change considered is at most 0.5 long.
    Vector3 limited{0, 0, 0};
    Vector3 free{0, 0, 0};
    // The limit is maxSpeed * smoothTime = 1 * 0.5, so a target 10 away has to act exactly like
    // one 0.5 away without a speed limit.
    const Vector3 a = Vector3::SmoothDamp(Vector3{0, 0, 0}, Vector3{10, 0, 0}, limited, 0.5f, 1.0f, 0.02f);
    const Vector3 b = Vector3::SmoothDamp(Vector3{0, 0, 0}, Vector3{0.5f, 0, 0}, free, 0.5f, INFINITY, 0.02f);
    EXPECT_TRUE(a.Equals(b));
}

TEST(ScriptVector3, IndexerAcceptsOnlyTheThreeComponents)
{
    Vector3 v{1, 2, 3};
    EXPECT_EQ(v.get_Item(2), 3.0f);
    v.set_Item(1, 7.0f);
    EXPECT_EQ(v.y, 7.0f);
    osk::Class* outOfRange = osk::Corlib().indexOutOfRangeException;
    EXPECT_EQ(RaisedClass([&] { v.get_Item(3); }), outOfRange);
    EXPECT_EQ(RaisedClass([&] { v.set_Item(-1, 9.0f); }), outOfRange);
    // The refused write must leave the vector untouched: just the 7 stored at index 1 differs from
    // the initial values.
    ExpectBits(v, Bits(1.0f), Bits(7.0f), Bits(3.0f));
}

TEST(ScriptVector3, StaticsComeFromTheClassConstructor)
{
    ExpectBits(Vector3::get_forward(), 0, 0, Bits(1.0f));
    ExpectBits(Vector3::get_down(), 0, Bits(-1.0f), 0);
    // std::isinf accepts both signs, hence the second test for a negative value.
    EXPECT_TRUE(std::isinf(Vector3::s_NegativeInfinity.z) && Vector3::s_NegativeInfinity.z < 0);
}

TEST(ScriptVector2, AngleConversionsAndHash)
{
    EXPECT_EQ(Vector2::Angle(Vector2{1, 0}, Vector2{0, 1}), 90.0f);
    EXPECT_EQ(Vector2::Angle(Vector2{1, 0}, Vector2{-1, 0}), 180.0f);
    // A vector of no length has no direction; the angle is defined as 0 here instead of the NaN
    // that dividing by the length would give.
    EXPECT_EQ(Vector2::Angle(Vector2{1, 0}, Vector2{0, 0}), 0.0f);
    // The arc cosine in double precision, rounded, then times 57.2957802.
    EXPECT_EQ(Bits(Vector2::Angle(Vector2{3, 1}, Vector2{-1, 2})), 0x42C4429Du);

    const Vector2 v = Vector2::FromVector3(Vector3{1, 2, 3});
    EXPECT_TRUE(v.Equals(Vector2{1, 2}));
    // Going to two components drops z, and coming back fills it with +0.0, so the round trip loses
    // the original 3.
    ExpectBits(Vector2::ToVector3(Vector2{1, 2}), Bits(1.0f), Bits(2.0f), 0);
    EXPECT_TRUE(Vector2::op_Equality(Vector2{1, 1}, Vector2{1, 1.000009f}));
    EXPECT_FALSE(Vector2::op_Equality(Vector2{1, 1}, Vector2{1, 1.00002f}));
}

TEST(ScriptVector2, ArithmeticLengthAndInequalityThreshold)
{
    const Vector2 zero = Vector2::get_zero();
    EXPECT_TRUE(zero.Equals(Vector2{0, 0}));
    EXPECT_EQ((Vector2{3, 4}).get_magnitude(), 5.0f);
    EXPECT_EQ(Vector2::Dot(Vector2{1, 2}, Vector2{-3, 0.5f}), -2.0f);
    EXPECT_TRUE(Vector2::op_Division(Vector2{3, -6}, 2).Equals(Vector2{1.5f, -3}));
    // Division by zero raises nothing: 1 / 0 is infinity and 0 / 0 is NaN, each component on its
    // own.
    const Vector2 inf = Vector2::op_Division(Vector2{1, 0}, 0);
    EXPECT_TRUE(std::isinf(inf.x));
    EXPECT_TRUE(std::isnan(inf.y)) << "0 / 0 as the float division gives it";

    // Unequal unless the squared distance is below the threshold, NaN included.
    const struct
    {
        Vector2 b;
        bool unequal;
    } cases[] = {
        {{1, 1}, false}, {{1, 1.000009f}, false}, {{1.000009f, 1}, false}, {{1, 1.00002f}, true}, {{1, NAN}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(Vector2::op_Inequality(Vector2{1, 1}, c.b), c.unequal) << c.b.x << "," << c.b.y;
}

TEST(ScriptVector4, EqualityAndHash)
{
    EXPECT_TRUE(Vector4::op_Equality(Vector4{1, 1, 1, 1}, Vector4{1, 1, 1, 1.000009f}));
    EXPECT_FALSE(Vector4::op_Equality(Vector4{1, 1, 1, 1}, Vector4{1, 1, 1, 1.00002f}));
    const Vector4 v{1.0f, 2.0f, -3.0f, -4.0f};
    // The value fits x ^ (y << 2) ^ (z >> 2) ^ (w >> 1) on the float bits with sign-extending
    // shifts: 0x3F800000 ^ 0 ^ 0xF0100000 ^ 0xE0400000. The negative z and w matter, since
    // shifting in zeros would give another number.
    EXPECT_EQ(v.GetHashCode(), 0x2FD00000);
}

TEST(ScriptColor, ConversionsComparisonsAndInterpolation)
{
    const struct
    {
        float component;
        uint8_t byte;
    } bytes[] = {{1.0f, 255}, {0.999f, 254}, {NAN, 0}, {-1.0f, 0}, {2.0f, 255}, {0.5f, 127}};
    // The component is clamped to 0..1, scaled by 255 and cut off, not rounded: 0.999 gives 254.7
    // and so 254, 0.5 gives 127.5 and so 127. NaN becomes 0.
    for (const auto& c : bytes)
        EXPECT_EQ(Color32::FromColor(Color{c.component, 0, 0, 0}).r, c.byte) << c.component;

    const Color nan{NAN, 0, 0, 1};
    // Unlike Vector3, a colour holding NaN equals itself under Equals, while the operator still
    // says no.
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_FALSE(Color::op_Equality(nan, nan));
    const Color red = Color::get_red();
    EXPECT_TRUE(Color::op_Equality(red, Color{1, 0, 0, 1.000009f}));
    EXPECT_FALSE(red.Equals(Color{1, 0, 0, 1.000009f}));

    const Color a{0, 0, 0, 0};
    const Color b{1, 0.5f, 0.25f, 1};
    const Color late = Color::Lerp(a, b, 5);
    EXPECT_TRUE(late.Equals(b));
    const Color early = Color::Lerp(a, b, -5);
    EXPECT_TRUE(early.Equals(a));

    const Color c{0.2f, 0.9f, 0.4f, 5.0f};
    // Alpha is 5, yet the answer is 0.9: the maximum is taken over red, green and blue. The
    // conversion to linear space likewise leaves alpha as it is.
    EXPECT_EQ(c.MaxComponent(), 0.9f);
    const Color linear = c.ToLinearSpace();
    EXPECT_EQ(linear.a, 5.0f);
    EXPECT_NEAR(linear.r, 0.0331048f, 1e-6f);
    EXPECT_EQ(Bits(Color::get_yellow().g), Bits(235.0f / 255.0f));
    const Vector4 asVector = Color::ToVector4(c);
    EXPECT_EQ(c.GetHashCode(), asVector.GetHashCode());
}

TEST(ScriptRect, ContainsIncludesTheMinimumEdgesOnly)
{
    const Rect r{10, 20, 5, 4};
    const struct
    {
        float x, y;
        bool inside;
    } points[] = {{10, 20, true},   {15, 20, false},  {10, 24, false},   {14.9f, 23.9f, true},
                  {NAN, 21, false}, {11, NAN, false}, {9.99f, 21, false}};
    // The rectangle covers x from 10 up to but excluding 15, and y from 20 up to but excluding 24.
    // A NaN coordinate is outside.
    for (const auto& p : points)
        EXPECT_EQ(r.Contains(Vector2{p.x, p.y}), p.inside) << p.x << "," << p.y;
    EXPECT_TRUE(r.ContainsVector3(Vector3{11, 21, 1000}));
}

TEST(ScriptRect, EqualityOperatorsAgainstEquals)
{
    const Rect nan{NAN, 0, 1, 1};
    EXPECT_FALSE(Rect::op_Equality(nan, nan));
    EXPECT_TRUE(Rect::op_Inequality(nan, nan));
    // Equals and the operator disagree on NaN: Equals finds the rectangle equal to itself.
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_TRUE(Rect::op_Equality(Rect{-0.0f, 1, 2, 3}, Rect{0, 1, 2, 3}));
    const Rect r{1, 2, 3, 4};
    const Vector2 position = r.get_position();
    const Vector2 size = r.get_size();
    EXPECT_TRUE(position.Equals(Vector2{1, 2}));
    EXPECT_TRUE(size.Equals(Vector2{3, 4}));
}

TEST(ScriptRay, StoresTheDirectionNormalised)
{
    Ray ray;
    ray.Ctor(Vector3{1, 2, 3}, Vector3{0, 0, -5});
    ExpectBits(ray.get_origin(), Bits(1.0f), Bits(2.0f), Bits(3.0f));
    // (0, 0, -5) is divided by its length 5. The origin is a position and keeps its values.
    ExpectBits(ray.get_direction(), 0, 0, Bits(-1.0f));
}

TEST(ScriptMatrix4x4, MultiplyPointDividesByW)
{
    Matrix4x4 m;
    m.CtorColumns(Vector4{1.0f, 0.5f, 0.25f, 0.125f}, Vector4{-0.5f, 2.0f, 0.75f, 0.0625f},
                  Vector4{0.3f, -0.2f, 1.5f, 0.1f}, Vector4{4.0f, 5.0f, 6.0f, 1.0f});
    // The bottom row gives w = 0.15625 - 0.03125 + 0.2 + 1 = 1.325. The undivided x is 1.25 + 0.25
    // + 0.6 + 4 = 6.1, so the result's x is about 4.604.
    ExpectBits(m.MultiplyPoint(Vector3{1.25f, -0.5f, 2.0f}), 0x4093521C, 0x404C1351, 0x40D7D95B);
    // Columns come back as stored; the element of row 1, column 0 is the second float.
    EXPECT_EQ(m.m10, 0.5f);
    const Vector4 column = m.GetColumn(1);
    EXPECT_TRUE(column.Equals(Vector4{-0.5f, 2.0f, 0.75f, 0.0625f}));
    EXPECT_EQ(RaisedClass([&] { m.GetColumn(4); }), osk::Corlib().indexOutOfRangeException);
    EXPECT_FALSE(m.Equals(Matrix4x4::s_Zero));
    EXPECT_TRUE(m.Equals(m));
}

TEST(ScriptMatrix4x4, StaticsAreZeroAndIdentity)
{
    // The static fields are read directly below, not through a getter, so the class constructor is
    // run first to fill them.
    osk::RunClassConstructor(Matrix4x4::GetClass());
    const Vector3 p{3, -4, 5};
    const Vector3 same = Matrix4x4::s_Identity.MultiplyPoint(p);
    EXPECT_TRUE(same.Equals(p));
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector4 column = Matrix4x4::s_Zero.GetColumn(i);
        EXPECT_TRUE(column.Equals(Vector4{0, 0, 0, 0}));
    }
}

TEST(ScriptValueTypes, TextFormsShowEveryComponentInOrder)
{
    const Vector3 v{1, 2, 3};
    osk::String* text = v.ToString();
    // Just the local variable holds the string at this point, so the collection checks that a
    // reference on the stack keeps it alive.
    osk::Collect();
    EXPECT_EQ(osk::ToUtf8(text), "(1.0, 2.0, 3.0)");
    const Vector2 v2{-1.5f, 0.5f};
    EXPECT_EQ(osk::ToUtf8(v2.ToString()), "(-1.5, 0.5)");
    const Color32 c{1, 2, 3, 255};
    EXPECT_EQ(osk::ToUtf8(c.ToString()), "RGBA(1, 2, 3, 255)");
    const Rect r{1, 2, 3, 4};
    EXPECT_EQ(osk::ToUtf8(r.ToString()), "(x:1.00, y:2.00, width:3.00, height:4.00)");
}

TEST(ScriptValueTypes, TheRuntimeFindsAndCallsTheMembersByName)
{
    osk::Class* vector3 = GetCoreModuleClass("TevraEngine", "Vector3");
    ASSERT_EQ(vector3, Vector3::GetClass());
    ASSERT_TRUE(vector3->valueType);
    EXPECT_EQ(vector3->valueSize, 12u);
    for (const char* name : {"Vector2", "Vector4", "Color", "Color32", "Rect", "Ray", "Plane", "LayerMask", "Matrix4x4",
                             "Quaternion", "Mathf", "Time", "Screen", "QualitySettings", "Random"})
        EXPECT_NE(GetCoreModuleClass("TevraEngine", name), nullptr) << name;
    EXPECT_EQ(GetCoreModuleClass("TevraEngine", "Matrix4x4")->valueSize, 64u);
    EXPECT_EQ(GetCoreModuleClass("TevraEngine", "Ray")->valueSize, 24u);

    // Arrays of vectors hold the values inline, 12 bytes apart (engine arrays are copied in).
    osk::Array* points = osk::NewArray(vector3, 3);
    // Element 2 starts 2 * 12 = 24 bytes after the first element, which itself lies
    // kArrayElementsOffset into the array object.
    EXPECT_EQ(reinterpret_cast<char*>(&osk::ArrayElements<Vector3>(points)[2]) - reinterpret_cast<char*>(points),
              static_cast<ptrdiff_t>(osk::kArrayElementsOffset + 24));

    Vector3 a{1, 2, 3};
    Vector3 b{10, 20, 30};
    void* args[] = {&a, &b};
    // Value-type arguments are passed as pointers to their data. The operator is static and so
    // takes no instance, and its result comes back boxed, which is why it is unboxed below.
    osk::Object* sum = osk::Invoke(FindMethod(vector3, "op_Addition", 2), nullptr, args, nullptr);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->klass, vector3);
    const Vector3 result = *static_cast<Vector3*>(osk::Unbox(sum));
    EXPECT_TRUE(result.Equals(Vector3{11, 22, 33}));

    // Object.Equals on a boxed vector reaches the vector's exact comparison, which refuses
    // another type.
    osk::Object* boxedA = osk::Box(vector3, &a);
    const Vector4 other{1, 2, 3, 0};
    osk::Object* boxedOther = osk::Box(Vector4::GetClass(), &other);
    // The lookup starts from Object's Equals and asks which method a Vector3 has in its place, as
    // a virtual call would.
    const osk::Method* equals = osk::GetVirtualMethod(vector3, FindMethod(osk::Corlib().object, "Equals", 1));
    ASSERT_NE(equals, nullptr);
    // A second box with the same value: comparing references would answer false, so a true result
    // shows that the contents were compared.
    void* same[] = {osk::Box(vector3, &a)};
    void* different[] = {boxedOther};
    void* none[] = {nullptr};
    // The boxes live on this thread's stack only: a collection must leave them intact.
    osk::Collect();
    // The instance handed to a value type's method is the data inside the box, hence the Unbox,
    // whereas the argument is the boxed object itself.
    EXPECT_TRUE(*static_cast<bool*>(osk::Unbox(osk::Invoke(equals, osk::Unbox(boxedA), same, nullptr))));
    EXPECT_FALSE(*static_cast<bool*>(osk::Unbox(osk::Invoke(equals, osk::Unbox(boxedA), different, nullptr))));
    EXPECT_FALSE(*static_cast<bool*>(osk::Unbox(osk::Invoke(equals, osk::Unbox(boxedA), none, nullptr))));
}
