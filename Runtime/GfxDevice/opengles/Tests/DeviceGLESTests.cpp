// The OpenGL ES device on Mesa's software driver: creation and its refusals, the plug-in error
// bracket, render-target binding, resolves, pixel reads with their refusals, and frames cleared
// and presented directly and through the render thread.
#include <gtest/gtest.h>
#include <functional>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include "PlatformDependent/iPhonePlayer/GraphicsContextGLES.h"
#include "Platform/EGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxThreadingModeChoice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/ReadbackGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// The command line for the fixture's life.
class ScopedArguments
{
public:
    // Takes the vector by value and moves it in, so a braced list at the call works. The members
    // are initialised in declaration order, which puts the reading of the old argc and argv before
    // the body replaces them.
    explicit ScopedArguments(std::vector<const char*> arguments)
        : m_Arguments(std::move(arguments)), m_SavedArgc(GetArgc()), m_SavedArgv(GetArgv())
    {
        SetupArgv(int(m_Arguments.size()), m_Arguments.data());
    }
    // Puts back the pair read at construction. Objects of this class therefore have to end in the
    // reverse order of their making, which block scope gives.
    ~ScopedArguments() { SetupArgv(m_SavedArgc, m_SavedArgv); }

private:
    // Owns the array of pointers handed to SetupArgv. It has to stay alive and unresized until the
    // destructor has put the old one back; the strings themselves are not owned, and the tests
    // pass literals.
    std::vector<const char*> m_Arguments;
    int m_SavedArgc;
    // Just the pointer is kept, so the array that was installed before has to outlive this object.
    const char* const* m_SavedArgv;
};

// The frames a device presents, and the threads that presented them: the player's
// presented-frame sink while it lives.
struct PresentedFrames : PresentedFrameSink
{
    // Guards the frames, the threads and the size, which TakeFrame may write on the render thread.
    // A test with a render thread takes it before reading them; a test that presents on its own
    // thread reads them without it.
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> frames;
    // Runs in step with frames: entry i is the thread that handed over frame i, since both are
    // pushed under one lock.
    std::vector<std::thread::id> threads;
    // The size of the latest frame taken, not one for each frame.
    int width = 0, height = 0;
    // Which frames (counted by the player's presents) are wanted; all when empty.
    std::function<bool(uint64_t frame)> want;

    // The default member initialisers have run before this body, so the sink is complete when it
    // is registered. The destructor registers null and not an earlier sink, so two of these must
    // not overlap.
    PresentedFrames() { SetPresentedFrameSink(this); }
    ~PresentedFrames() override { SetPresentedFrameSink(nullptr); }
    // Reads want without the mutex. A test that sets it has to do so before the first frame it
    // presents.
    bool WantsFrame(uint64_t frame) const override { return !want || want(frame); }
    // The frame number is dropped here, because the choice was already made in WantsFrame. The
    // pixels are moved, so keeping a frame costs no copy.
    void TakeFrame(uint64_t, uint32_t w, uint32_t h, std::vector<uint8_t>&& pixels) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(std::move(pixels));
        threads.push_back(std::this_thread::get_id());
        width = int(w);
        height = int(h);
    }
};

// A device made and destroyed around each test, the process's capabilities restored after it.
class DeviceGLESTest : public testing::Test
{
protected:
    // The capabilities are saved before a device exists, since creating one changes them.
    // Interface 3 makes the default renderer of CreateDevice run at kGLES30, the level the log
    // checks below expect.
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        SetRenderingInterfaceGLES(3);
    }
    // The device goes first, while the settings it was made under still stand. The interface, the
    // context function and the capabilities are process-wide, so a test that changed one would
    // otherwise change the tests after it.
    void TearDown() override
    {
        DestroyDevice();
        SetRenderingInterfaceGLES(3);
        SetMasterContextFunctionGLES(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // A refused creation leaves m_Device null. The pointer is overwritten without a look at the
    // old value, so a test that creates several devices calls DestroyDevice between them.
    bool CreateDevice(int renderer = kGfxRendererOpenGLES3x)
    {
        m_Device = GfxDeviceGLES::Create(renderer);
        return m_Device != nullptr;
    }
    // Clearing the pointer lets a test destroy its device early and TearDown call this again
    // without a second delete. It also runs with a null pointer after a refused creation.
    void DestroyDevice()
    {
        TEVRA_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
    }
    // Begins a frame and leaves it open, so the caller can read or draw in the same frame as the
    // clear.
    void ClearBackBuffer(const ColorRGBAf& color)
    {
        m_Device->BeginFrame();
        m_Device->Clear(kGfxClearAll, &color, 1.0f, 0);
    }

    // Built with the fixture, before SetUp, so it holds the creation messages too. Tests that look
    // for messages of one step call Clear just before that step.
    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    // Owned by the fixture. It is null while no device exists, and also in tests whose device is
    // installed through the device layer, which DestroyGfxDevice ends instead.
    GfxDeviceGLES* m_Device = nullptr;
};

// A plain TEST without the fixture: the level and its name come from the arguments and the command
// line, so no device or context is needed.
TEST(DeviceGLESLevels, RenderersAndInterfacesGiveTheirLevelsAndNames)
{
    struct Case
    {
        int renderer;
        int renderingInterface;
        int level;
    };
    // The interface number matters for the ES 3.x renderer alone in these rows: 2 lowers it to ES
    // 2.0, 3 gives 3.0, 5 gives 3.1 AEP, and 0 and 6 both give 3.2. The ES 2.0 and desktop rows
    // keep their own level with interface 3, and a renderer that is not GL has none.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, 3, kGLES20}, {kGfxRendererOpenGLES3x, 2, kGLES20}, {kGfxRendererOpenGLES3x, 3, kGLES30},
        {kGfxRendererOpenGLES3x, 5, kGLES31AEP}, {kGfxRendererOpenGLES3x, 0, kGLES32}, {kGfxRendererOpenGLES3x, 6, kGLES32},
        {kGfxRendererOpenGLCore, 3, kGL45},     {kGfxRendererNull, 3, kGLESNone},       {kGfxRendererMetal, 3, kGLESNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.level, GetContextLevelForRendererGLES(c.renderer, c.renderingInterface))
            << "renderer " << c.renderer << ", interface " << c.renderingInterface;

    // The name begins with a space of its own. That is why the log lines expected further down
    // have two spaces between "Context level" and the bracket.
    EXPECT_STREQ(" <OpenGL>", GetContextLevelNameGLES(kGLESNone));
    EXPECT_STREQ(" <OpenGL ES 2.0>", GetContextLevelNameGLES(kGLES20));
    EXPECT_STREQ(" <OpenGL ES 3.1 AEP>", GetContextLevelNameGLES(kGLES31AEP));
    EXPECT_STREQ(" <OpenGL 4.5>", GetContextLevelNameGLES(kGL45));
    EXPECT_STREQ(" <OpenGL>", GetContextLevelNameGLES(99)) << "a level out of range";
    // Declared after the plain names are checked, because it holds to the end of the test and
    // changes the name of a level, including the one for no level.
    ScopedArguments clamped({"player", "-force-clamped"});
    EXPECT_STREQ(" <OpenGL ES 3.0 (no extensions)>", GetContextLevelNameGLES(kGLES30));
    EXPECT_STREQ(" <OpenGL (no extensions)>", GetContextLevelNameGLES(kGLESNone));
}

// Makes one device with plain arguments and one with -force-clamped. The flag changes the level's
// name in the log while GetContextLevel stays kGLES30.
TEST_F(DeviceGLESTest, CreationLogsTheDriverVersionTheLevelAndTheContextHandle)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* line;
    };
    // Two versions stand in one line: 3.2 is what the driver reports, 3.0 is the level chosen by
    // interface 3 from SetUp. They are expected to differ here.
    const Case cases[] = {
        {{"player"}, "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0> ; Context handle "},
        {{"player", "-force-clamped"},
         "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0 (no extensions)> ; Context handle "},
    };
    for (const Case& c : cases)
    {
        // Installed before the device is made, since creation reads the flag, and lifted at the
        // end of the pass, after the device is gone.
        ScopedArguments arguments(c.arguments);
        m_Capture.Clear();
        ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
        const std::string text = m_Capture.Text();
        const size_t at = text.find(c.line);
        ASSERT_NE(std::string::npos, at) << text;
        // The handle follows as a number and ends the line.
        const std::string rest = text.substr(at + strlen(c.line));
        ASSERT_FALSE(rest.empty());
        // A leading minus is accepted, so the check holds for a handle printed as a signed number.
        EXPECT_TRUE(rest[0] == '-' || (rest[0] >= '0' && rest[0] <= '9')) << rest;
        EXPECT_NE(std::string::npos, rest.find('\n'));
        EXPECT_EQ(kGfxRendererOpenGLES3x, m_Device->GetRenderer());
        EXPECT_EQ(kGLES30, m_Device->GetContextLevel());
        EXPECT_TRUE(GetGraphicsCaps().usesGpuFences);
        // Straight after creation the manager's main record is also its current one; the tests
        // with a second context start from this.
        EXPECT_EQ(m_Device->GetContexts().GetMain(), m_Device->GetContexts().GetCurrent());
        // Destroyed inside the loop, so that the next pass makes its own main context and does not
        // find this one.
        DestroyDevice();
        EXPECT_EQ(nullptr, GetMainGLContext()) << "the device's own main context goes with it";
    }
}

