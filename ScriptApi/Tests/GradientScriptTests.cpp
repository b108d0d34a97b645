// The script gradient: it owns the native gradient the engine makes for it, frees it when
// collected, and compares with other gradients through the engine.
#include <gtest/gtest.h>
#include <cstdint>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Gradient.h"
#include "Runtime/Math/Gradient.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

te::Gradient* NewGradient()
{
    auto* gradient = static_cast<te::Gradient*>(osk::AllocateObject(te::Gradient::GetClass()));
    te::Gradient::Ctor(gradient);
    return gradient;
}

// A class derived from the gradient, as a game script may declare it.
struct Ramp : te::Gradient
{
    OSK_CLASS(te::Gradient);
};

OSK_DEFINE_CLASS(Ramp, te::kCoreModuleImageName, "GradientTests")
{
    d.Sealed();
}

TEST(ScriptGradient, EachGradientOwnsItsNativeGradientAndHashesItsAddress)
{
    te::Gradient* a = NewGradient();
    te::Gradient* b = NewGradient();
    ASSERT_NE(a->m_NativePtr, nullptr);
    ASSERT_NE(b->m_NativePtr, nullptr);
    EXPECT_NE(a->m_NativePtr, b->m_NativePtr);
    EXPECT_EQ(te::Gradient::GetHashCode(a), static_cast<int32_t>(reinterpret_cast<uintptr_t>(a->m_NativePtr)));
    osk::Collect();
    EXPECT_EQ(te::Gradient::GetHashCode(a), static_cast<int32_t>(reinterpret_cast<uintptr_t>(a->m_NativePtr)));
}

TEST(ScriptGradient, GradientsCompareByReferenceThenThroughTheEngine)
{
    te::Gradient* a = NewGradient();
    te::Gradient* b = NewGradient();
    // Two default gradients: the engine compares their keys.
    EXPECT_TRUE(te::Gradient::EqualsGradient(a, b));
    EXPECT_TRUE(te::Gradient::Equals(a, b));
    EXPECT_TRUE(te::Gradient::Equals(a, a));
    EXPECT_FALSE(te::Gradient::Equals(a, nullptr));
    EXPECT_FALSE(te::Gradient::EqualsGradient(a, nullptr));
    EXPECT_FALSE(te::Gradient::Equals(a, osk::NewString("gradient")));
    // Another run-time class compares unequal without asking the engine.
    auto* ramp = static_cast<Ramp*>(osk::AllocateObject(Ramp::GetClass()));
    te::Gradient::Ctor(ramp);
    EXPECT_FALSE(te::Gradient::Equals(a, ramp));
    EXPECT_TRUE(te::Gradient::EqualsGradient(a, ramp));
}

TEST(ScriptGradient, DistinctGradientsTakeTheEnginesAnswer)
{
    te::Gradient* a = NewGradient();
    te::Gradient* b = NewGradient();
    auto* native = static_cast<::Gradient*>(b->m_NativePtr);
    const GradientColorKey keys[2] = {{ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0.0f}, {ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f}};
    native->SetColorKeys(keys, 2);
    EXPECT_FALSE(te::Gradient::EqualsGradient(a, b)) << "different keys";
    EXPECT_FALSE(te::Gradient::Equals(a, b));
    static_cast<::Gradient*>(a->m_NativePtr)->SetColorKeys(keys, 2);
    EXPECT_TRUE(te::Gradient::EqualsGradient(a, b)) << "equal keys in two native gradients";
}

TEST(ScriptGradient, ADerivedClassObjectIsUnequalWithoutAskingTheEngine)
{
    // Without a native gradient the engine would refuse the comparison with an exception.
    auto* bare = static_cast<te::Gradient*>(osk::AllocateObject(te::Gradient::GetClass()));
    auto* ramp = static_cast<Ramp*>(osk::AllocateObject(Ramp::GetClass()));
    te::Gradient::Ctor(ramp);
    bool result = true;
    EXPECT_EQ(CatchScriptException([&] { result = te::Gradient::Equals(bare, ramp); }).className, "");
    EXPECT_FALSE(result);
    EXPECT_EQ(CatchScriptException([&] { te::Gradient::EqualsGradient(bare, ramp); }).className,
              "System.ArgumentNullException")
        << "the same pair compared as gradients reaches the engine";
}

TEST(ScriptGradient, AGradientWithoutANativeGradientIsRefusedByTheEngine)
{
    auto* bare = static_cast<te::Gradient*>(osk::AllocateObject(te::Gradient::GetClass()));
    EXPECT_EQ(CatchScriptException([&] { te::Gradient::Cleanup(bare); }).className, "System.ArgumentNullException");
    // The finaliser swallows the refusal: it has nowhere to go on the finaliser thread.
    te::Gradient::Finalize(bare);
}
} // namespace
