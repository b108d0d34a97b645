// The interface module remains: the generated-texture builder and rectangle clipping that other
// subsystems call, and the start-up registrations of the canvas, visual-effect, immediate-mode
// GUI and UIElements remains.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Modules/UI/InterfaceRemains.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileEventScope.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/BuildGeneratedTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Collects what the pixel callback was given, in call order, so entry i of visited and entry i of
// pointers describe the same call.
struct PixelCalls
{
    std::vector<std::pair<uint32_t, uint32_t>> visited;
    uint8_t* first = nullptr;
    std::vector<uint8_t*> pointers;
};

// Writes a value that identifies the pixel: red and green carry the column and row times 40, blue
// the row-major index. In a 4-wide texture pixel (2, 1) becomes 80, 40, 6, 255. A swapped axis or
// a wrong stride therefore shows up in the bytes.
void RecordPixel(Texture2D*, uint8_t* pixel, uint32_t x, uint32_t y, uint32_t width, uint32_t, void* userData)
{
    auto* calls = static_cast<PixelCalls*>(userData);
    calls->visited.emplace_back(x, y);
    calls->pointers.push_back(pixel);
    const uint8_t value[4] = {uint8_t(x * 40), uint8_t(y * 40), uint8_t(y * width + x), 255};
    std::memcpy(pixel, value, 4);
}

// Starts the object model for each test and destroys the textures that the test built through
// Build, including when an assertion ends the test early.
class GeneratedTextureTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
    }
    Texture2D* Build(const char* name, uint32_t width, uint32_t height, bool mips, PixelCalls& calls)
    {
        Texture2D* texture = BuildGeneratedTexture(name, width, height, kFormatRGBA8_UNorm, &RecordPixel, mips, &calls);
        // Recorded before the test gets to assert anything, so TearDown finds the texture whatever
        // happens next.
        m_Textures.push_back(texture);
        return texture;
    }
    std::vector<Texture2D*> m_Textures;
};

// Checks both the visiting order and the storage layout for a texture without mips, then reads one
// pixel back from the texture's own data to show that the callback wrote into the real storage.
TEST_F(GeneratedTextureTest, EveryPixelIsVisitedRowByRowFromTheStorageStart)
{
    PixelCalls calls;
    Texture2D* texture = Build("Probe", 4, 4, false, calls);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(calls.visited.size(), 16u);
    for (uint32_t i = 0; i < 16; ++i)
    {
        // Column is i % 4 and row is i / 4, so call 6 must be for (2, 1): x runs fastest.
        EXPECT_EQ(calls.visited[i], std::make_pair(i % 4, i / 4)) << i;
        EXPECT_EQ(calls.pointers[i], calls.pointers[0] + 4 * i) << "no gap between rows";
    }
    EXPECT_STREQ(texture->GetName(), "Probe");
    EXPECT_EQ(texture->GetHideFlags(), 125u);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0);
    EXPECT_EQ(texture->GetMipmapCount(), 1);
    const SharedTextureData* data = texture->GetSharedTextureData();
    ASSERT_NE(data, nullptr);
    // Four bytes per pixel and index 1 * 4 + 2 = 6 give byte 24. Red there is 2 * 40 = 80, and the
    // blue byte two further on is the index itself.
    EXPECT_EQ(data->GetData()[4 * 6 + 0], 2 * 40); // pixel (2, 1)
    EXPECT_EQ(data->GetData()[4 * 6 + 2], 6);
}

// Also covers a null name. The callback must run for level zero only, which is 64 calls for 8 x 8,
// though the mip chain has further levels.
TEST_F(GeneratedTextureTest, WithMipsLevelZeroHoldsExactlyWhatThePixelFunctionWrote)
{
    PixelCalls calls;
    Texture2D* texture = Build(nullptr, 8, 8, true, calls);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(calls.visited.size(), 64u);
    // The levels are 8, 4, 2 and 1 pixels wide.
    EXPECT_EQ(texture->GetMipmapCount(), 4);
    const SharedTextureData* data = texture->GetSharedTextureData();
    ASSERT_NE(data, nullptr);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
        {
            const uint8_t* pixel = data->GetData() + 4 * (y * 8 + x);
            // The cast repeats the wrap in RecordPixel: column 7 gives 280, which is stored as 24.
            EXPECT_EQ(pixel[0], uint8_t(x * 40));
            EXPECT_EQ(pixel[1], uint8_t(y * 40));
            EXPECT_EQ(pixel[2], uint8_t(y * 8 + x));
        }
}

// A refused size still returns a texture object, so callers can't detect the failure by a null
// check. The signs are the logged message, which includes the texture's name, and the absence of
// callback calls.
TEST_F(GeneratedTextureTest, ARefusedSizeGetsNoPixelCalls)
{
    PixelCalls calls;
    // Must exist before Build so that the message is caught.
    LogCapture capture;
    Texture2D* texture = Build("Huge", 20000, 4, false, calls);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(calls.visited.empty());
    EXPECT_TRUE(capture.Contains("The generated texture Huge could not be made"));
}