TEST_F(DeviceGLESTest, EachGLRendererRunsAtItsLevel)
{
    struct Case
    {
        int renderer;
        const char* kind;
        const char* levelName;
    };
    // The strings stop where the driver's own version begins. "Creating OpenGL 4." accepts any
    // minor version of a desktop driver, while the ES 2.0 level name is fixed by the renderer.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, "Creating OpenGL ES ", "Context level  <OpenGL ES 2.0> ;"},
        {kGfxRendererOpenGLCore, "Creating OpenGL 4.", "Context level  <OpenGL 4."},
    };
    for (const Case& c : cases)
    {
        m_Capture.Clear();
        ASSERT_TRUE(CreateDevice(c.renderer)) << c.renderer << ": " << m_Capture.Text();
        EXPECT_EQ(c.renderer, m_Device->GetRenderer());
        EXPECT_TRUE(m_Capture.Contains(c.kind)) << m_Capture.Text();
        EXPECT_TRUE(m_Capture.Contains(c.levelName)) << m_Capture.Text();
        // A frame runs at every level.
        m_Device->SetBackBufferSize(48, 32);
        // A new sink in each pass, so the count of one frame below is not mixed with the frame of
        // the renderer before it.
        PresentedFrames presented;
        const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
        m_Device->BeginFrame();
        m_Device->Clear(kGfxClearAll, &red, 1.0f, 0);
        m_Device->EndFrame();
        m_Device->PresentFrame();
        // Asserted and not just expected, because the next lines index the first frame.
        ASSERT_EQ(1u, presented.frames.size());
        // Red full and green zero in the first pixel are enough to tell the clear from an
        // untouched or white frame; ExpectAllRed below does the full comparison.
        EXPECT_EQ(255, presented.frames[0][0]);
        EXPECT_EQ(0, presented.frames[0][1]);
        DestroyDevice();
    }
}

// Takes the place of the function that makes the main context and reports failure without making
// one, whatever level it is asked for.
bool RefuseContext(int)
{
    return false;
}

TEST_F(DeviceGLESTest, CreationFailsWhenNoMainContextCanBeMade)
{
    // Has to be in place before CreateDevice, which calls it while the device is being made.
    // TearDown sets the function back to null.
    SetMasterContextFunctionGLES(&RefuseContext);
    EXPECT_FALSE(CreateDevice());
    EXPECT_TRUE(m_Capture.Contains("no main context could be made")) << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("OPENGL LOG: Creating")) << "no device is announced";
    EXPECT_EQ(nullptr, EAGLContext::GetCurrentContext());
}

// Here the context can be made and the failure comes later, at the driver probe. Creation
// therefore has something to undo, unlike in the test above, and the last check is that it did.
TEST_F(DeviceGLESTest, CreationFailsWhenTheDriverProbeFails)
{
    // Every GL function answers zero: no version string, so no capabilities.
    GLCallRecorder stub(GLCallRecorder::kStubDriver);
    // The stub recorder is already in place, so the probe inside creation gets its zeros.
    EXPECT_FALSE(CreateDevice());
    EXPECT_TRUE(m_Capture.Contains("the device is not created")) << m_Capture.Text();
    EXPECT_FALSE(m_Capture.Contains("OPENGL LOG: Creating"));
    EXPECT_EQ(nullptr, GetMainGLContext()) << "the context made for the device is ended";
}

TEST_F(DeviceGLESTest, DeviceLayerCreatesTheGLRenderers)
{
    // Goes through the general device layer and not GfxDeviceGLES::Create, so the type of the
    // result and its framebuffer manager are checked separately.
    GfxDevice* device = CreateRealGfxDevice(kGfxRendererOpenGLES3x);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    EXPECT_NE(nullptr, dynamic_cast<GfxDeviceGLES*>(device));
    EXPECT_NE(nullptr, GetFramebufferManagerGLES(*device));
    // Hands the device to the fixture, whose TearDown destroys it.
    m_Device = static_cast<GfxDeviceGLES*>(device);
}

TEST_F(DeviceGLESTest, StartUpInstallsTheDeviceForOpenGLES3WithItsFencePool)
{
    // A precondition: a device left installed by an earlier test would make the later checks say
    // nothing about this start-up.
    ASSERT_FALSE(IsGfxDevice());
    GfxDevice* device = InitializeGfxDevice(3);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(kGfxRendererOpenGLES3x, GetRealGfxDevice().GetRenderer());
    EXPECT_NE(nullptr, dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice()));
    EXPECT_NE(nullptr, GPUFenceManager::Get()) << "the device has GPU fences";
    EXPECT_TRUE(m_Capture.Contains("Context level  <OpenGL ES 3.0>")) << m_Capture.Text();
    // This device belongs to the layer that installed it, so it is ended there. m_Device stays
    // null throughout and TearDown finds nothing to delete.
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(nullptr, GPUFenceManager::Get());
    EXPECT_EQ(nullptr, GetMainGLContext());
}

TEST_F(DeviceGLESTest, PluginErrorIsLoggedOnceAndTheStateForgotten)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    // Opens the bracket around foreign GL calls. What happens up to EndPluginEvent counts as the
    // plug-in's doing, both its errors and its state changes.
    m_Device->BeginPluginEvent();
    // The plug-in's own GL call, behind the device's back.
    m_Device->GetApi().gl.glEnable(0x1234);
    // A valid call after the invalid one. GL keeps the pending error until it is asked for, so
    // this does not hide it, and it leaves blending on for EndPluginEvent to set back.
    m_Device->GetApi().gl.glEnable(GL_BLEND);
    // Emptied just before the bracket closes, so the counts below hold the messages of
    // EndPluginEvent and none from creation.
    m_Capture.Clear();
    m_Device->EndPluginEvent();
    EXPECT_EQ(1, CountOccurrences(m_Capture.Text(), "OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range"))
        << m_Capture.Text();
    // The count above matches the full text of one error; this one matches the common prefix. Both
    // being 1 shows that no second error of another kind was logged.
    EXPECT_EQ(1, CountOccurrences(m_Capture.Text(), "OPENGL NATIVE PLUG-IN ERROR")) << m_Capture.Text();
    EXPECT_FALSE(m_Device->GetApi().gl.glIsEnabled(GL_BLEND)) << "what the plug-in changed is set back";
    m_Capture.Clear();
    // A second, empty bracket on the same device shows that the first one used up the GL error and
    // did not leave it to be blamed on the next plug-in.
    m_Device->BeginPluginEvent();
    m_Device->EndPluginEvent();
    EXPECT_FALSE(m_Capture.Contains("PLUG-IN ERROR")) << "a clean plug-in logs nothing";
}

