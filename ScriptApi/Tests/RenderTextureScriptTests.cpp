// Render textures made from script code on the null device: descriptor validation before anything
// native is made, the depth-bits table, the size-and-format and copy constructors, the
// descriptor assigned last by the mip-count constructor, and the native setters' refusals.
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/RenderTexture.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// Runs the script-side render texture constructors and setters and compares the result with the
// engine texture behind the script object. A test allocates a bare script object, runs one
// constructor on it, and asks Native for the bound texture, which also notes its id for the
// tear-down. The fixture opens up the device capabilities so that a test can forbid a single
// format by clearing its entry. Tear-down runs in reverse: textures first, then a device made
// here, then the saved capabilities.
class RenderTextureScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // Copied before a device is made and before the edits below, so the tear-down puts back
        // exactly what was there.
        m_SavedCaps = GetGraphicsCaps();
        m_HadDevice = IsGfxDevice();
        if (!m_HadDevice)
        {
            ASSERT_TRUE(CreateNullGfxDevice());
        }
        // With all bits set, each format passes each usage test. A refusal in a test then comes
        // from the one entry that the test clears.
        for (uint32_t& usage : GetGraphicsCaps().formatUsage)
            usage = ~0u;
        // Well above the largest side used here, 256, so size limits play no part in the refusals.
        GetGraphicsCaps().maxRenderTextureSize = 4096;
    }
    void TearDown() override
    {
        // Ids are kept instead of pointers because a test may have destroyed a texture itself, as
        // the mip test does with its copy. The lookup then gives null and the entry is skipped.
        for (int32_t id : m_Natives)
            if (::Object* native = ::Object::IDToPointer(id))
                DestroySingleObject(native);
        // A device that existed before the test is left running; one made in SetUp goes only after
        // the textures.
        if (!m_HadDevice)
            DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
        EngineObjectsTest::TearDown();
    }
    te::RenderTexture* Allocate()
    {
        // Allocates without running a constructor. The object stays unbound until one of the Ctor
        // functions gives it an engine texture.
        return static_cast<te::RenderTexture*>(osk::AllocateObject(te::RenderTexture::GetClass()));
    }
    // The engine texture behind the script object (null when unbound); noted for the tear-down.
    ::RenderTexture* Native(te::RenderTexture* texture)
    {
        // The texture itself must not be null, because m_CachedPtr is read without a check; only
        // the engine side may be missing.
        auto* native = reinterpret_cast<::RenderTexture*>(texture->m_CachedPtr);
        if (native != nullptr)
            m_Natives.push_back(native->GetInstanceID());
        return native;
    }
    static te::RenderTextureDescriptor Descriptor(int32_t depthBits = 24)
    {
        te::RenderTextureDescriptor desc{};
        // Valid as it stands, so a test can change one field and know that a refusal comes from
        // that field.
        desc.Ctor(64, 32, kFormatRGBA8_UNorm, depthBits, 1);
        return desc;
    }

    GraphicsCaps m_SavedCaps;
    bool m_HadDevice = false;
    std::vector<int32_t> m_Natives;
};

TEST_F(RenderTextureScriptTest, BadDescriptorsRaiseBeforeAnythingNativeIsMade)
{
    const struct
    {
        const char* what;
        void (*change)(te::RenderTextureDescriptor&);
        const char* parameter; // a part of the message; null: accepted
    } cases[] = {
        {"samples 8", [](te::RenderTextureDescriptor& d) { d.sampleCount = 8; }, nullptr},
        {"samples 2", [](te::RenderTextureDescriptor& d) { d.sampleCount = 2; }, nullptr},
        {"samples 3", [](te::RenderTextureDescriptor& d) { d.sampleCount = 3; }, "msaaSamples"},
        {"samples 16", [](te::RenderTextureDescriptor& d) { d.sampleCount = 16; }, "msaaSamples"},
        {"width 0", [](te::RenderTextureDescriptor& d) { d.width = 0; }, "width must"},
        {"height -1", [](te::RenderTextureDescriptor& d) { d.height = -1; }, "height must"},
        {"volume depth 0", [](te::RenderTextureDescriptor& d) { d.volumeDepth = 0; }, "volumeDepth must"},
    };
    // The live count is global and may include textures from elsewhere, so only the difference is
    // compared.
    const int liveBefore = ::RenderTexture::GetLiveCount();
    for (const auto& c : cases)
    {
        // Built anew for each case, so that one case's bad field does not carry over into the
        // next.
        te::RenderTextureDescriptor desc = Descriptor();
        c.change(desc);
        te::RenderTexture* texture = Allocate();
        const RaisedScriptException raised = CatchScriptException([&] { te::RenderTexture::CtorWithDescriptor(texture, desc); });
        ::RenderTexture* native = Native(texture);
        if (c.parameter == nullptr)
        {
            // An empty class name means that nothing was raised.
            EXPECT_EQ("", raised.className) << c.what << ": " << raised.message;
            ASSERT_NE(nullptr, native) << c.what;
            EXPECT_EQ(desc.sampleCount, native->GetRenderTextureDesc().antiAliasing);
        }
        else
        {
            EXPECT_EQ("System.ArgumentException", raised.className) << c.what;
            EXPECT_NE(std::string::npos, raised.message.find(c.parameter)) << c.what << ": " << raised.message;
            EXPECT_EQ(nullptr, native) << c.what << ": the object stays unbound";
        }
    }
    // Of the seven cases, 8 and 2 samples are accepted, hence plus two. A refused case that made a
    // texture and dropped it without destroying it would show up here.
    EXPECT_EQ(liveBefore + 2, ::RenderTexture::GetLiveCount()) << "only the accepted descriptors made textures";

    // A format the device cannot render to is refused first.
    GetGraphicsCaps().formatUsage[kFormatRGBA8_UNorm] = 0;
    // The descriptor is the unchanged valid one, so the exception can only come from the format
    // entry cleared above.
    te::RenderTexture* texture = Allocate();
    EXPECT_EQ("System.ArgumentException",
              CatchScriptException([&] { te::RenderTexture::CtorWithDescriptor(texture, Descriptor()); }).className);
    EXPECT_EQ(nullptr, Native(texture));
}