// Rectangles are given as x, y, width, height, and ClipRect changes its first argument in place.
// Disjoint input gives an empty rectangle at the larger of the two starts on each axis, never a
// negative size.
TEST(ClipRect, OverlapsInsideRectsAndDisjointRects)
{
    struct Case
    {
        const char* what;
        Rectf rect, clip, expected;
    };
    // In the overlap case the rectangle spans x from -10 to 30 and y from 50 to 130. Cut to 0..100
    // this leaves x 0..30 and y 50..100, hence a width of 30 and a height of 50.
    const Case cases[] = {
        {"inside stays", Rectf(10, 10, 20, 20), Rectf(0, 0, 100, 100), Rectf(10, 10, 20, 20)},
        {"overlap", Rectf(-10, 50, 40, 80), Rectf(0, 0, 100, 100), Rectf(0, 50, 30, 50)},
        {"disjoint", Rectf(0, 0, 10, 10), Rectf(50, 60, 10, 10), Rectf(50, 60, 0, 0)},
        {"disjoint the other way", Rectf(50, 60, 10, 10), Rectf(0, 0, 10, 10), Rectf(50, 60, 0, 0)},
        {"clip inside", Rectf(0, 0, 100, 100), Rectf(20, 30, 5, 6), Rectf(20, 30, 5, 6)},
    };
    for (const Case& c : cases)
    {
        // Works on a copy because the cases are const and ClipRect writes to its argument.
        Rectf rect = c.rect;
        ClipRect(rect, c.clip);
        EXPECT_EQ(rect, c.expected) << c.what;
    }
}

// Compares each table's size, its first and last marker and the flags of all its markers. The ends
// are enough to notice a reordered boundary or a changed category without listing every name.
TEST(InterfaceRemains, MarkersAreRegisteredWithTheirCategories)
{
    struct Case
    {
        // A reference is enough, since the getters return tables with static lifetime.
        const InterfaceMarkerTable& table;
        size_t count;
        const char* first;
        uint16_t firstCategory;
        const char* last;
        uint16_t lastCategory;
    };
    const Case cases[] = {
        {GetCanvasMarkerTable(), 13, "Canvas.RenderSubBatch", 0, "Vornui.Rendering.UpdateBatches", 27},
        {GetVisualEffectMarkerTable(), 18, "VFX.MeshSystem.Render", 28, "VFX.ParticleSystem.RenderMeshIndirect", 28},
        {GetIMGUIMarkerTable(), 2, "GUI.Repaint", 4, "GUI.ProcessEvents", 4},
        {GetUIElementsMarkerTable(), 3, "UIR.DrawRanges", 0, "UIR.ImmediateRenderer", 0},
    };
    for (const Case& c : cases)
    {
        // Has to be an assertion that stops the test: the lines below index up to count - 1 and
        // would run past a shorter table.
        ASSERT_EQ(c.table.count, c.count) << c.table.group;
        EXPECT_STREQ(c.table.markers[0]->GetName(), c.first);
        EXPECT_EQ(c.table.markers[0]->GetCategory(), c.firstCategory) << c.first;
        EXPECT_STREQ(c.table.markers[c.count - 1]->GetName(), c.last);
        EXPECT_EQ(c.table.markers[c.count - 1]->GetCategory(), c.lastCategory) << c.last;
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(c.table.markers[i]->GetFlags(), 8) << c.table.markers[i]->GetName();
    }
    // The two canvas markers with generic names sit in the middle of the table, where the checks
    // on its ends don't reach, and their categories differ from each other.
    const InterfaceMarkerTable& canvas = GetCanvasMarkerTable();
    EXPECT_STREQ(canvas.markers[6]->GetName(), "Layout");
    EXPECT_EQ(canvas.markers[6]->GetCategory(), 26);
    EXPECT_STREQ(canvas.markers[7]->GetName(), "Render");
    EXPECT_EQ(canvas.markers[7]->GetCategory(), 27);
}