TEST_F(DeviceGLESTest, ReadPixelsRectReadsItsRectangleFromTheBottomLeft)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    m_Device->SetBackBufferSize(96, 64);
    ClearBackBuffer(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // Raw GL calls follow, and a render-target binding may still be waiting for the next draw.
    // This does what a draw would do first, so the scissored clear lands in the back buffer.
    m_Device->BeforeDrawCall();
    // One red pixel at (10, 20), the rectangle's first.
    GLEntryPointsGLES& gl = m_Device->GetApi().gl;
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(10, 20, 1, 1);
    gl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glDisable(GL_SCISSOR_TEST);
    // The scissor and the clear colour were changed without the device knowing. Its remembered
    // state has to be dropped, or it could skip a call in the belief that GL already holds the
    // value.
    m_Device->InvalidateState();

    // The rectangle is given as edges, with right and top not included: 74 - 10 = 64 wide and 52 -
    // 20 = 32 high, at 4 bytes a pixel, which is 8192 bytes.
    const size_t size = 64 * 32 * 4;
    // The 64 bytes past the rectangle are a guard: they have to keep 0xAB, which a read with too
    // many rows or a padded row would overwrite.
    std::vector<uint8_t> pixels(size + 64, 0xAB);
    ASSERT_TRUE(m_Device->ReadPixelsRect(10, 20, 74, 52, pixels.data())) << m_Capture.Text();
    // The red pixel at (10, 20) comes first, so the read starts at the lower left corner. Had the
    // rows come top down, this would be blue.
    EXPECT_EQ(255, pixels[0]);
    EXPECT_EQ(0, pixels[2]);
    // Row 1 starts 256 bytes in: blue.
    EXPECT_EQ(0, pixels[256]);
    // A row is 64 x 4 = 256 bytes with no padding, so byte 256 is the red of the pixel above the
    // first one and 258 is its blue.
    EXPECT_EQ(255, pixels[256 + 2]);
    // The last pixel begins at 8188, so size - 2 = 8190 is its blue byte.
    EXPECT_EQ(255, pixels[size - 2]) << "the last pixel is blue";
    for (size_t i = size; i < pixels.size(); ++i)
        ASSERT_EQ(0xAB, pixels[i]) << "nothing written past 64 x 32 pixels, byte " << i;
}

// The back buffer is green and an 8 x 8 surface, bound afterwards, is red. A capture that read the
// active target would return red or be out of its bounds.
TEST_F(DeviceGLESTest, ScreenCapturesReadTheBackBufferWhateverTargetIsActive)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    m_Device->SetBackBufferSize(96, 64);
    ClearBackBuffer(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    const TextureID id = m_Device->AllocTextureID();
    RenderSurfaceBase* target = m_Device->CreateRenderColorSurface(id, 8, 8, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    ASSERT_NE(nullptr, target);
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, target, nullptr);
    // Makes the small surface the active target and leaves it so; the captures below are taken
    // without binding the back buffer again.
    m_Device->SetRenderTargets(setup);
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    m_Device->Clear(kGfxClearColor, &red, 1.0f, 0);

    std::vector<uint8_t> pixels(3 * 2 * 4, 0x11);
    GfxDevice& device = *m_Device;
    // Takes a corner and a size, unlike ReadPixelsRect, which takes edges. 93 + 3 = 96 and 62 + 2
    // = 64 touch the right and top edges of the 96 x 64 buffer exactly, so the largest permitted
    // rectangle is covered.
    ASSERT_TRUE(device.CaptureScreenImage(93, 62, 3, 2, pixels.data())) << m_Capture.Text();
    for (int i = 0; i < 3 * 2; ++i)
    {
        EXPECT_EQ(0, pixels[4 * i]) << i;
        EXPECT_EQ(255, pixels[4 * i + 1]) << i;
        EXPECT_EQ(0, pixels[4 * i + 2]) << i;
    }
    std::vector<uint8_t> untouched(16, 0x22);
    // 94 + 3 = 97 is one column past the width of 96. The capture is refused as a whole and not
    // cut to the two columns that exist.
    EXPECT_FALSE(device.CaptureScreenImage(94, 0, 3, 1, untouched.data()));
    EXPECT_TRUE(m_Capture.Contains("out of bounds")) << m_Capture.Text();
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0x22));
    // The surface goes before the texture ID it was created under is given back.
    m_Device->DestroyRenderSurface(target);
    m_Device->FreeTextureID(id);
}

TEST_F(DeviceGLESTest, PixelReadsRefuseRectanglesTheyCannotRead)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    m_Device->SetBackBufferSize(96, 64);
    ClearBackBuffer(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    struct Case
    {
        const char* what;
        int left, bottom, right, top;
    };
    // The target is 96 x 64, so a right edge of 97 and a top edge of 65 are each one too many. The
    // huge case guards the size arithmetic: a row of 1 << 30 pixels is 2^32 bytes, which becomes 0
    // in 32 bits.
    const Case cases[] = {
        {"empty", 10, 20, 10, 52},        {"inverted", 74, 20, 10, 52},   {"upside down", 10, 52, 74, 20},
        {"left of the target", -1, 0, 8, 8}, {"past the right", 90, 0, 97, 8}, {"above the top", 0, 60, 8, 65},
        {"huge", 0, 0, 1 << 30, 1 << 30},
    };
    // One marked buffer serves the whole table and is looked through once after it, so a write by
    // any of the refused reads would show.
    std::vector<uint8_t> pixels(64 * 1024, 0xAB);
    for (const Case& c : cases)
    {
        m_Capture.Clear();
        // Expected and not asserted, so one wrong case does not hide the ones after it; the name
        // in the message tells which it was.
        EXPECT_FALSE(m_Device->ReadPixelsRect(c.left, c.bottom, c.right, c.top, pixels.data())) << c.what;
        EXPECT_TRUE(m_Capture.Contains("Trying to read")) << c.what << ": " << m_Capture.Text();
    }
    for (uint8_t byte : pixels)
        ASSERT_EQ(0xAB, byte) << "a refused read writes nothing";

    // An image that cannot hold the rectangle, or that is given no pixels.
    std::vector<uint8_t> small(8 * 8 * 4, 0xAB);
    // Describes the 256 bytes of small as 8 x 8 pixels of 32 bits. It points at them without
    // owning them, so small has to outlive it.
    ImageReference image{8, 8, 32, kTexFormatRGBA32, small.data()};
    // The rectangle fits the 96 x 64 target in these three reads; it is the 8 x 8 image that
    // cannot take it. 9 columns are too many, 8 columns from x = 1 end at 9, and x = -1 begins
    // before the image.
    EXPECT_FALSE(m_Device->ReadPixelsIntoImage(image, 0, 0, 9, 8, 0, 0));
    EXPECT_FALSE(m_Device->ReadPixelsIntoImage(image, 0, 0, 8, 8, 1, 0));
    EXPECT_FALSE(m_Device->ReadPixelsIntoImage(image, 0, 0, 4, 4, -1, 0));
    ImageReference none{8, 8, 32, kTexFormatRGBA32, nullptr};
    EXPECT_FALSE(m_Device->ReadPixelsIntoImage(none, 0, 0, 4, 4, 0, 0));
    for (uint8_t byte : small)
        ASSERT_EQ(0xAB, byte);
    EXPECT_FALSE(m_Device->ReadPixelsRect(0, 0, 4, 4, nullptr));

    // What fits is read, at the image's offset.
    ASSERT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, 4, 4, 4, 4));
    // The 4 x 4 block placed at (4, 4) ends exactly at (8, 8), which is still allowed. The first
    // pixel lies outside it and keeps its mark.
    EXPECT_EQ(0xAB, small[0]) << "outside the destination rectangle";
    // With 8 pixels in a row, (4, 4) is pixel 4 * 8 + 4 = 36. Its green byte is 36 * 4 + 1 = 145.
    EXPECT_EQ(255, small[(4 * 8 + 4) * 4 + 1]) << "green at (4, 4)";
}

