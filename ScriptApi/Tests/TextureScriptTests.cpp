// Textures made from script code on the null device: the 2D constructors with their format
// checks, the engine exception of a failed creation, raw bytes, the fixed size, and the format
// questions scripts ask through SystemInfo and GraphicsFormatUtility.
#include <gtest/gtest.h>
#include <cstring>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/GraphicsFormatUtility.h"
#include "ScriptApi/CoreModule/SystemInfo.h"
#include "ScriptApi/CoreModule/TevraException.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/TextureFormat.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScopedInternalCallBodies.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;
using te::Experimental::Rendering::GraphicsFormatUtility;

int s_ColorSpace = 0;
int s_ColorSpaceReads = 0;

// The project's colour space as the quality settings report it to scripts.
int32_t StandInActiveColorSpace()
{
    ++s_ColorSpaceReads;
    return s_ColorSpace;
}

// Fixture for the 2D textures. It saves the caps and the colour space query, makes sure there is a
// null device, and undoes all of it after destroying the textures the test made. Script objects
// are recorded before their constructor runs, so failed ones can be examined too.
class TextureScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        m_SavedQuery = GetActiveColorSpaceQuery();
        s_ColorSpace = 1;
        // The lambda reads the variable on each call, so a test can switch colour space later
        // without installing a new query.
        SetActiveColorSpaceQuery([] { return s_ColorSpace; });
        // Remembered so that TearDown destroys the device only if this fixture created it. An
        // existing device just gets its caps refilled, which discards changes made earlier.
        m_HadDevice = IsGfxDevice();
        if (!m_HadDevice)
            ASSERT_TRUE(CreateNullGfxDevice());
        else
            FillNullGfxDeviceCaps(GetGraphicsCaps());
    }
    void TearDown() override
    {
        // Textures are destroyed before the device. Unbound objects give null and are passed over.
        for (te::Texture2D* texture : m_Textures)
            if (::Object* native = Native(texture))
                DestroySingleObject(native);
        if (!m_HadDevice)
            DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
        SetActiveColorSpaceQuery(m_SavedQuery);
        EngineObjectsTest::TearDown();
    }

    // An unchecked cast of the bound pointer: non-null means that the object is bound, not that
    // its engine class was verified. Null means creation failed or never happened.
    static ::Texture2D* Native(te::Texture2D* texture)
    {
        return reinterpret_cast<::Texture2D*>(texture->m_CachedPtr);
    }

    // Uses the constructor that takes only a size. If creation fails the exception passes through
    // here and nothing is returned, so callers get the object from m_Textures.back().
    te::Texture2D* NewTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<te::Texture2D*>(osk::AllocateObject(te::Texture2D::GetClass()));
        m_Textures.push_back(texture);
        te::Texture2D::Ctor(texture, width, height);
        return texture;
    }
    // The format is a legacy texture format number, not a GraphicsFormat. A format the device
    // refuses does not raise: the object comes back unbound, so callers have to check Native.
    te::Texture2D* NewTexture(int32_t width, int32_t height, int32_t format, int32_t mipCount, bool linear)
    {
        auto* texture = static_cast<te::Texture2D*>(osk::AllocateObject(te::Texture2D::GetClass()));
        m_Textures.push_back(texture);
        te::Texture2D::CtorFull(texture, width, height, format, mipCount, linear, nullptr);
        return texture;
    }

    // A device that samples only RGBA8, so float and compressed legacy formats are not sampled.
    static void SampleOnlyRGBA8()
    {
        // The loop variable is a reference, so the device's own table is cleared and not a copy.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = 0;
        // Each entry is a mask with one bit per usage. Setting the sample bit alone leaves even
        // RGBA8 without its other usages.
        GetGraphicsCaps().formatUsage[kFormatRGBA8_UNorm] = 1u << kUsageSample;
    }

    // A full copy, since the tests write straight into the live caps.
    GraphicsCaps m_SavedCaps;
    ActiveColorSpaceQuery m_SavedQuery = nullptr;
    bool m_HadDevice = false;
    std::vector<te::Texture2D*> m_Textures;
};

