// A light's shadow map drawn on the Metal device: its depth takes the higher precision when the
// graphics tier prefers it, and 16 bits otherwise.
#include <gtest/gtest.h>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLPixelFormat.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Shadows/ShadowMapLayout.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureDesc.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Sets up what a shadow map needs beyond the device: the object runtime, a render buffer pool and
// a spot light with shadows turned on.
class MetalShadowMapDepthTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would run on a device that failed to start.
        if (HasFatalFailure())
            return;
        StartObjectsOnThisDevice();
        // The pool is created only if none is open, and the flag records that, so TearDown closes
        // a pool only when this fixture opened it.
        m_OwnPool = !IsRenderBufferPoolOpen() && InitializeRenderBufferManager();
        m_Light = TEVRA_NEW(SharedLightData, kMemDefault)(kMemDefault);
        m_Light->Reset();
        m_Light->m_Type = kLightSpot;
        m_Light->m_Range = 10.0f;
        m_Light->m_Shadows.m_Type = 1;
        // Comes after the fields are set, since the render data is derived from them.
        m_Light->UpdateRenderData();
    }
    void TearDown() override
    {
        // The light is still null when SetUp returned early.
        if (m_Light != nullptr)
            m_Light->Release();
        // Pooled and remaining render textures go while this device is still the current one,
        // because their surfaces belong to it. Only then is the previous device restored.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        RenderTexture::ReleaseAll();
        if (m_OwnPool)
            CleanupRenderBufferManager();
        RestorePreviousDevice();
        MetalDeviceTest::TearDown();
    }

    SharedLightData* m_Light = nullptr;
    bool m_OwnPool = false;
};

TEST_F(MetalShadowMapDepthTest, TheTiersPreferredPrecisionReachesTheMapsDepth)
{
    struct Case
    {
        uint32_t depthCode; // as the shadow-map job takes it from the tier's prefer32BitShadowMaps
        uint32_t wantedDepthFormat;
        MTLPixelFormat wantedPixelFormat;
    };
    // Code 1 asks for at least 16 bits and still ends up as a 32-bit float depth without stencil.
    // Code 2 asks for at least 24 bits and gets the format with stencil, so the two cases can be
    // told apart by pixel format.
    const Case cases[] = {
        {1, kDepthFormatMin16bits, MTLPixelFormatDepth32Float},
        {2, kDepthFormatMin24bits, MTLPixelFormatDepth32Float_Stencil8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depthCode);
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        ShadowMapJobHeader* job = TEVRA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*m_Light);
        job->lightType = kLightSpot;
        job->range = 10.0f;
        job->format = kFormatShadowAuto;
        job->dimensions = GetShadowMapDimensions(kLightSpot, 64, 1);
        job->depthCode = c.depthCode;
        ShaderPassContext context;
        RenderTexture* map = RenderShadowMap(*job, context);
        // The job is finished with once the map is drawn. The map outlives it and goes back to the
        // pool separately below.
        ReleaseShadowMapJob(job);
        ASSERT_NE(nullptr, map);
        EXPECT_EQ(c.wantedDepthFormat, map->GetRenderTextureDesc().depthFormat);
        RenderSurfaceMetal* depth = AsMetalSurface(map->GetDepthSurface());
        ASSERT_NE(nullptr, depth);
        // The requested format is checked twice, in the texture's description and on the Metal
        // surface, so a mismatch shows at which step the precision was lost.
        EXPECT_EQ(int32_t(c.wantedDepthFormat), depth->depthFormat);
        ASSERT_NE(nullptr, depth->mainTexture);
        EXPECT_EQ(c.wantedPixelFormat, depth->mainTexture->pixelFormat());
        GetRenderBufferManagerPtr()->ReleaseTempBuffer(map);
        m_Device->EndFrame();
        m_Device->PresentFrame();
    }
}
} // namespace
