// Cubemaps, volume textures, 2D arrays and cube arrays made from script code on the null
// device: the engine texture each constructor makes, the colour rules of the legacy forms, the
// class's exception when the engine refuses, and the unbound object a refused format leaves.
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/TextureKinds.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace texture_kinds_script_tests
{
namespace te = TevraEngine;

// Fixture for tests that change process-wide state: the graphics caps, the colour space query and
// possibly the device. SetUp saves or notes each one and TearDown puts it back, so a test may edit
// the caps freely. Script objects made through New are remembered so that their engine textures
// can be destroyed.
class TextureKindsScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // Taken before the device branch below, which may overwrite the caps.
        m_SavedCaps = GetGraphicsCaps();
        m_SavedQuery = GetActiveColorSpaceQuery();
        // Colour space 1 is linear, the setting in which sRGB and non-sRGB textures differ. The
        // tests of the legacy forms depend on it.
        SetActiveColorSpaceQuery([] { return 1; });
        m_HadDevice = IsGfxDevice();
        // A device left by earlier code is reused, but its caps are refilled so that each test
        // starts from the null device's values. Only a device created here is destroyed in
        // TearDown.
        if (!m_HadDevice)
            ASSERT_TRUE(CreateNullGfxDevice());
        else
            FillNullGfxDeviceCaps(GetGraphicsCaps());
    }
    void TearDown() override
    {
        // Engine textures go first, while the device still exists. Objects whose creation was
        // refused have no engine texture and are skipped.
        for (te::Texture* texture : m_Textures)
            if (::Object* native = Native<::Object>(texture))
                DestroySingleObject(native);
        if (!m_HadDevice)
            DestroyGfxDevice();
        // The caps are written back after the device is gone, so the saved values are the ones
        // that remain.
        GetGraphicsCaps() = m_SavedCaps;
        SetActiveColorSpaceQuery(m_SavedQuery);
        EngineObjectsTest::TearDown();
    }
    // Reads the engine object bound to a script texture. The dynamic_cast gives null both for an
    // unbound object and for one bound to another engine class, so a non-null result proves the
    // binding and the type together.
    template <class T>
    static T* Native(te::Texture* texture)
    {
        return dynamic_cast<T*>(reinterpret_cast<::Object*>(texture->m_CachedPtr));
    }
    // Allocates the script object and runs the given constructor on it, as script code would. The
    // object is recorded before the constructor runs, because a constructor that raises never
    // returns here; tests then find the object through m_Textures.back().
    template <class T>
    T* New(const std::function<void(T*)>& construct)
    {
        auto* texture = static_cast<T*>(osk::AllocateObject(T::GetClass()));
        m_Textures.push_back(texture);
        construct(texture);
        return texture;
    }

    GraphicsCaps m_SavedCaps;
    ActiveColorSpaceQuery m_SavedQuery = nullptr;
    bool m_HadDevice = false;
    std::vector<te::Texture*> m_Textures;
};

TEST_F(TextureKindsScriptTest, EachConstructorMakesItsEngineTexture)
{
    // An explicit sRGB graphics format is kept, unlike the legacy cube form below, and is stored
    // as colour space 1.
    auto* cube = New<te::Cubemap>([](te::Cubemap* t) { te::Cubemap::CtorGraphicsFormat(t, 16, kFormatRGBA8_SRGB, 0); });
    ASSERT_NE(Native<::Cubemap>(cube), nullptr);
    EXPECT_EQ(Native<::Cubemap>(cube)->GetDataWidth(), 16);
    EXPECT_EQ(Native<::Cubemap>(cube)->GetStoredColorSpace(), 1);

    // Legacy forms of cubes and volumes are never sRGB, even in linear colour space.
    auto* legacyCube = New<te::Cubemap>([](te::Cubemap* t) { te::Cubemap::CtorLegacyNoNative(t, 8, 4, 1); });
    ASSERT_NE(Native<::Cubemap>(legacyCube), nullptr);
    EXPECT_EQ(Native<::Cubemap>(legacyCube)->GetStoredColorSpace(), 0);
    // Legacy format 4 becomes RGBA8 without sRGB. The full chain of an 8 x 8 x 8 volume is 8, 4,
    // 2, 1, hence four levels.
    auto* volume =
        New<te::Texture3D>([](te::Texture3D* t) { te::Texture3D::CtorLegacyMipChain(t, 8, 8, 8, 4, true); });
    ASSERT_NE(Native<::Texture3D>(volume), nullptr);
    EXPECT_EQ(Native<::Texture3D>(volume)->GetFormat(), kFormatRGBA8_UNorm);
    EXPECT_EQ(Native<::Texture3D>(volume)->GetMipmapCount(), 4);

    auto* array = New<te::Texture2DArray>(
        [](te::Texture2DArray* t) { te::Texture2DArray::CtorLegacyMipChainGamma(t, 4, 4, 3, 4, false); });
    ASSERT_NE(Native<::Texture2DArray>(array), nullptr);
    EXPECT_EQ(Native<::Texture2DArray>(array)->GetDataDepth(), 3);
    EXPECT_EQ(Native<::Texture2DArray>(array)->GetFormat(), kFormatRGBA8_SRGB) << "the array's gamma form is sRGB";

    // A cube array counts its depth in faces: 2 cubes of 6 faces give 12.
    auto* cubes = New<te::CubemapArray>(
        [](te::CubemapArray* t) { te::CubemapArray::CtorGraphicsFormatMips(t, 4, 2, kFormatRGBA8_UNorm, 0, 1); });
    ASSERT_NE(Native<::CubemapArray>(cubes), nullptr);
    EXPECT_EQ(Native<::CubemapArray>(cubes)->GetDataDepth(), 12);
}