TEST_F(TextureScriptTest, ASizedTextureIsRGBA32WithAFullMipChainInSRGB)
{
    te::Texture2D* texture = NewTexture(64, 32);
    ::Texture2D* native = Native(texture);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(te::Texture::get_width(texture), 64);
    EXPECT_EQ(te::Texture::get_height(texture), 32);
    EXPECT_EQ(te::Texture2D::get_format(texture), 4);
    // The longer side decides the count: 64, 32, 16, 8, 4, 2, 1 are seven levels, the shorter side
    // staying at 1 for the last two.
    EXPECT_EQ(native->GetMipmapCount(), 7); // 64 x 32 down to 1 x 1
    EXPECT_EQ(native->GetStoredColorSpace(), 1);
    EXPECT_EQ(te::Texture::s_FullMipChain, -1);

    // Linear colour and one level, asked for explicitly.
    te::Texture2D* linear = NewTexture(8, 8, 4, 1, true);
    ASSERT_NE(Native(linear), nullptr);
    EXPECT_EQ(Native(linear)->GetMipmapCount(), 1);
    // The query still says linear colour space, so the 0 comes from the explicit linear argument.
    EXPECT_EQ(Native(linear)->GetStoredColorSpace(), 0);
}

TEST_F(TextureScriptTest, AFailedCreationRaisesTheEngineExceptionAndLeavesTheObjectUnbound)
{
    LogCapture capture;
    // The width of 20000 is what gets refused here. A refused size raises, whereas a refused
    // format only logs and leaves the object unbound.
    const RaisedScriptException raised = CatchScriptException([&] { NewTexture(20000, 4); });
    EXPECT_EQ(raised.className, "TevraEngine.TevraException");
    EXPECT_EQ(raised.message, te::kTextureCreateFailedMessage);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(m_Textures.empty());
    EXPECT_EQ(Native(m_Textures.back()), nullptr);
    // Calls on the unbound object raise the binding's null reference.
    EXPECT_EQ(CatchScriptException([&] { te::Texture::get_width(m_Textures.back()); }).className,
              "System.NullReferenceException");
}

TEST_F(TextureScriptTest, CreationRefusesGraphicsFormatsOutsideTheTable)
{
    // Values at or below zero and values past the end are both tried, because the number comes
    // from script as a plain integer and would otherwise index a table.
    for (int32_t format : {0, -3, 151, 9999})
    {
        auto* texture = static_cast<te::Texture2D*>(osk::AllocateObject(te::Texture2D::GetClass()));
        m_Textures.push_back(texture);
        // Only the base constructor runs, and the creation call is then made directly. This
        // reaches the table check without the Texture2D constructors and shows its false return,
        // which they would not pass on.
        te::Texture::Ctor(texture);
        LogCapture capture;
        EXPECT_FALSE(te::Texture2D::Internal_CreateImpl(texture, 4, 4, 1, format, 0, nullptr)) << format;
        EXPECT_EQ(Native(texture), nullptr) << format;
    }
}

TEST_F(TextureScriptTest, TheEngineExceptionCarriesItsResultCode)
{
    // Caught by hand because the test needs the exception object itself, with its class and result
    // code, and not just the name and message that the other tests compare.
    try
    {
        // The height is the largest int32_t. At 4 bytes a pixel the image would need about 32 GiB,
        // more than 32-bit size arithmetic can hold.
        NewTexture(4, 0x7FFFFFFF);
        FAIL() << "nothing raised";
    }
    catch (const osk::ScriptException& raised)
    {
        auto* exception = static_cast<te::TevraException*>(raised.GetException());
        // The static_cast above checks nothing, so the exact class is asserted before the derived
        // type's view of the object is relied on.
        ASSERT_EQ(exception->klass, te::TevraException::GetClass());
        // The field is compared as unsigned because the code has its top bit set and is negative
        // as a signed number.
        EXPECT_EQ(static_cast<uint32_t>(exception->m_HResult), 0x80004003u);
    }
}