TEST_F(DeviceGLESTest, IdenticalRenderTargetsBindOnceUnlessForced)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    FrameBufferGLES& framebuffers = m_Device->GetFramebuffers();
    // The back buffer's colour without its depth: not the setup bound now.
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, &framebuffers.GetDefaultColorSurface(), nullptr);
    setup.colorLoadAction[0] = kLoadActionLoad;
    // The test compares against the count at this point, because creating the device may already
    // have changed targets.
    const uint32_t before = m_Device->GetRenderTargetChangeCount();
    m_Device->SetRenderTargetsImpl(setup);
    // The same setup again. It must not raise the count, so two calls together add one.
    m_Device->SetRenderTargetsImpl(setup);
    EXPECT_EQ(before + 1, m_Device->GetRenderTargetChangeCount());
    EXPECT_TRUE(framebuffers.IsPendingBind()) << "bound at the next draw";

    // The setup differs from the bound one in this flag alone, and the flag forces the bind: the
    // count rises although the surfaces are the same, and the framebuffer is bound without waiting
    // for a draw.
    setup.flags |= 0x10;
    m_Device->SetRenderTargetsImpl(setup);
    EXPECT_EQ(before + 2, m_Device->GetRenderTargetChangeCount());
    EXPECT_FALSE(framebuffers.IsPendingBind()) << "a forced rebind binds at once";
    // Looking the setup up gives the framebuffer that is now current, so the forced path used the
    // one belonging to this setup.
    EXPECT_EQ(framebuffers.GetFramebuffer(setup), framebuffers.GetCurrentFramebuffer());
}

TEST_F(DeviceGLESTest, FullSizeClearAfterAClearOnLoadTargetClearsOnce)
{
    // Made before the device, as in the other tests here that count GL calls. In this mode the
    // calls still reach the real driver, so pixels can be checked as well.
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    const TextureID id = m_Device->AllocTextureID();
    RenderSurfaceBase* target = m_Device->CreateRenderColorSurface(id, 32, 16, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, TextureIdMapGLES::Get(id)) << "the surface's storage is a texture under its ID";
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, target, nullptr);
    // Asks for a clear when the target is loaded. That clear is left pending by SetRenderTargets,
    // which gives the explicit clear below the chance to take its place.
    setup.colorLoadAction[0] = kLoadActionClear;
    m_Device->SetRenderTargets(setup);
    // The viewport covers the whole 32 x 16 surface. This is what makes the next clear a full-size
    // one, able to replace the pending load clear.
    m_Device->SetViewport(Rectf(0.0f, 0.0f, 32.0f, 16.0f));
    // Counting starts after the target is set, so the load clear and the explicit clear would show
    // as 2 if both were issued.
    recorder.Reset();
    const ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f);
    m_Device->Clear(kGfxClearColor, &green, 1.0f, 0);
    EXPECT_EQ(1, recorder.Count("glClear")) << "the full-size clear stands for the load clear";
    // (31, 15) is the far corner of the surface, so green there shows that the single clear
    // reached the whole of it.
    const std::vector<uint8_t> pixel = ReadBoundColorGLES(m_Device->GetApi(), 31, 15, 1, 1);
    ASSERT_EQ(4u, pixel.size());
    EXPECT_EQ(255, pixel[1]);
    m_Device->DestroyRenderSurface(target);
    // DestroyRenderSurface also sets the caller's pointer to null.
    EXPECT_EQ(nullptr, target);
    m_Device->FreeTextureID(id);
}

TEST_F(DeviceGLESTest, PluginCallbackWithDataIsEventSix)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    // The callback is passed as a plain function pointer, so the lambda cannot capture. It leaves
    // what it received in statics for the checks after the call.
    static int s_Event = 0;
    static void* s_Data = nullptr;
    auto callback = [](int eventId, void* data)
    {
        s_Event = eventId;
        s_Data = data;
        return 7;
    };
    // The 7 returned by the callback comes back through the device unchanged. The 42 is an
    // arbitrary pointer value that the callback stores and does not follow.
    EXPECT_EQ(7, m_Device->ExecuteCallbackWithData(callback, reinterpret_cast<void*>(uintptr_t(42))));
    EXPECT_EQ(6, s_Event);
    EXPECT_EQ(uintptr_t(42), reinterpret_cast<uintptr_t>(s_Data));
}

TEST_F(DeviceGLESTest, SharedGeometryBuffersGrowPerKindAndRefuseWhatCannotFit)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    SharedGeometryBuffers& shared = m_Device->GetDynamicVBO().GetSharedGeometryBuffers();
    // The arguments are the kind (0 for vertices, 1 for indices), a count and a stride: 100 x 32 =
    // 3200 bytes, the least the buffer may hold.
    m_Device->ReserveSharedGeometryBuffer(0, 100, 32);
    GfxBuffer* vertices = shared.GetBuffer(kDynamicVBOVertices);
    ASSERT_NE(nullptr, vertices);
    EXPECT_EQ(kGfxBufferTargetVertex, vertices->GetDesc().target);
    EXPECT_GE(vertices->GetDesc().size, 3200u);
    // 50 x 32 = 1600 bytes fit in what is there, so the buffer must not be replaced.
    m_Device->ReserveSharedGeometryBuffer(0, 50, 32);
    EXPECT_EQ(vertices, shared.GetBuffer(kDynamicVBOVertices)) << "what fits takes the same buffer";
    // Indices get a buffer of their own, with the index target, and the vertex buffer is left
    // alone.
    m_Device->ReserveSharedGeometryBuffer(1, 600, 2);
    GfxBuffer* indices = shared.GetBuffer(kDynamicVBOIndices);
    ASSERT_NE(nullptr, indices);
    EXPECT_NE(vertices, indices);
    EXPECT_EQ(kGfxBufferTargetIndex, indices->GetDesc().target);
    // 100000 x 32 = 3,200,000 bytes do not fit, so a new buffer takes the place of the old one.
    // The old pointer is used below for comparison and not read through, since its buffer is now
    // waiting for release.
    m_Device->ReserveSharedGeometryBuffer(0, 100000, 32);
    GfxBuffer* larger = shared.GetBuffer(kDynamicVBOVertices);
    ASSERT_NE(nullptr, larger);
    EXPECT_NE(vertices, larger);
    EXPECT_GE(larger->GetDesc().size, 3200000u) << "a request that does not fit gets a new buffer";
    // Reserving makes room without using it up, so this allocation of the same size finds its
    // place in the larger buffer and causes no further growth.
    const DynamicVBOBufferDesc chunk = shared.Allocate(kDynamicVBOVertices, 100000, 32);
    EXPECT_EQ(larger, chunk.buffer) << "the reserved room serves the next chunk";
    // The write covers the whole chunk, and BeginBufferWrite and EndBufferWrite have to come as a
    // pair. After them the buffer has its GL object, which the next check looks for.
    ASSERT_NE(nullptr, m_Device->BeginBufferWrite(chunk.buffer, chunk.offset, 3200000));
    m_Device->EndBufferWrite(chunk.buffer, 3200000);
    EXPECT_NE(nullptr, static_cast<BufferGLES*>(larger)->GetDataBuffer()) << "with GL storage";
    EXPECT_EQ(1u, shared.GetPendingReleaseCount()) << "the replaced buffer lives until the frame's jobs end";

    m_Capture.Clear();
    // 2^40 x 2^30 is 2^70, which does not fit in 64 bits and would wrap to 0. An unchecked product
    // would look like a request that fits.
    EXPECT_FALSE(shared.Reserve(0, uint64_t(1) << 40, 1u << 30)) << "no overflowing size";
    EXPECT_TRUE(m_Capture.Contains("do not fit a buffer")) << m_Capture.Text();
    // Ends the frame's geometry work: the replaced buffer is released and the used space returns
    // to zero, while the larger buffer stays for the next frame.
    m_Device->EndGeometryJobs(0);
    EXPECT_EQ(0u, shared.GetPendingReleaseCount());
    EXPECT_EQ(0u, shared.GetUsedBytes(kDynamicVBOVertices)) << "the frame's space is free again";
    EXPECT_EQ(larger, shared.GetBuffer(kDynamicVBOVertices));
}

