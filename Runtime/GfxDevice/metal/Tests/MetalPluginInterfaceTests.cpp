// The Metal plug-in interface as a plug-in sees it: found in the registry under both identifiers,
// answering for the device, its command buffer, pass and surfaces.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Testing/LogCapture.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"

namespace
{
// Fixture that looks the interface up the way a plug-in does, by identifier through the registry,
// while the base fixture supplies the device whose state the answers are compared with.
class MetalPluginInterfaceTest : public MetalDeviceTest
{
protected:
    // The cast is unchecked, so the result is only meaningful for the two Metal identifiers. A
    // null result stays null through the cast, which is why the tests assert on it before calling
    // through the table.
    static MetalPluginInterface* Find(const PluginInterfaceGUID& guid)
    {
        return static_cast<MetalPluginInterface*>(GetPluginInterfaceRegistry()->FindInterface(&guid));
    }
};

TEST_F(MetalPluginInterfaceTest, BothIdentifiersGiveTheTableOfTheCurrentDevice)
{
    for (const PluginInterfaceGUID& guid : {kMetalPluginInterfaceGUID, kMetalPluginInterfaceV2GUID})
    {
        MetalPluginInterface* metal = Find(guid);
        ASSERT_NE(metal, nullptr) << "registered at start-up";
        EXPECT_EQ(metal->MetalDevice(), m_Device->GetMTLDevice());
        // The table's members are function pointers, so this one is checked for null before it is
        // called on the next line.
        ASSERT_NE(metal->MetalBundle, nullptr);
        EXPECT_EQ(metal->MetalBundle(), GetMetalShellServices().getMetalBundle());
    }
    // Each identifier has a table object of its own. A plug-in that asks for one never receives
    // the address of the other, although the functions checked above answer alike.
    EXPECT_NE(Find(kMetalPluginInterfaceGUID), Find(kMetalPluginInterfaceV2GUID));
}

TEST_F(MetalPluginInterfaceTest, TheEncoderExistsOnlyInsideAPassAndEndingItLeavesTheBackBufferPending)
{
    MetalPluginInterface* metal = Find(kMetalPluginInterfaceGUID);
    ASSERT_NE(metal, nullptr);
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    // Beginning a frame opens no encoder by itself, so both queries answer nil until
    // BeforeDrawCall has run.
    EXPECT_EQ(metal->CurrentCommandEncoder(), nullptr) << "nil outside a render pass";
    EXPECT_EQ(metal->CurrentRenderPassDescriptor(), nullptr);
    MTLCommandBuffer* commandBuffer = metal->CurrentCommandBuffer();
    ASSERT_NE(commandBuffer, nullptr);
    EXPECT_EQ(commandBuffer, m_Device->GetCommandContext().GetCommandBuffer(false));

    // BeforeDrawCall opens the pass for the pending target. No draw needs to be issued for the
    // encoder to exist.
    m_Device->BeforeDrawCall();
    ASSERT_NE(metal->CurrentCommandEncoder(), nullptr);
    EXPECT_EQ(metal->CurrentCommandEncoder(), m_Device->GetCommandContext().GetRenderEncoder());
    MTLRenderPassDescriptor* copy = metal->CurrentRenderPassDescriptor();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m_Device->GetCommandContext().GetRenderPassDescriptor()) << "a copy, the caller's to release";
    copy->release();

    // The plug-in ends the encoder behind the device's back, as it would before encoding work of
    // its own. No target is set again afterwards, so the second BeforeDrawCall shows that the
    // device still knows its target and reopens a pass for it.
    metal->EndCurrentCommandEncoder();
    EXPECT_EQ(metal->CurrentCommandEncoder(), nullptr);
    m_Device->BeforeDrawCall();
    EXPECT_NE(m_Device->GetCommandContext().GetRenderEncoder(), nullptr) << "the next draw begins a new pass";
    m_Device->PresentFrame();
}

TEST_F(MetalPluginInterfaceTest, SurfacesGiveTheirTexturesAndTheBackBufferItsDrawable)
{
    MetalPluginInterface* metal = Find(kMetalPluginInterfaceGUID);
    ASSERT_NE(metal, nullptr);
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    RenderSurfaceBase* backBuffer = m_Device->GetBackBufferColorSurface();
    ASSERT_NE(backBuffer, nullptr);
    // Taken straight from the shell as the reference value. The comparison below holds only if the
    // interface hands out this same frame's drawable and does not acquire another one.
    MTLTexture* drawable = GetMetalShellServices().acquireMainDrawableTexture();
    ASSERT_NE(drawable, nullptr);
    // A handle is the surface pointer itself, so the conversion must give back the same address.
    EXPECT_EQ(metal->RenderSurfaceFromHandle(backBuffer), backBuffer);
    EXPECT_EQ(metal->TextureFromRenderSurface(backBuffer), drawable);
    EXPECT_EQ(metal->StencilTextureFromRenderSurface(backBuffer), nullptr) << "a colour surface has no stencil";

    RenderSurfaceBase* color =
        m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 4, 4, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* depth = m_Device->CreateRenderDepthSurface(0, 4, 4, 1, 1, 2, 2, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    // The expected textures are read from the surface's own fields, so the resolve and stencil
    // comparisons also hold for a surface where such a field is null.
    EXPECT_EQ(metal->TextureFromRenderSurface(color), AsMetalSurface(color)->mainTexture);
    EXPECT_EQ(metal->AATextureFromRenderSurface(color), AsMetalSurface(color)->resolveTexture);
    EXPECT_EQ(metal->AATextureFromRenderSurface(depth), nullptr) << "a depth surface has no resolve texture";
    EXPECT_EQ(metal->StencilTextureFromRenderSurface(depth), AsMetalSurface(depth)->stencilTexture);
    // A null surface gives a null texture and is not dereferenced.
    EXPECT_EQ(metal->TextureFromRenderSurface(nullptr), nullptr);
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    m_Device->PresentFrame();
}
} // namespace

