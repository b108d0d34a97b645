// The bodies behind the math, random, time, screen, display and format calls are registered by
// name and found by the full signatures that script code resolves.
#include <gtest/gtest.h>
#include <cstdint>
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Export/Graphics/DisplayBindings.h"
#include "Runtime/Export/Graphics/GraphicsFormatUtilityBindings.h"
#include "Runtime/Export/Math/MathBindings.h"
#include "Runtime/Export/Math/RandomBindings.h"
#include "Runtime/Export/Application/ScreenBindings.h"
#include "Runtime/Export/Application/TimeBindings.h"

namespace
{
// Turns a pointer to a function of any signature into one common pointer type, so that bodies with
// different parameters fit into one table and can be compared with what the lookup returns.
template <class F>
const void* Address(F function)
{
    return reinterpret_cast<const void*>(function);
}
} // namespace

TEST(MathInternalCalls, FullSignaturesFindTheBodiesRegisteredByName)
{
    // A signature is the full class name, two colons, the method and the full names of its
    // parameter types, with & after a type passed by reference. The strings must match what script
    // code asks for to the letter.
    const struct
    {
        const char* signature;
        const void* body;
    } calls[] = {
        {"TevraEngine.Random::Range(System.Single,System.Single)", Address(&Random_Range)},
        {"TevraEngine.Random::RandomRangeInt(System.Int32,System.Int32)", Address(&Random_RandomRangeInt)},
        {"TevraEngine.Random::get_value()", Address(&Random_get_value)},
        {"TevraEngine.Random::get_insideUnitSphere_Injected(TevraEngine.Vector3&)",
         Address(&Random_get_insideUnitSphere_Injected)},
        {"TevraEngine.Random::GetRandomUnitCircle(TevraEngine.Vector2&)", Address(&Random_GetRandomUnitCircle)},
        {"TevraEngine.Random::InitState(System.Int32)", Address(&Random_InitState)},
        {"TevraEngine.Vector3::Slerp_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&,System.Single,TevraEngine."
         "Vector3&)",
         Address(&Vector3_Slerp_Injected)},
        {"TevraEngine.Quaternion::LookRotation_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&,TevraEngine."
         "Quaternion&)",
         Address(&Quaternion_LookRotation_Injected)},
        {"TevraEngine.Mathf::GammaToLinearSpace(System.Single)", Address(&Mathf_GammaToLinearSpace)},
        {"TevraEngine.Time::set_timeScale(System.Single)", Address(&Time_set_timeScale)},
        {"TevraEngine.Screen::get_safeArea_Injected(TevraEngine.Rect&)", Address(&Screen_get_safeArea_Injected)},
        {"TevraEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
         Address(&Display_RelativeMouseAtImpl)},
        {"TevraEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat(TevraEngine."
         "TextureFormat)",
         Address(&GraphicsFormatUtility_IsCompressedTextureFormat)},
    };
    // Comparing addresses catches a name that is not registered as well as one bound to another
    // body. The signature is printed because the addresses would not tell which row failed.
    for (const auto& call : calls)
        EXPECT_EQ(osk::FindInternalCall(call.signature), call.body) << call.signature;
}

TEST(MathInternalCalls, RelativeMousePositionIsAlwaysZero)
{
    // The values start away from zero, so the checks below show that the call writes both outputs
    // and does not just leave them alone.
    int32_t x = 7;
    int32_t y = 9;
    EXPECT_EQ(Display_RelativeMouseAtImpl(100, 200, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(MathInternalCalls, CompressedTextureFormatsAreTheFourStatedRanges)
{
    // The ranges are 10 to 12, 24 to 34, 41 to 53 and 64 to 71. Each is tested at both ends and at
    // the neighbours just outside, such as 9 and 13 for the first, so a bound that is off by one
    // fails. The last three rows are values far from the edges, including a negative one.
    const struct
    {
        int32_t format;
        bool compressed;
    } cases[] = {{9, false},  {10, true},  {12, true},  {13, false}, {23, false},       {24, true},  {34, true},
                 {35, false}, {40, false}, {41, true},  {53, true},  {54, false},       {63, false}, {64, true},
                 {71, true},  {72, false}, {-1, false}, {0, false},  {INT32_MAX, false}};
    for (const auto& c : cases)
        EXPECT_EQ(GraphicsFormatUtility_IsCompressedTextureFormat(c.format), c.compressed) << c.format;
}
