// A camera's store of shadow maps lives for one render: what a render's loops stored goes back to
// the pool when the render ends.
#include <gtest/gtest.h>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include "Runtime/Camera/Tests/CameraNullDeviceFixture.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
class CameraShadowMapStoreTest : public CameraNullDeviceTest
{
protected:
    void SetUp() override
    {
        CameraNullDeviceTest::SetUp();
        // A context that already exists is used as it is; the flag makes TearDown delete only one
        // that this fixture created.
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
    }
    void TearDown() override
    {
        // The pass context is deleted between this step and the scene's teardown. To get that
        // order the method calls CameraSceneTest::TearDown itself and passes over its direct base.
        ReleaseMadeAndDevice();
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        CameraSceneTest::TearDown();
    }
    bool m_OwnContext = false;
};

TEST_F(CameraShadowMapStoreTest, TheStoreIsEmptyAndItsMapsInThePoolAfterTheRender)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    PersistentShadowMaps* store = camera.GetPersistentShadowMaps();
    ASSERT_NE(nullptr, store);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    ASSERT_NE(nullptr, pool);
    PersistentShadowMapData data;
    data.shadowMap = pool->GetTempBuffer(32, 32, 0, kFormatRGBA8_UNorm, 0, 1, 0);
    ASSERT_NE(nullptr, data.shadowMap);
    ASSERT_TRUE(StorePersistentShadowMap(*store, data, 7));
    // Buffers in use are all entries less the free ones, counted while the stored map is still
    // out. Comparing with this count instead of zero leaves room for other buffers: with 3 entries
    // and 1 free it is 2, and the render must bring it to 1.
    const int inUse = pool->GetTextureEntryCount() - pool->GetFreeTextureCount();
    camera.StandaloneRenderDefault();
    EXPECT_EQ(0u, GetPersistentShadowMapCount(*store));
    EXPECT_EQ(inUse - 1, pool->GetTextureEntryCount() - pool->GetFreeTextureCount())
        << "the stored map went back to the pool";
}
} // namespace