TEST_F(TextureScriptTest, FormatsTheDeviceCannotSampleAreRefusedOrDecompressed)
{
    // The caps are narrowed before any texture is made, since the constructors consult them during
    // creation.
    SampleOnlyRGBA8();
    {
        // Half floats are neither sampled nor compressed: an error with the name, and no texture.
        LogCapture capture;
        te::Texture2D* half = NewTexture(4, 4, 17, 1, false);
        EXPECT_EQ(Native(half), nullptr);
        EXPECT_TRUE(capture.Contains("'RGBAHalf' is not supported")) << capture.Text();
        EXPECT_TRUE(capture.Contains("Texture creation failed")) << capture.Text();
    }
    {
        // A compressed format the device cannot sample is made anyway, after a warning.
        LogCapture capture;
        te::Texture2D* dxt = NewTexture(8, 8, 12, 1, false);
        // For a compressed format the missing support is only a warning, so both the warning and
        // the absence of the failure text are checked.
        EXPECT_TRUE(capture.Contains("'DXT5' is not supported on this platform. Decompressing")) << capture.Text();
        EXPECT_FALSE(capture.Contains("Texture creation failed")) << capture.Text();
        ASSERT_NE(Native(dxt), nullptr);
        // Scripts still see format 12, the one they asked for, although the warning speaks of
        // decompressing.
        EXPECT_EQ(te::Texture2D::get_format(dxt), 12);
    }
}

TEST_F(TextureScriptTest, TheGraphicsFormatCheckNamesTheFormatAndTheUsage)
{
    te::Texture2D* texture = NewTexture(4, 4);
    EXPECT_TRUE(te::Texture::CheckGraphicsFormat(texture, 8, 0)); // RGBA8_UNorm sampled
    // Both refusals below share this capture, which works because their messages name different
    // formats and usages.
    LogCapture capture;
    EXPECT_FALSE(te::Texture::CheckGraphicsFormat(texture, 7, 4)); // RGB8_UNorm is not rendered
    EXPECT_TRUE(capture.Contains("'RGB8_UNorm' is not supported for Render usage")) << capture.Text();
    // Numbers without a name are printed as digits, for the format and the usage alike, so the
    // message stays useful for bad input.
    EXPECT_FALSE(te::Texture::CheckGraphicsFormat(texture, 9999, 77));
    EXPECT_TRUE(capture.Contains("'9999' is not supported for 77 usage")) << capture.Text();
}

TEST_F(TextureScriptTest, RawBytesAreACopyOfThePixelsAsStored)
{
    te::Texture2D* texture = NewTexture(4, 2, 4, 1, false);
    ::Texture2D* native = Native(texture);
    ASSERT_NE(native, nullptr);
    SharedTextureData* data = native->GetWritableTextureData();
    // One level of 4 x 2 pixels at 4 bytes each is 32 bytes.
    ASSERT_EQ(data->GetDataSize(), 32u);
    // The values run from 0 to 31 * 7 = 217, so they fit a byte and are all different; a shifted
    // or swapped byte would be noticed. Byte 0 holds 0, which the copy check below relies on.
    for (int i = 0; i < 32; ++i)
        data->GetData()[i] = static_cast<uint8_t>(i * 7);
    osk::Array* bytes = te::Texture2D::GetRawTextureData(texture);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->length, 32);
    EXPECT_EQ(std::memcmp(osk::ArrayElements<uint8_t>(bytes), data->GetData(), 32), 0);
    // A copy: changing the array leaves the texture alone.
    osk::ArrayElements<uint8_t>(bytes)[0] = 0xEE;
    EXPECT_EQ(data->GetData()[0], 0);

    // Once the pixels live only on the device there is nothing to copy: an empty array and an error.
    native->Apply(false, true);
    // From here the pointer in `data` must not be used, because the texture no longer has pixel
    // data in memory.
    ASSERT_EQ(native->GetSharedTextureData(), nullptr);
    LogCapture capture;
    osk::Array* none = te::Texture2D::GetRawTextureData(texture);
    // The failure gives an empty array and not null, so a script can read its length without a
    // further check.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->length, 0);
    EXPECT_TRUE(capture.Contains("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player"));
    // The stored format still answers.
    EXPECT_EQ(te::Texture2D::get_format(texture), 4);
}