TEST_F(TextureKindsScriptTest, RefusedCreationsRaiseTheirClassesMessage)
{
    // This cap concerns sizes that are not powers of two, and of the cases below only the
    // cubemap's 100 is such a size. TearDown restores it.
    GetGraphicsCaps().npotSupport = 1;
    struct Case
    {
        // Construction is deferred so that it happens inside CatchScriptException. The lambdas use
        // the fixture through New, so they must run within this test.
        std::function<void()> construct;
        const char* message;
    };
    // Each kind has its own message constant, so a constructor that raised another kind's text
    // would fail. The two array cases ask for zero slices and zero cubes.
    const Case cases[] = {
        {[&] { New<te::Cubemap>([](te::Cubemap* t) { te::Cubemap::CtorGraphicsFormatMips(t, 100, kFormatRGBA8_UNorm, 1, 8); }); },
         te::kCubemapCreateFailedMessage},
        {[&] { New<te::Texture3D>([](te::Texture3D* t) { te::Texture3D::CtorGraphicsFormatMips(t, 4096, 1, 1, kFormatRGBA8_UNorm, 0, 1); }); },
         te::kTextureCreateFailedMessage},
        {[&] { New<te::Texture2DArray>([](te::Texture2DArray* t) { te::Texture2DArray::CtorGraphicsFormatMips(t, 4, 4, 0, kFormatRGBA8_UNorm, 0, 1); }); },
         te::kTexture2DArrayCreateFailedMessage},
        {[&] { New<te::CubemapArray>([](te::CubemapArray* t) { te::CubemapArray::CtorGraphicsFormatMips(t, 4, 0, kFormatRGBA8_UNorm, 0, 1); }); },
         te::kCubemapArrayCreateFailedMessage},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        const RaisedScriptException raised = CatchScriptException(c.construct);
        EXPECT_EQ(raised.className, "TevraEngine.TevraException");
        EXPECT_EQ(raised.message, c.message);
        // New recorded the object before the constructor raised, so back() is this case's object.
        // It must stay unbound, or scripts could use a texture whose creation failed.
        EXPECT_EQ(Native<::Object>(m_Textures.back()), nullptr);
    }
}

TEST_F(TextureKindsScriptTest, AFormatTheDeviceCannotSampleLeavesTheObjectUnboundWithoutRaising)
{
    // Clearing the whole usage mask makes the format unsupported for sampling as for other uses.
    GetGraphicsCaps().formatUsage[kFormatRGBA8_UNorm] = 0;
    LogCapture capture;
    // The call is not wrapped in CatchScriptException, so an exception here would fail the test. A
    // refused format is reported through the log and the null binding alone, unlike the refused
    // sizes above.
    auto* volume = New<te::Texture3D>(
        [](te::Texture3D* t) { te::Texture3D::CtorGraphicsFormatMips(t, 4, 4, 4, kFormatRGBA8_UNorm, 0, 1); });
    EXPECT_EQ(Native<::Object>(volume), nullptr);
    EXPECT_TRUE(capture.Contains("Texture creation failed.")) << capture.Text();
}
} // namespace texture_kinds_script_tests