TEST_F(RenderTextureScriptTest, DepthBitsGoThroughTheTable)
{
    // Bits above 16 take index 2 and report 24, bits from 1 to 16 take index 1 and report 16, and
    // zero or less means no depth. So 17 goes in and 24 comes back.
    const struct
    {
        int32_t bits, index, reported;
    } cases[] = {{24, 2, 24}, {17, 2, 24}, {16, 1, 16}, {1, 1, 16}, {0, 0, 0}, {-5, 0, 0}};
    for (const auto& c : cases)
    {
        const te::RenderTextureDescriptor desc = Descriptor(c.bits);
        EXPECT_EQ(c.index, desc.depthIndex) << c.bits;
        EXPECT_EQ(c.reported, desc.get_depthBufferBits()) << c.bits;
        EXPECT_EQ(130, desc.flags);
        EXPECT_EQ(2, desc.dimension);
        EXPECT_EQ(2, desc.shadowSamplingMode);
    }
    te::RenderTextureDescriptor bad = Descriptor();
    // The constructor gives indices 0 to 2 for the cases above. Writing the field directly goes
    // past the table, and the getter must raise instead of reading beyond it.
    bad.depthIndex = 3;
    EXPECT_EQ("System.IndexOutOfRangeException", CatchScriptException([&] { bad.get_depthBufferBits(); }).className);
    te::RenderTextureDescriptor srgb{};
    srgb.Ctor(8, 8, kFormatRGBA8_SRGB, 0, 1);
    // The sRGB format adds 4 to the 130 that the plain format gave.
    EXPECT_EQ(134, srgb.flags);
}

TEST_F(RenderTextureScriptTest, TheSizeConstructorSetsTheTextureAndItsDepth)
{
    // The native depth format follows the same steps as the descriptor's index: 32 bits gives 2
    // just as 24 does, and -5 gives 0.
    const struct
    {
        int32_t bits;
        uint32_t depthFormat;
    } cases[] = {{16, 1}, {24, 2}, {-5, 0}, {32, 2}};
    for (const auto& c : cases)
    {
        te::RenderTexture* texture = Allocate();
        te::RenderTexture::CtorWithGraphicsFormat(texture, 128, 64, c.bits, kFormatRGBA8_SRGB);
        ::RenderTexture* native = Native(texture);
        ASSERT_NE(nullptr, native);
        const RenderTextureDesc& desc = native->GetRenderTextureDesc();
        EXPECT_EQ(128, desc.width);
        EXPECT_EQ(64, desc.height);
        EXPECT_EQ(c.depthFormat, desc.depthFormat) << c.bits;
        EXPECT_EQ(kFormatRGBA8_SRGB, desc.colorFormat);
        // The caller passes no flag for this; it follows from the sRGB colour format.
        EXPECT_NE(0u, desc.flags & kRTFlagSRGB);
        EXPECT_NE(0u, desc.flags & kRTFlagCreatedFromScript);
        EXPECT_EQ(128, te::RenderTexture::get_width(texture));
    }

    te::RenderTexture* texture = Allocate();
    te::RenderTexture::CtorWithGraphicsFormat(texture, 256, 256, 24, kFormatRGBA8_UNorm);
    ::RenderTexture* native = Native(texture);
    // The setters refuse only once the texture has been created, so this must succeed before the
    // log is checked.
    ASSERT_TRUE(native->Create());
    LogCapture capture;
    // The width is already 256, yet the call is still logged: the refusal depends on the created
    // state and not on whether the value changes.
    te::RenderTexture::set_width(texture, 256);
    EXPECT_TRUE(capture.Contains("Setting width of already created render texture is not supported!"));
    te::RenderTexture::set_descriptor(texture, Descriptor());
    EXPECT_TRUE(capture.Contains("Setting render texture desc of already created render texture is not supported!"));
    te::RenderTexture::SetSRGBReadWrite(texture, true);
    EXPECT_TRUE(capture.Contains("Setting sRGB mode of already created render texture is not supported!"));
    // Descriptor() has a width of 64, so 256 shows that the refused descriptor was not applied
    // either.
    EXPECT_EQ(256, native->GetRenderTextureDesc().width);
    // The plain format starts without this flag, so a clear bit shows that the refused call
    // changed nothing.
    EXPECT_EQ(0u, native->GetRenderTextureDesc().flags & kRTFlagSRGB);
    native->Release();

    // A format the device cannot render to: logged, and the object stays unbound.
    GetGraphicsCaps().formatUsage[kFormatRGBA16_SFloat] = 0;
    te::RenderTexture* refused = Allocate();
    LogCapture refusal;
    // This constructor reports an unsupported format in the log, whereas the descriptor
    // constructor raises an exception for it.
    te::RenderTexture::CtorWithGraphicsFormat(refused, 8, 8, 0, kFormatRGBA16_SFloat);
    EXPECT_EQ(nullptr, Native(refused));
    EXPECT_TRUE(refusal.Contains("Texture creation failed."));
}