TEST_F(DeviceGLESTest, ShellEntriesReachTheRunningDevice)
{
    ResetStateGLES();
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    ApiGLES& api = m_Device->GetApi();
    EXPECT_TRUE(HasExtensionGLES("GL_KHR_debug")) << "answered by the driver, no extension string set";
    // The name of a real extension with its last letter missing. It has to be refused, which a
    // plain search for the text within the extension list would not do.
    EXPECT_FALSE(HasExtensionGLES("GL_KHR_debu"));

    // A framebuffer of the shell's, bound through the entry.
    ContextObjectGLES framebuffer = api.CreateFramebuffer();
    BindFramebufferGLES(kFramebufferDrawGLES, framebuffer.name);
    // The bind went through the free function and is read back both from the device's own record
    // and through the shell's entry, so the two must agree.
    EXPECT_EQ(framebuffer.name, api.GetFramebufferBinding(0).name);
    EXPECT_EQ(framebuffer.name, GetFramebufferBindingGLES(kFramebufferDrawGLES).framebuffer);

    // A texture the shell deletes leaves the device's units.
    const GLuint texture = api.GenTexture();
    api.BindTexture(3, texture, GL_TEXTURE_2D);
    // Forgetting clears the device's record for unit 3 but leaves deleting the texture to its
    // owner. A stale record could make a later bind of a reused name look already done.
    ForgetTextureGLES(texture);
    EXPECT_EQ(0u, api.GetBoundTexture(3));
    // A copy is passed on, because DeleteTexture takes a variable it can change and texture is
    // const.
    GLuint name = texture;
    api.DeleteTexture(name);

    // Its back buffer: the device binds the shell's framebuffer for the pair.
    FrameBufferGLES& framebuffers = m_Device->GetFramebuffers();
    RenderSurfaceGLES& color = framebuffers.GetDefaultColorSurface();
    RenderSurfaceGLES& depth = framebuffers.GetDefaultDepthSurface();
    // Ties the shell's framebuffer to the default colour and depth surfaces. From then on a setup
    // made of this pair resolves to that framebuffer and not to one the device builds.
    ASSERT_TRUE(RegisterBackBufferGLES(framebuffer.name, &color, &depth));
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, &color, &depth);
    EXPECT_EQ(framebuffer, framebuffers.GetFramebuffer(setup));
    BackBufferGLES found;
    EXPECT_TRUE(FindBackBufferGLES(framebuffer.name, found));
    BindFramebufferGLES(kFramebufferDrawGLES, 0);
    ResetStateGLES();
}

TEST_F(DeviceGLESTest, EachContextHasOneRecordOfItsOwn)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    ContextManagerGLES& contexts = m_Device->GetContexts();
    ContextEntryGLES* main = contexts.GetMain();
    ASSERT_NE(nullptr, main);
    // kCurrentContextGLES stands for whichever context is current, and the next line names the
    // same context by its handle. Both have to lead to the one existing record.
    m_Device->InvalidateContextState(kCurrentContextGLES);
    m_Device->InvalidateContextState(main->handle);
    EXPECT_EQ(1u, contexts.GetContextCount()) << "the same context twice keeps one record";
    EXPECT_EQ(main, contexts.GetCurrent());

    // A second context gets a record and a render-target manager of its own.
    EAGLContext* other = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(nullptr, other);
    // Switching contexts through EAGLContext does not tell the device. The InvalidateContextState
    // call after it makes the manager look the context up and add a record if it has none; each
    // switch in this test repeats the pair.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));
    m_Device->InvalidateContextState(kCurrentContextGLES);
    EXPECT_EQ(2u, contexts.GetContextCount());
    EXPECT_NE(main, contexts.GetCurrent());
    // Framebuffer objects are not shared between GL contexts, so each record needs a render-target
    // manager of its own.
    EXPECT_NE(&main->framebuffers, &contexts.GetCurrent()->framebuffers);
    EXPECT_EQ(main, contexts.GetMain()) << "the first record stays the main one";
    ContextEntryGLES* second = contexts.GetCurrent();
    // Goes back to the main context and then again to the second, to tell finding a record from
    // making one: the pointers must match those seen before and the count must stay 2.
    ASSERT_TRUE(MakeMainContextCurrentGLES());
    m_Device->InvalidateContextState(kCurrentContextGLES);
    EXPECT_EQ(main, contexts.GetCurrent());
    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));
    m_Device->InvalidateContextState(kCurrentContextGLES);
    EXPECT_EQ(second, contexts.GetCurrent()) << "found again, not made again";
    EXPECT_EQ(2u, contexts.GetContextCount());
    // The second context is destroyed only after the main one is current and the device has been
    // told, so the device is not left working on a context that is gone.
    ASSERT_TRUE(MakeMainContextCurrentGLES());
    m_Device->InvalidateContextState(kCurrentContextGLES);
    EAGLContext::Destroy(other);
}

TEST_F(DeviceGLESTest, DestroyedSurfaceLeavesTheOtherContextsFramebuffers)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    // Created with the main context as its second argument, so that both can use the same
    // textures; the surface made below belongs to the device and is rendered to from both sides.
    EAGLContext* other = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, static_cast<EAGLContext*>(GetMainGLContext()));
    ASSERT_NE(nullptr, other);
    RenderSurfaceBase* target = m_Device->CreateRenderColorSurface(m_Device->AllocTextureID(), 16, 16, 1, 1, -1, 2,
                                                                   kFormatRGBA8_UNorm, 0);
    ASSERT_NE(nullptr, target);
    GfxRenderTargetSetup setup;
    FrameBufferGLES::InitSetup(setup, target, nullptr);
    // The flag that forces an immediate bind. Without it the framebuffer could wait for a draw
    // that this test does not make, and cached would be taken before it exists.
    setup.flags = 0x10;

    // The other context renders into it once.
    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));
    m_Device->InvalidateContextState(kCurrentContextGLES);
    // Taken while the other context is current, so it refers to that context's manager. It goes on
    // doing so after the switch back to the main context.
    FrameBufferGLES& otherFramebuffers = m_Device->GetFramebuffers();
    m_Device->SetRenderTargets(setup);
    const size_t cached = otherFramebuffers.GetCachedFramebufferCount();

    // Destroyed while the main context is current.
    ASSERT_TRUE(MakeMainContextCurrentGLES());
    m_Device->InvalidateContextState(kCurrentContextGLES);
    // The framebuffer using this surface belongs to the other context and can be deleted only
    // while that one is current. Its removal is therefore checked after the next switch.
    m_Device->DestroyRenderSurface(target);

    ASSERT_TRUE(EAGLContext::SetCurrentContext(other));
    m_Device->InvalidateContextState(kCurrentContextGLES);
    EXPECT_EQ(cached - 1, otherFramebuffers.GetCachedFramebufferCount()) << "its framebuffer went with it";
    ASSERT_TRUE(MakeMainContextCurrentGLES());
    m_Device->InvalidateContextState(kCurrentContextGLES);
    EAGLContext::Destroy(other);
}

