// The Metal plug-in interface as a plug-in sees it: found in the registry under both identifiers,
// answering for the device, its command buffer, pass and surfaces.
#include <gtest/gtest.h>
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"

namespace
{
class MetalPluginInterfaceTest : public MetalDeviceTest
{
protected:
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
        ASSERT_NE(metal->MetalBundle, nullptr);
        EXPECT_EQ(metal->MetalBundle(), GetMetalShellServices().getMetalBundle());
    }
    EXPECT_NE(Find(kMetalPluginInterfaceGUID), Find(kMetalPluginInterfaceV2GUID));
}

TEST_F(MetalPluginInterfaceTest, TheEncoderExistsOnlyInsideAPassAndEndingItLeavesTheBackBufferPending)
{
    MetalPluginInterface* metal = Find(kMetalPluginInterfaceGUID);
    ASSERT_NE(metal, nullptr);
    NSAutoreleasePool pool;
    m_Device->BeginFrame();
    EXPECT_EQ(metal->CurrentCommandEncoder(), nullptr) << "nil outside a render pass";
    EXPECT_EQ(metal->CurrentRenderPassDescriptor(), nullptr);
    MTLCommandBuffer* commandBuffer = metal->CurrentCommandBuffer();
    ASSERT_NE(commandBuffer, nullptr);
    EXPECT_EQ(commandBuffer, m_Device->GetCommandContext().GetCommandBuffer(false));

    m_Device->BeforeDrawCall();
    ASSERT_NE(metal->CurrentCommandEncoder(), nullptr);
    EXPECT_EQ(metal->CurrentCommandEncoder(), m_Device->GetCommandContext().GetRenderEncoder());
    MTLRenderPassDescriptor* copy = metal->CurrentRenderPassDescriptor();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m_Device->GetCommandContext().GetRenderPassDescriptor()) << "a copy, the caller's to release";
    copy->release();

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
    MTLTexture* drawable = GetMetalShellServices().acquireMainDrawableTexture();
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(metal->RenderSurfaceFromHandle(backBuffer), backBuffer);
    EXPECT_EQ(metal->TextureFromRenderSurface(backBuffer), drawable);
    EXPECT_EQ(metal->StencilTextureFromRenderSurface(backBuffer), nullptr) << "a colour surface has no stencil";

    RenderSurfaceBase* color =
        m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 4, 4, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* depth = m_Device->CreateRenderDepthSurface(0, 4, 4, 1, 1, 2, 2, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(metal->TextureFromRenderSurface(color), AsMetalSurface(color)->mainTexture);
    EXPECT_EQ(metal->AATextureFromRenderSurface(color), AsMetalSurface(color)->resolveTexture);
    EXPECT_EQ(metal->AATextureFromRenderSurface(depth), nullptr) << "a depth surface has no resolve texture";
    EXPECT_EQ(metal->StencilTextureFromRenderSurface(depth), AsMetalSurface(depth)->stencilTexture);
    EXPECT_EQ(metal->TextureFromRenderSurface(nullptr), nullptr);
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    m_Device->PresentFrame();
}
} // namespace