namespace
{
// What the texture-update test plug-in saw, and the pixels it hands back when asked to.
struct MetalPluginTextureUpdateSeen
{
    // Event ids in the order they arrived, which proves both the number of calls and their order.
    std::vector<int> events;
    // Copy of the record as it was on the first call, taken before the callback changed it.
    PluginCustomTextureUpdateParams atBegin;
    const uint8_t* pixels = nullptr;
};
// The callback is a plain function without a fixture, so it reports through this global. Every
// case resets it before issuing its update.
MetalPluginTextureUpdateSeen g_MetalPluginTextureUpdateSeen;

// Plays the plug-in's part. The first call stands for the begin event: it saves the record and
// then puts its pixels into it. A later call only logs its id.
void MetalPluginTextureUpdateTestCallback(int eventId, void* data)
{
    MetalPluginTextureUpdateSeen& seen = g_MetalPluginTextureUpdateSeen;
    PluginCustomTextureUpdateParams& record = *static_cast<PluginCustomTextureUpdateParams*>(data);
    // The list is still empty only on the first call, since the id is appended at the end. Saving
    // the record before writing texData is what lets the test see that the pointer arrived null.
    if (seen.events.empty())
    {
        seen.atBegin = record;
        record.texData = const_cast<uint8_t*>(seen.pixels);
    }
    seen.events.push_back(eventId);
}

TEST_F(MetalPluginInterfaceTest, TextureUpdatesHandThePluginTheTextureAndUploadWhatItGives)
{
    const TextureID id = m_Device->AllocTextureID();
    const std::vector<uint8_t> before(4 * 2 * 4, 0x10);
    m_Device->UploadTexture2D(id, 2, before.data(), int(before.size()), 4, 2, kFormatRGBA8_UNorm, 1, 0);
    std::vector<uint8_t> given(4 * 2 * 4);
    // The bytes run 1, 4, 7 up to 3 x 31 + 1 = 94, so none wraps and no two are equal. A shifted
    // or swapped texel would show.
    for (size_t i = 0; i < given.size(); ++i)
        given[i] = uint8_t(3 * i + 1);

    struct Case
    {
        uint32_t version;
        TextureID texture;
        bool givesPixels;
        std::vector<int> events;
        const std::vector<uint8_t>* after;
        const char* message;
    };
    // The version travels in eventId and picks the pair of events the plug-in receives: 0 gives 7
    // then 8, 1 gives 9 then 10, and 2 is refused with a message. The cases share one texture and
    // must keep their order: the first replaces the 0x10 fill, and the later ones expect its
    // result to survive.
    const Case cases[] = {
        {0, id, true, {7, 8}, &given, nullptr},
        {1, id, false, {9, 10}, &given, nullptr}, // no data: the texture keeps what it held
        {1, id + 1000, true, {}, &given, nullptr},
        {0, 0x100000, true, {}, &given, "Resource ID out of range in GetResource"},
        {2, id, true, {}, &given, "version 2 is not known"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        g_MetalPluginTextureUpdateSeen = MetalPluginTextureUpdateSeen();
        g_MetalPluginTextureUpdateSeen.pixels = c.givesPixels ? given.data() : nullptr;
        PluginCustomTextureUpdateParams parameters;
        parameters.eventId = c.version;
        parameters.texture = reinterpret_cast<void*>(uintptr_t(c.texture));
        parameters.userData = reinterpret_cast<void*>(uintptr_t(0x5eed));
        GfxDevice& device = *m_Device;
        // The callback takes an int and a pointer, which is not the type this entry point
        // declares, so it is cast by way of a plain function pointer. It may only be called after
        // being cast back to its real signature.
        device.IssuePluginCustomTextureUpdate(
            reinterpret_cast<GfxDevice::PluginEventCallback>(
                reinterpret_cast<void (*)()>(&MetalPluginTextureUpdateTestCallback)),
            parameters);
        EXPECT_EQ(g_MetalPluginTextureUpdateSeen.events, c.events) << c.version << " " << c.texture;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
        // Without events the saved record is still the default one, so its fields say nothing
        // about the device.
        if (!c.events.empty())
        {
            const PluginCustomTextureUpdateParams& begin = g_MetalPluginTextureUpdateSeen.atBegin;
            EXPECT_EQ(begin.width, 4u);
            EXPECT_EQ(begin.height, 2u);
            EXPECT_EQ(begin.format, uint32_t(kFormatRGBA8_UNorm));
            EXPECT_EQ(begin.bitsPerPixel, 32u);
            EXPECT_EQ(begin.texData, nullptr);
            EXPECT_EQ(begin.userData, parameters.userData) << "the plug-in's own data passes through";
        }
        std::vector<uint8_t> texels(given.size());
        TextureEntryMetal* entry = GetTextureEntryMetal(id);
        ASSERT_NE(entry, nullptr);
        // A row is 4 texels of 4 bytes, hence 16. The texels are read from the texture itself, so
        // the check does not depend on the device's readback path.
        ASSERT_TRUE(entry->texture->getBytes(texels.data(), 16, MTLRegionMake2D(0, 0, 4, 2), 0));
        EXPECT_EQ(texels, *c.after) << c.version << " " << c.texture;
    }
    m_Device->DeleteTexture(id);
    m_Device->FreeTextureID(id);
}
} // namespace