TEST_F(DeviceGLESTest, SurfacesGetTextureIdsOnlyWhenLargerThanOnePixelAndNotProxies)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    struct Case
    {
        int width, height;
        uint32_t flags;
        TextureID existing;
        bool getsNew;
    };
    // Both sides have to exceed one pixel: 1 x 16 and 16 x 1 get no ID, 16 x 16 does. A proxy gets
    // none at that size either, and a surface that already has ID 77 keeps it.
    const Case cases[] = {
        {1, 1, 0, 0, false}, {1, 16, 0, 0, false}, {16, 1, 0, 0, false},      {16, 16, 0, 0, true},
        {16, 16, kSurfaceGLESProxy, 0, false},    {16, 16, 0, 77, false},
    };
    for (const Case& c : cases)
    {
        // Built by hand from zeros with just the fields that vary in the table, so the outcome
        // depends on those alone.
        RenderSurfaceGLES surface = {};
        surface.width = uint16_t(c.width);
        surface.height = uint16_t(c.height);
        surface.flags = c.flags;
        surface.textureID = c.existing;
        m_Device->AllocateSurfaceTextureID(&surface);
        if (c.getsNew)
            EXPECT_NE(0u, surface.textureID) << c.width << " x " << c.height;
        else
            EXPECT_EQ(c.existing, surface.textureID) << c.width << " x " << c.height << " flags " << c.flags;
    }
}

TEST_F(DeviceGLESTest, DoubleWideStereoStoresTheViewportWithoutApplyingIt)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    m_Device->BeginFrame();
    // Lets the device apply what it has pending first, so that the glViewport calls counted later
    // come from SetViewport.
    m_Device->BeforeDrawCall();
    m_Device->SetSinglePassStereo(1);
    recorder.Reset();
    m_Device->SetViewport(Rectf(1.0f, 2.0f, 30.0f, 40.0f));
    EXPECT_EQ(Rectf(1.0f, 2.0f, 30.0f, 40.0f), m_Device->GetViewport());
    EXPECT_EQ(0, recorder.Count("glViewport"));
    // With stereo off, the same rectangle is set again and has to reach GL, although GetViewport
    // already returned it. The stored value must not be mistaken for one that was applied.
    m_Device->SetSinglePassStereo(0);
    m_Device->SetViewport(Rectf(1.0f, 2.0f, 30.0f, 40.0f));
    EXPECT_EQ(1, recorder.Count("glViewport"));
}

TEST_F(DeviceGLESTest, TargetWithoutDepthWritesNoDepthUntilOneWithDepthIsBound)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    FrameBufferGLES& framebuffers = m_Device->GetFramebuffers();
    GfxDepthState writes;
    writes.depthWrite = 1;
    // Function 4 is the one that DepthStatesByKeyAreMadeOnceEach finds to be GL_LEQUAL.
    writes.depthFunc = 4;
    m_Device->SetDepthState(m_Device->CreateDepthState(writes));
    // Asks GL for the write mask and not the device for its state, because the two are meant to
    // differ while a target without depth is bound.
    auto depthMask = [this]()
    {
        return m_Device->GetApi().GetInteger(GL_DEPTH_WRITEMASK) != 0;
    };
    EXPECT_TRUE(depthMask()) << "the back buffer has depth";

    GfxRenderTargetSetup colorOnly;
    FrameBufferGLES::InitSetup(colorOnly, &framebuffers.GetDefaultColorSurface(), nullptr);
    m_Device->SetRenderTargets(colorOnly);
    EXPECT_FALSE(depthMask()) << "nothing to write depth into";

    GfxRenderTargetSetup both;
    FrameBufferGLES::InitSetup(both, &framebuffers.GetDefaultColorSurface(), &framebuffers.GetDefaultDepthSurface());
    // No depth state is set between the two target changes. The device has to remember the one
    // requested and apply it again by itself.
    m_Device->SetRenderTargets(both);
    EXPECT_TRUE(depthMask()) << "the requested state is back";
}

TEST_F(DeviceGLESTest, DepthStatesByKeyAreMadeOnceEach)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    struct Case
    {
        uint16_t key;
        uint8_t func;
        uint8_t write;
        GLenum glFunc;
    };
    // The key holds the depth function in its high byte and the write switch in its lowest bit. (4
    // << 8) | 1 = 1025 gives function 4 with writing on, and 8 << 8 = 2048 gives function 8 with
    // writing off.
    const Case cases[] = {
        {uint16_t(8 << 8), 8, 0, GL_ALWAYS}, {uint16_t((4 << 8) | 1), 4, 1, GL_LEQUAL}, {uint16_t((2 << 8) | 1), 2, 1, GL_LESS}};
    for (const Case& c : cases)
    {
        const DeviceDepthStateGLES* state = m_Device->GetDepthStateForKey(c.key);
        ASSERT_NE(nullptr, state);
        EXPECT_EQ(c.func, state->sourceState.depthFunc) << c.key;
        EXPECT_EQ(c.write, state->sourceState.depthWrite) << c.key;
        EXPECT_EQ(c.glFunc, state->glFunc) << c.key;
        // The same pointer on the second request shows that the state was found by its key and not
        // built again.
        EXPECT_EQ(state, m_Device->GetDepthStateForKey(c.key)) << "made on first use only";
    }
}

TEST_F(DeviceGLESTest, VertexLayoutsShareOneDeclarationEach)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    VertexChannelsInfo a = {}, b = {};
    // The two layouts differ in the dimension of a single channel, which has to be enough to give
    // them separate declarations.
    a.channels[0].dimension = 3;
    b.channels[0].dimension = 2;
    VertexDeclaration* first = m_Device->GetVertexDeclaration(a);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, m_Device->GetVertexDeclaration(a));
    VertexDeclaration* second = m_Device->GetVertexDeclaration(b);
    EXPECT_NE(first, second);
    // Read after the second declaration was made, so the first one still has its own layout of
    // dimension 3.
    EXPECT_EQ(3, static_cast<VertexDeclarationGLES*>(first)->GetLayout().channels[0].dimension);
}