// Reads the remaining start-up results through their getters. It relies on the start-up callbacks
// having run already, as it starts nothing itself.
TEST(InterfaceRemains, PropertyNamesMessagesPoolsAndStaticRecords)
{
    const char* const canvasNames[kCanvasPropertyCount] = {"_MainTex", "_AlphaTex", "_MainTex_TexelSize",
                                                           "_TextureSampleAdd", "_UseClipRect", "_ClipRect"};
    // Interning a name again yields the index it already has, so a fresh lookup can be compared
    // with the stored id. This also ties each array position to its name.
    for (int i = 0; i < kCanvasPropertyCount; ++i)
        EXPECT_EQ(GetCanvasPropertyIds()[i], FastPropertyName::FromName(canvasNames[i]).index) << canvasNames[i];
    EXPECT_EQ(GetVisualEffectEventIds()[0], FastPropertyName::FromName("OnPlay").index);
    EXPECT_EQ(GetVisualEffectEventIds()[1], FastPropertyName::FromName("OnStop").index);
    // Rules out the value the array holds before the start-up callback runs.
    EXPECT_NE(GetVisualEffectEventIds()[0], -1);

    for (const MessageIdentifier* message : {&kOnCanvasGroupChanged, &kOnCanvasHierarchyChanged})
    {
        EXPECT_EQ(message->options, 1) << message->name;
        EXPECT_EQ(message->parameterType, nullptr) << message->name;
    }

    struct PoolCase
    {
        const char* what;
        MemoryPool* pool;
        int blockSize, bubbleSize;
    };
    // The sizes repeat the creation arguments, so a change to a pool's block or bubble size has to
    // be made here too.
    const PoolCase pools[] = {
        {"canvas batch renderers", GetCanvasBatchIntermediateRendererPool(), 352, 65536},
        {"GUI small records", GetGUIMemPoolAlloc(), 56, 32768},
    };
    for (const PoolCase& c : pools)
    {
        // Stops the test on a missing pool, because the next checks dereference it.
        ASSERT_NE(c.pool, nullptr) << c.what;
        EXPECT_EQ(c.pool->GetBlockSize(), c.blockSize) << c.what;
        EXPECT_EQ(c.pool->GetBubbleSize(), c.bubbleSize) << c.what;
        EXPECT_EQ(c.pool->GetLabel().identifier, kMemPoolAlloc.identifier) << c.what;
        // Nothing may have been taken from the pools: they are created but left unused.
        EXPECT_EQ(c.pool->GetAllocatedCount(), 0) << c.what;
    }

    EXPECT_TRUE(GetStaticVFXCPUBufferDesc().layout.empty());
    EXPECT_TRUE(GetStaticVFXCPUBufferDesc().data.empty());
    EXPECT_EQ(GetStaticVFXCPUBufferDesc().layout.get_memory_label().identifier, kMemDefault.identifier);
    const GUIUnboundedClip& clip = GetGUIUnboundedClip();
    EXPECT_EQ(clip.rect, Rectf(-10000, -10000, 40000, 40000));
    // Checks the last copy and, below, the last zero pair as samples of their arrays.
    EXPECT_EQ(clip.copies[1], clip.rect);
    EXPECT_EQ(clip.offset.x, 10000.0f);
    EXPECT_EQ(clip.zero[1].y, 0.0f);
    EXPECT_EQ(GetGUIScale().x, 1.0f);
    EXPECT_EQ(GetGUIScale().y, 1.0f);
    for (int i = 0; i < kGUIStateSlotCount; ++i)
        EXPECT_EQ(GetGUIStateSlots()[i], nullptr);
}
} // namespace

namespace
{
// Each channel is clamped to 0..1, scaled by 255 and rounded to nearest. Infinities clamp to the
// ends, and NaN becomes 0.
TEST(ColorConversion, FloatColoursBecomeBytesByClampScaleAndRound)
{
    struct Case
    {
        ColorRGBAf color;
        ColorRGBA32 expected;
    };
    const float nan = std::nanf("");
    // 0.5 scales to 127.5 and rounds up to 128. 0.998 gives 254.49 and so 254, while 0.999 gives
    // 254.745 and so 255. 0.25 gives 63.75, hence 64.
    const Case cases[] = {
        {ColorRGBAf(0.5f, 0.0f, 1.0f, 2.0f), ColorRGBA32(128, 0, 255, 255)},
        {ColorRGBAf(0.998f, 0.999f, -0.1f, nan), ColorRGBA32(254, 255, 0, 0)},
        {ColorRGBAf(INFINITY, -INFINITY, 0.25f, 1.0f), ColorRGBA32(255, 0, 64, 255)},
    };
    for (const Case& c : cases)
    {
        // Starts from four distinct values that are not expected anywhere, so a channel left
        // unwritten fails the comparison.
        ColorRGBA32 out(1, 2, 3, 4);
        out.FromColorRGBAf(c.color);
        EXPECT_EQ(out, c.expected) << c.color.r << " " << c.color.g << " " << c.color.b << " " << c.color.a;
    }
}
} // namespace

namespace
{
ProfilerMarker s_OuterGpuMarker(0, "Tests.OuterGpuWork");
ProfilerMarker s_InnerGpuMarker(0, "Tests.InnerGpuWork");

// Runs on the null device, which records begin and end events instead of drawing. The inner block
// makes both scopes end before the events are read, and C++ destroys the inner one first.
TEST(GfxProfileEventScope, NestedScopesEndTheirEventsInReverseOrder)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    auto& device = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    device.BeginFrame();
    {
        GfxProfileEventScope outer(s_OuterGpuMarker);
        GfxProfileEventScope inner(s_InnerGpuMarker);
    }
    // The events are turned into strings while the device still exists, which lets the comparison
    // come after its destruction.
    std::vector<std::string> events;
    for (const NullGfxDevice::ProfileEvent& event : device.GetProfileEvents())
        events.push_back(std::string(event.begin ? "+" : "-") + event.marker->GetName());
    device.EndFrame();
    DestroyGfxDevice();
    EXPECT_EQ(events, (std::vector<std::string>{"+Tests.OuterGpuWork", "+Tests.InnerGpuWork", "-Tests.InnerGpuWork",
                                                "-Tests.OuterGpuWork"}));
    // Without a device the scope does nothing.
    GfxProfileEventScope alone(s_OuterGpuMarker);
}
} // namespace