TEST_F(TextureScriptTest, TheSizeOfATextureIsFixed)
{
    te::Texture2D* texture = NewTexture(4, 4);
    EXPECT_EQ(CatchScriptException([&] { te::Texture::set_width(texture, 8); }).className,
              "System.NotImplementedException");
    EXPECT_EQ(CatchScriptException([&] { te::Texture::set_height(texture, 8); }).className,
              "System.NotImplementedException");
    // The setter raised without changing anything: the width is still the 4 given at construction.
    EXPECT_EQ(te::Texture::get_width(texture), 4);
}

TEST_F(TextureScriptTest, UndefinedLegacyFormatsAreRefusedBeforeTheDeviceIsAsked)
{
    for (int32_t format : {9999, 0, 37, 60, -1})
    {
        const RaisedScriptException raised = CatchScriptException([&] { te::SystemInfo::SupportsTextureFormat(format); });
        EXPECT_EQ(raised.className, "System.ArgumentException") << format;
        // The message is searched and not compared whole, so the exception may carry text around
        // the constant.
        EXPECT_NE(raised.message.find(te::kUnknownTextureFormatMessage), std::string::npos) << raised.message;
    }
    EXPECT_TRUE(te::SystemInfo::SupportsTextureFormat(4));
    EXPECT_FALSE(te::SystemInfo::SupportsTextureFormat(12)); // DXT5 on the null device
    EXPECT_FALSE(te::SystemInfo::IsKnownEnumValue(nullptr));
    // The boxed value 4 is a valid format number, but its box is a plain int32. The answer depends
    // on the boxed type as well as on the value.
    EXPECT_FALSE(te::SystemInfo::IsKnownEnumValue(osk::BoxEnum(osk::Corlib().int32, 4)));
}

TEST_F(TextureScriptTest, TheReadWriteModeChoosesTheSRGBVariant)
{
    // Must live until the last GetGraphicsFormat call, since those calls read the colour space
    // through the body registered here.
    ScopedInternalCallBodies bodies;
    bodies.Register("TevraEngine.QualitySettings::get_activeColorSpace", &StandInActiveColorSpace);
    // Legacy ARGB32 as a render target: GraphicsFormat 8 linear, 4 sRGB (only in linear space).
    const struct
    {
        int colorSpace;
        int32_t readWrite;
        int32_t expected;
    } cases[] = {
        {0, 0, 8}, {0, 1, 8}, {0, 2, 8}, {1, 0, 4}, {1, 1, 8}, {1, 2, 4}, {1, 7, 8},
    };
    for (const auto& c : cases)
    {
        s_ColorSpace = c.colorSpace;
        s_ColorSpaceReads = 0;
        // In space 0 every mode gives 8. In space 1, modes 0 and 2 give the sRGB format 4, while
        // mode 1 and the undefined mode 7 give 8, so an unknown mode falls back to linear.
        EXPECT_EQ(GraphicsFormatUtility::GetGraphicsFormat(0, c.readWrite), c.expected)
            << "space " << c.colorSpace << " mode " << c.readWrite;
        // Read whatever the mode.
        EXPECT_EQ(s_ColorSpaceReads, 1) << "mode " << c.readWrite;
    }
    EXPECT_FALSE(GraphicsFormatUtility::IsCrunchFormat(28));
    EXPECT_TRUE(GraphicsFormatUtility::IsCompressedTextureFormat(12));
    // This 4 is a GraphicsFormat, the sRGB one expected above. As a legacy format, 4 is the RGBA32
    // of the sized constructor; the two numberings must not be mixed.
    EXPECT_TRUE(GraphicsFormatUtility::IsSRGBFormat(4));
}
} // namespace