TEST_F(RenderTextureScriptTest, TheMipConstructorAssignsTheDescriptorLastAndCopiesKeepIt)
{
    te::RenderTexture* texture = Allocate();
    te::RenderTexture::CtorWithGraphicsFormatAndMips(texture, 64, 64, 16, kFormatRGBA8_UNorm, 4);
    ::RenderTexture* native = Native(texture);
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(4, native->GetRenderTextureDesc().mipCount);
    EXPECT_EQ(1u, native->GetRenderTextureDesc().depthFormat);
    const te::RenderTextureDescriptor read = te::RenderTexture::get_descriptor(texture);
    EXPECT_EQ(4, read.mipCount);
    EXPECT_EQ(64, read.width);
    // The 16 bits are stored as depth format 1 and turned back into 16 on reading, so the value
    // survives the round trip.
    EXPECT_EQ(16, read.get_depthBufferBits());

    te::RenderTexture* copy = Allocate();
    te::RenderTexture::CtorWithTexture(copy, texture);
    ::RenderTexture* copied = Native(copy);
    ASSERT_NE(nullptr, copied);
    // The copy must own a separate engine texture; sharing one would let destroying either break
    // the other.
    EXPECT_NE(native, copied);
    EXPECT_EQ(4, copied->GetRenderTextureDesc().mipCount);
    EXPECT_EQ(native->GetRenderTextureDesc().colorFormat, copied->GetRenderTextureDesc().colorFormat);

    te::RenderTexture* fromNull = Allocate();
    EXPECT_EQ("System.ArgumentNullException",
              CatchScriptException([&] { te::RenderTexture::CtorWithTexture(fromNull, nullptr); }).className);
    // A destroyed texture counts as null.
    DestroySingleObject(copied);
    te::RenderTexture* fromDestroyed = Allocate();
    EXPECT_EQ("System.ArgumentNullException",
              CatchScriptException([&] { te::RenderTexture::CtorWithTexture(fromDestroyed, copy); }).className);
    EXPECT_EQ(nullptr, Native(fromDestroyed));
}
} // namespace

namespace
{
TEST_F(RenderTextureScriptTest, InstanceCallsOnANullOrDestroyedTextureRaise)
{
    te::RenderTexture* destroyed = Allocate();
    te::RenderTexture::CtorWithGraphicsFormat(destroyed, 8, 8, 0, kFormatRGBA8_UNorm);
    ::RenderTexture* native = reinterpret_cast<::RenderTexture*>(destroyed->m_CachedPtr);
    // The pointer is read directly and not through Native, since the texture is destroyed at once
    // and the tear-down has nothing to do for it.
    ASSERT_NE(nullptr, native);
    DestroySingleObject(native);
    // Lambdas without captures convert to plain function pointers, so getters and setters fit one
    // table. The setters get valid arguments, which leaves the texture as the only reason to
    // raise.
    void (*const calls[])(te::RenderTexture*) = {
        [](te::RenderTexture* t) { te::RenderTexture::get_width(t); },
        [](te::RenderTexture* t) { te::RenderTexture::set_height(t, 4); },
        [](te::RenderTexture* t) { te::RenderTexture::set_depth(t, 24); },
        [](te::RenderTexture* t) { te::RenderTexture::set_graphicsFormat(t, kFormatRGBA8_UNorm); },
        [](te::RenderTexture* t) { te::RenderTexture::SetSRGBReadWrite(t, true); },
        [](te::RenderTexture* t) { te::RenderTexture::get_descriptor(t); },
    };
    // The cast gives both list elements the same type; a bare nullptr beside a pointer would not
    // let the loop's list type be deduced.
    for (te::RenderTexture* self : {static_cast<te::RenderTexture*>(nullptr), destroyed})
        for (size_t i = 0; i < sizeof(calls) / sizeof(calls[0]); ++i)
            EXPECT_EQ("System.NullReferenceException", CatchScriptException([&] { calls[i](self); }).className)
                << i << (self == nullptr ? " (null)" : " (destroyed)");
}
} // namespace