TEST_F(DeviceGLESTest, ResolvingWhatIsNotColourWarnsAndDoesNothing)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    FrameBufferGLES& framebuffers = m_Device->GetFramebuffers();
    // Creation makes GL calls of its own; dropping them lets the total of 0 below cover the
    // resolves alone.
    recorder.Reset();
    m_Capture.Clear();
    m_Device->ResolveColorSurface(&framebuffers.GetDefaultDepthSurface(), &framebuffers.GetDefaultColorSurface());
    EXPECT_EQ(1, CountOccurrences(m_Capture.Text(), "RenderTexture: Resolving non-color surfaces.")) << m_Capture.Text();
    EXPECT_EQ(0, recorder.TotalCount()) << "nothing is resolved";

    // Into a colour surface without a texture.
    m_Capture.Clear();
    // The source is colour this time, so the call gets past the first check and stops at the
    // missing texture, with a different message.
    m_Device->ResolveColorSurface(&framebuffers.GetDefaultColorSurface(), &framebuffers.GetDefaultColorSurface());
    EXPECT_TRUE(m_Capture.Contains("RenderTexture: Resolving NULL buffers.")) << m_Capture.Text();
    EXPECT_EQ(0, recorder.TotalCount());
}

TEST_F(DeviceGLESTest, ThreadableDeviceRefusesMainThreadShaders)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    // An array of null programs is enough, because the call is turned down with a message.
    const ShaderSubProgram* none[kShaderTypeCount] = {};
    m_Device->SetShadersMainThread(none, nullptr, nullptr);
    EXPECT_TRUE(m_Capture.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
}

TEST_F(DeviceGLESTest, FencesPassOnceTheBufferPoolHasSeenTheirFrameComplete)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    GPUFence fence;
    m_Device->InsertGPUFence(&fence, 0, 0);
    const uint64_t stamped = fence.GetHandle();
    // The fence was stamped in the frame still open, so nothing can have completed it yet.
    EXPECT_FALSE(m_Device->HasGPUFencePassed(stamped)) << "this frame is not done";
    // A handle greater than the current frame's counts as passed, so waiting on such a value does
    // not last for ever.
    EXPECT_TRUE(m_Device->HasGPUFencePassed(stamped + 100)) << "a fence from beyond the current frame";
    // Runs whole frames until the fence passes, at most 6. The limit turns a fence that never
    // passes into a failed check below and not an endless loop.
    for (int i = 0; i < 6 && !m_Device->HasGPUFencePassed(stamped); ++i)
    {
        m_Device->BeginFrame();
        m_Device->EndFrame();
        m_Device->FinishRendering();
    }
    EXPECT_TRUE(m_Device->HasGPUFencePassed(stamped));
}

// Three frames cleared to red, each presented.
void DrawRedFrames(GfxDevice& device, int count)
{
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    // The number of frames is the caller's. Working on the GfxDevice base lets the same sequence
    // go to the device itself and to the threaded client.
    for (int i = 0; i < count; ++i)
    {
        device.BeginFrame();
        device.Clear(kGfxClearAll, &red, 1.0f, 0);
        device.EndFrame();
        device.PresentFrame();
    }
}

void ExpectAllRed(const PresentedFrames& presented, int frames)
{
    // A fatal check here ends this helper and not the test that called it. The helper takes no
    // lock: when frames come from a render thread the caller already holds the mutex, which must
    // not be locked twice.
    ASSERT_EQ(size_t(frames), presented.frames.size());
    EXPECT_EQ(48, presented.width);
    EXPECT_EQ(32, presented.height);
    for (const std::vector<uint8_t>& frame : presented.frames)
    {
        // 48 x 32 x 4 = 6144 bytes a frame. The size is checked first so that the comparison of
        // four bytes at a time stays inside the vector.
        ASSERT_EQ(size_t(48 * 32 * 4), frame.size());
        for (size_t i = 0; i < frame.size(); i += 4)
        {
            const uint8_t expected[4] = {255, 0, 0, 255};
            ASSERT_EQ(0, memcmp(expected, &frame[i], 4)) << "pixel " << i / 4;
        }
    }
}

TEST_F(DeviceGLESTest, FramesClearedToRedPresentRedDirectly)
{
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    m_Device->SetBackBufferSize(48, 32);
    PresentedFrames presented;
    DrawRedFrames(*m_Device, 3);
    ExpectAllRed(presented, 3);
    EXPECT_EQ(3u, m_Device->GetPresentedFrameCount());
}

TEST_F(DeviceGLESTest, FrameSinkIsHandedOnlyTheFramesItWants)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    m_Device->SetBackBufferSize(48, 32);
    PresentedFrames presented;
    // The count belongs to the player and goes on across devices, so the wanted frame is given
    // relative to it: the three frames are before + 1 to before + 3, and the second is chosen.
    const uint64_t before = GetPresentCountGLES();
    presented.want = [before](uint64_t frame) { return frame == before + 2; };
    recorder.Reset();
    DrawRedFrames(*m_Device, 3);
    EXPECT_EQ(1u, presented.frames.size());
    // Reading pixels back is the costly part, so the sink has to be asked before the read and not
    // after it.
    EXPECT_EQ(1, recorder.Count("glReadPixels")) << "only the wanted frame is read back";
}

TEST_F(DeviceGLESTest, DeviceLayerRunsTheDeviceInModesZeroAndTwo)
{
    for (int mode : {0, 2})
    {
        m_Capture.Clear();
        // The mode has to be set before the device is created, since it decides whether a client
        // with a render thread or the device itself comes back.
        SetGfxThreadingMode(mode);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
        ASSERT_NE(nullptr, device) << "mode " << mode << ": " << m_Capture.Text();
        InstallGfxDevice(*device);
        EXPECT_EQ(mode == 2, device->IsThreadedClient());
        // With a render thread the real device is set up inside the ownership bracket, on this
        // thread meanwhile; without one this thread holds it throughout.
        PresentedFrames presented;
        // A threaded client's real device may be touched from here only between acquiring and
        // releasing ownership. In mode 0 there is nothing to acquire.
        const bool bracket = device->IsThreadedClient();
        if (bracket)
            device->AcquireThreadOwnership();
        GfxDeviceGLES* real = dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice());
        ASSERT_NE(nullptr, real);
        real->SetBackBufferSize(48, 32);
        if (bracket)
            device->ReleaseThreadOwnership();
        DrawRedFrames(*device, 3);
        // With a render thread the frames are merely queued when DrawRedFrames returns. This waits
        // until they have run, so that the sink has all three.
        device->FinishRendering();
        {
            std::lock_guard<std::mutex> lock(presented.mutex);
            ExpectAllRed(presented, 3);
        }
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_EQ(nullptr, GetMainGLContext()) << "mode " << mode;
        EXPECT_FALSE(m_Capture.Contains("context is not current")) << m_Capture.Text();
        // The mode is process-wide, so it is set back to direct before the next pass and for the
        // tests that follow.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
}

// The GL calls made by the calling thread among calls; each must have had a context current.
int CountCallsOnThisThreadGLESTest(const std::vector<GLCallRecorder::ThreadedCall>& calls)
{
    // Returns the number of this thread's calls and checks the context for calls of all threads on
    // the way. Some callers ignore the number and want just that check.
    int count = 0;
    for (const GLCallRecorder::ThreadedCall& call : calls)
    {
        EXPECT_TRUE(call.contextCurrent) << call.name << " ran on a thread without a context";
        count += call.thread == std::this_thread::get_id() ? 1 : 0;
    }
    return count;
}

