// Command buffers attached to a light's events: each list holds one reference, a render job's
// record keeps the buffers it was given while the light's lists change, a copy of the record
// holds the very same buffers, and destroying the light lets its buffers go.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// Each buffer starts with one reference, the fixture's own, so the expected counts are 1 plus the
// number of lists that hold the buffer.
class LightCommandBufferTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        m_Shadows = RenderingCommandBuffer::Create(kMemRenderer, "Shadows");
        m_Mask = RenderingCommandBuffer::Create(kMemRenderer, "Mask");
    }
    void TearDown() override
    {
        m_Shadows->Release();
        m_Mask->Release();
        UnloadTestFixture::TearDown();
    }
    Light& AddLight(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        return *static_cast<Light*>(AddComponent(go, TypeOf<Light>()));
    }
    // Takes the record instead of the light, so a record kept by a job and the light's current one
    // can be compared.
    static size_t CountOf(const SharedLightData& data, int lightEvent)
    {
        return data.GetLightEvents().GetCommandBuffers(lightEvent).size();
    }

    RenderingCommandBuffer* m_Shadows = nullptr;
    RenderingCommandBuffer* m_Mask = nullptr;
};

TEST_F(LightCommandBufferTest, EveryEventKeepsItsBuffersAndTheirShadowPassMasks)
{
    Light& light = AddLight("Sun");
    // kLightEventCount is therefore the first index without a list, which the refused call below
    // relies on.
    ASSERT_EQ(kLightEventCount, light.GetLightData().GetLightEvents().GetEventCount());
    EXPECT_TRUE(light.AddCommandBuffer(kLightEventBeforeShadowMapPass, m_Shadows, 64 << 2));
    EXPECT_TRUE(light.AddCommandBuffer(kLightEventAfterScreenspaceMask, m_Mask, 0xFFFFFFFFu));
    EXPECT_EQ(2, m_Shadows->GetRefCount()) << "ours and the list's";
    const RenderEventsContext& events = light.GetLightData().GetLightEvents();
    ASSERT_EQ(1u, events.GetCommandBuffers(kLightEventBeforeShadowMapPass).size());
    EXPECT_EQ(m_Shadows, events.GetCommandBuffers(kLightEventBeforeShadowMapPass)[0]);
    EXPECT_EQ(uint32_t(64 << 2), events.GetCommandBufferFlags(kLightEventBeforeShadowMapPass)[0]);
    EXPECT_EQ(2u, events.GetCommandBufferCount());

    {
        LogCapture capture;
        // A refused buffer must take no reference, so the count stays at 2 after both calls.
        EXPECT_FALSE(light.AddCommandBuffer(kLightEventCount, m_Shadows, 1)) << "no such event";
        EXPECT_FALSE(light.AddCommandBuffer(kLightEventBeforeShadowMap, nullptr, 1));
        EXPECT_EQ(2, m_Shadows->GetRefCount());
    }

    light.RemoveCommandBuffer(kLightEventBeforeShadowMapPass, m_Shadows);
    EXPECT_EQ(1, m_Shadows->GetRefCount());
    // The lists are asked for through the light again rather than through events: a change may
    // move the light to another record, as the next test shows.
    EXPECT_EQ(1u, light.GetLightData().GetLightEvents().GetCommandBufferCount());
    light.RemoveAllCommandBuffers();
    EXPECT_EQ(1, m_Mask->GetRefCount());
    EXPECT_EQ(0u, light.GetLightData().GetLightEvents().GetCommandBufferCount());
}

TEST_F(LightCommandBufferTest, AJobsRecordKeepsItsBuffersWhileTheLightsListsChange)
{
    Light& light = AddLight("Spot");
    light.AddCommandBuffer(kLightEventBeforeShadowMap, m_Shadows, 1024);
    SharedLightData* held = light.GetSharedLightData();
    // This second reference makes the record shared. The next change must then go into a copy, or
    // the job would see its lists change under it.
    held->AddRef(); // a render job's reference

    light.AddCommandBuffer(kLightEventAfterShadowMap, m_Mask, 1024);
    ASSERT_NE(held, light.GetSharedLightData()) << "the light attaches into a record of its own";
    EXPECT_EQ(0u, CountOf(*held, kLightEventAfterShadowMap));
    EXPECT_EQ(1u, CountOf(light.GetLightData(), kLightEventAfterShadowMap));
    // The copy holds the very buffer the job's record holds, with a reference of its own.
    ASSERT_EQ(1u, CountOf(light.GetLightData(), kLightEventBeforeShadowMap));
    EXPECT_EQ(m_Shadows, light.GetLightData().GetLightEvents().GetCommandBuffers(kLightEventBeforeShadowMap)[0]);
    EXPECT_EQ(3, m_Shadows->GetRefCount()) << "ours, the job record's list and the light's";

    // Clears the lists of the light's own record alone, so the count of m_Shadows falls from 3 to
    // 2 and the held record keeps its entry.
    light.RemoveAllCommandBuffers();
    EXPECT_EQ(1u, CountOf(*held, kLightEventBeforeShadowMap)) << "the job still finds its buffer";
    EXPECT_EQ(2, m_Shadows->GetRefCount());
    // The light has moved to another record, so this drops the last reference and the record goes,
    // together with the reference its list held.
    held->Release();
    EXPECT_EQ(1, m_Shadows->GetRefCount()) << "the job's record let its buffer go";
    EXPECT_EQ(1, m_Mask->GetRefCount());
}

TEST_F(LightCommandBufferTest, DestroyingTheLightLetsItsBuffersGo)
{
    Light& light = AddLight("Lamp");
    light.AddCommandBuffer(kLightEventBeforeShadowMap, m_Shadows, 63);
    // References are counted per list entry, not per light: the same buffer under two events gives
    // 1 + 2 = 3, and both must be returned when the game object goes.
    light.AddCommandBuffer(kLightEventBeforeShadowMapPass, m_Shadows, 1);
    EXPECT_EQ(3, m_Shadows->GetRefCount());
    DestroyObjectHighLevel(&light.GetGameObject());
    EXPECT_EQ(1, m_Shadows->GetRefCount());
}
} // namespace