TEST_F(DeviceGLESTest, RenderThreadCreatesTheDeviceAndThisThreadCallsGLOnlyInsideTheBracket)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    // Calls an earlier test's device made through its thunks are not this test's.
    recorder.Reset();
    // Set before creation, so that the client starts its render thread first and the device is
    // made over there.
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    ASSERT_NE(nullptr, device) << m_Capture.Text();
    InstallGfxDevice(*device);
    ASSERT_TRUE(device->IsThreadedClient());
    EXPECT_TRUE(m_Capture.Contains("OPENGL LOG: Creating OpenGL ES 3.2 graphics device")) << m_Capture.Text();
    {
        // The driver was probed, and the context made current, on the render thread: the first
        // GL calls are not this thread's, and whatever this thread called ran in the client's
        // bracket around the creation notice.
        const std::vector<GLCallRecorder::ThreadedCall> creation = recorder.ThreadedCalls();
        ASSERT_FALSE(creation.empty());
        // The first call recorded is the earliest GL work of creation; its thread tells where the
        // device was begun.
        EXPECT_NE(std::this_thread::get_id(), creation.front().thread) << creation.front().name;
        for (const GLCallRecorder::ThreadedCall& call : creation)
        {
            if (call.name == "glGetString")
            {
                EXPECT_NE(std::this_thread::get_id(), call.thread) << "the probe ran on this thread";
            }
        }
        CountCallsOnThisThreadGLESTest(creation);
    }
    EXPECT_NE(nullptr, GetMainGLContext());
    // The main context exists but is not current on this thread. A context is current on one
    // thread at a time, so GL called from here would have none.
    EXPECT_NE(GetMainGLContext(), GetCurrentGLContext()) << "the render thread holds the context";

    // Surface work of this thread: inside the bracket, with the context current here.
    PresentedFrames presented;
    recorder.Reset();
    // Moves the context to this thread until the release below; the render thread has to stay off
    // GL in between.
    device->AcquireThreadOwnership();
    EXPECT_EQ(GetMainGLContext(), GetCurrentGLContext());
    GfxDeviceGLES* real = dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice());
    ASSERT_NE(nullptr, real);
    real->SetBackBufferSize(48, 32);
    device->ReleaseThreadOwnership();
    EXPECT_EQ(nullptr, GetCurrentGLContext()) << "the context went back to the render thread";
    // More than zero calls shows that resizing the back buffer really did GL work here, so the
    // bracket was needed.
    EXPECT_GT(CountCallsOnThisThreadGLESTest(recorder.ThreadedCalls()), 0);

    // Frames: every GL call on the render thread.
    recorder.Reset();
    DrawRedFrames(*device, 3);
    device->FinishRendering();
    EXPECT_EQ(0, CountCallsOnThisThreadGLESTest(recorder.ThreadedCalls())) << "GL outside the bracket";
    {
        std::lock_guard<std::mutex> lock(presented.mutex);
        ExpectAllRed(presented, 3);
    }

    // Shutdown stops the render thread first: the device dies here, with the context current.
    recorder.Reset();
    // Frees the device from this thread. The check after it covers the calls made while shutting
    // down, each of which needs a current context on whichever thread it ran.
    DestroyGfxDevice();
    CountCallsOnThisThreadGLESTest(recorder.ThreadedCalls());
    EXPECT_EQ(nullptr, GetMainGLContext());
    EXPECT_FALSE(m_Capture.Contains("context is not current")) << m_Capture.Text();
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

// The graphics-jobs modes run OpenGL ES as plain threaded: there too the render thread makes the
// device, and frames drawn through it present red.
TEST_F(DeviceGLESTest, JobModesRunThreadedWithTheDeviceMadeOnTheRenderThread)
{
    for (int mode : {kGfxThreadingModeThreadedLegacyJobs, kGfxThreadingModeThreadedNativeJobs})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // Made anew in each pass and emptied at once, so the first call it reports comes from this
        // pass's device.
        GLCallRecorder recorder(GLCallRecorder::kRealDriver);
        recorder.Reset();
        SetGfxThreadingMode(mode);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
        ASSERT_NE(nullptr, device) << m_Capture.Text();
        InstallGfxDevice(*device);
        // The requested jobs mode is replaced by the plain threaded one during creation, which is
        // why the value read back differs from the one set.
        EXPECT_EQ(int(kGfxThreadingModeThreaded), GetGfxThreadingMode());
        ASSERT_TRUE(device->IsThreadedClient());
        {
            const std::vector<GLCallRecorder::ThreadedCall> creation = recorder.ThreadedCalls();
            ASSERT_FALSE(creation.empty());
            EXPECT_NE(std::this_thread::get_id(), creation.front().thread) << creation.front().name;
        }
        PresentedFrames presented;
        device->AcquireThreadOwnership();
        // A cast to a reference throws if the type is wrong, so no null check is needed here,
        // unlike the pointer casts above.
        dynamic_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(48, 32);
        device->ReleaseThreadOwnership();
        recorder.Reset();
        DrawRedFrames(*device, 3);
        device->FinishRendering();
        EXPECT_EQ(0, CountCallsOnThisThreadGLESTest(recorder.ThreadedCalls()));
        {
            std::lock_guard<std::mutex> lock(presented.mutex);
            ExpectAllRed(presented, 3);
        }
        DestroyGfxDevice();
        EXPECT_EQ(nullptr, GetMainGLContext());
    }
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

TEST_F(DeviceGLESTest, RenderThreadThatCannotCreateTheDeviceEndsAndNothingIsInstalled)
{
    // A lambda without captures converts to the function pointer that is expected. It refuses on
    // the render thread this time, so the failure has to travel back to this one.
    SetMasterContextFunctionGLES([](int) { return false; });
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    EXPECT_EQ(nullptr, CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0));
    EXPECT_FALSE(IsRealGfxDevice());
    EXPECT_TRUE(m_Capture.Contains("no main context could be made")) << m_Capture.Text();
    // Starting a render thread moves the role of graphics thread away. A failed start has to give
    // it back, or later direct devices on this thread would be taken for misuse.
    EXPECT_TRUE(IsGfxThread()) << "this thread is the graphics thread again";
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

TEST_F(DeviceGLESTest, FramesClearedToRedPresentRedThroughTheRenderThread)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    // The device is created on this thread and wrapped in a client afterwards, unlike in the tests
    // above, where the render thread creates it. The context therefore has to move across when the
    // client starts.
    ASSERT_TRUE(CreateDevice()) << m_Capture.Text();
    m_Device->SetBackBufferSize(48, 32);
    PresentedFrames presented;
    recorder.Reset();
    GfxDeviceClient* client = CreateGfxDeviceClient(m_Device, true, GfxDeviceClient::kMainRingSize);
    ASSERT_NE(nullptr, client);
    DrawRedFrames(*client, 3);
    client->FinishRendering();
    {
        // FinishRendering has returned, but the frames were written by the other thread, so the
        // lock is still taken to read them.
        std::lock_guard<std::mutex> lock(presented.mutex);
        ExpectAllRed(presented, 3);
        for (std::thread::id thread : presented.threads)
            EXPECT_NE(std::this_thread::get_id(), thread) << "presented on the render thread";
    }
    // The client destroys the device on this thread, with the context current here.
    TEVRA_DELETE(client, kMemGfxDevice);
    // The client took the device over and has deleted it, so the fixture's pointer is cleared to
    // keep TearDown from deleting it again.
    m_Device = nullptr;

    // Copied after the client is gone, so the calls made while destroying the device are checked
    // along with those of the frames.
    const std::vector<GLCallRecorder::ThreadedCall> calls = recorder.ThreadedCalls();
    int onRenderThread = 0;
    for (const GLCallRecorder::ThreadedCall& call : calls)
    {
        EXPECT_TRUE(call.contextCurrent) << call.name << " ran on a thread without the context";
        onRenderThread += call.thread != std::this_thread::get_id() ? 1 : 0;
    }
    // Guards against a run in which the frames came out red but were drawn on this thread, with no
    // GL work on the other one.
    EXPECT_GT(onRenderThread, 0) << "the frames were drawn on the render thread";
    EXPECT_FALSE(m_Capture.Contains("called on a thread where the device's context is not current")) << m_Capture.Text();
}
} // namespace
