// Recovery after a lost context: every loaded texture drops and rebuilds its GPU data, and the
// back buffer becomes the render target again; each only under its flag.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Shared by all textures, so the steps of different textures interleave in the order they
// happened.
std::vector<std::string> s_Steps;
} // namespace

// A texture that notes what the reload asks of it.
class ReloadTestTexture : public Texture
{
    DECLARE_OBJECT_CLASS(ReloadTestTexture, Texture)

public:
    ReloadTestTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}
    ~ReloadTestTexture() override = default;
    // The texture answers as a fixed 4 by 4 image of dimension 2 and holds no pixels.
    int GetDataWidth() const override { return 4; }
    int GetDataHeight() const override { return 4; }
    int GetDimension() const override { return 2; }
    // Notes the request and releases nothing; the flag is ignored. For a texture named a the entry
    // is "unload a".
    void UnloadFromGfxDevice(bool) override { s_Steps.push_back(std::string("unload ") + GetName()); }
    void UploadToGfxDevice() override { s_Steps.push_back(std::string("upload ") + GetName()); }
};

// The class has no serialized fields of its own, so only the base data is transferred.
template <class TransferFunction>
void ReloadTestTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// This registration is what lets the fixture make the texture by its type through
// Object::CreateByType.
IMPLEMENT_OBJECT_CLASS(ReloadTestTexture, 960100, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ReloadTestTexture)

namespace
{
class ReloadGraphicsResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model has to be running before the first object is created below.
        StartObjectModelForTests();
        s_Steps.clear();
        for (const char* name : {"a", "b"})
        {
            Object* texture = Object::CreateByType(TypeOf<ReloadTestTexture>(), TypeOf<ReloadTestTexture>(), 0,
                                                   kMemBaseObject, kCreateObjectDefault);
            // A failure ends SetUp at once; a texture made earlier in the loop is already in
            // m_Made, so TearDown still destroys it.
            ASSERT_NE(nullptr, texture);
            // The name is what tells the two textures apart in the noted steps.
            static_cast<NamedObject*>(texture)->SetName(name);
            m_Made.push_back(texture->GetInstanceID());
        }
    }
    void TearDown() override
    {
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
    }

    // Instance IDs are kept instead of pointers, and TearDown looks each object up again before
    // destroying it.
    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(ReloadGraphicsResourcesTest, EveryLoadedTextureDropsAndRebuildsItsGpuData)
{
    ReloadGraphicsResources(kReloadTextures);
    // Each texture is rebuilt right after it dropped its data; the textures' order is free.
    ASSERT_EQ(4u, s_Steps.size());
    // The first step decides which of the two valid orders to expect. Anything other than "unload
    // a" selects the second list, so an unexpected first step still fails the comparison.
    const bool aFirst = s_Steps[0] == "unload a";
    const std::vector<std::string> expected =
        aFirst ? std::vector<std::string>{"unload a", "upload a", "unload b", "upload b"}
               : std::vector<std::string>{"unload b", "upload b", "unload a", "upload a"};
    EXPECT_EQ(expected, s_Steps);

    // Without this the four steps of the first reload would still be there and the emptiness check
    // would fail.
    s_Steps.clear();
    LogCapture capture;
    ReloadGraphicsResources(kReloadShaders | kReloadRenderTextures);
    EXPECT_TRUE(s_Steps.empty()) << "textures only under their flag";
}

TEST_F(ReloadGraphicsResourcesTest, TheBackBufferBecomesTheRenderTargetAgain)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    NullGfxDevice& device = static_cast<NullGfxDevice&>(GetGfxDevice());
    RenderSurfaceBase* color = device.CreateRenderColorSurface(0, 64, 64, 1, 1, -1, 2, kFormatRGBA8_UNorm, 0);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(0, 64, 64, 1, 1, 2, 2, 0);
    // The device must know its back buffer before the reload, as this is the pair it has to return
    // to.
    device.SetBackBufferColorDepthSurface(color, depth);
    GfxRenderTargetSetup offscreen;
    // The setup uses the back buffer's own colour surface but gives no depth surface, and that is
    // enough for the device not to count as rendering to the back buffer.
    offscreen.color[0] = color;
    offscreen.colorCount = 1;
    device.SetRenderTargets(offscreen);
    EXPECT_FALSE(device.IsRenderingToBackBuffer());

    ReloadGraphicsResources(kReloadTextures);
    EXPECT_FALSE(device.IsRenderingToBackBuffer()) << "only under its flag";
    ReloadGraphicsResources(kReloadRenderTextures);
    EXPECT_TRUE(device.IsRenderingToBackBuffer());
    // The depth surface is checked separately because the setup above replaced the whole pair, so
    // it has to come back along with the colour.
    EXPECT_EQ(device.GetBackBufferDepthSurface(), device.GetActiveRenderDepthSurface());

    // The surfaces are destroyed through the device that made them, so this must come before the
    // device itself goes.
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    DestroyGfxDevice();
}

TEST(GfxDeviceAsyncUpload, ADeviceWithoutAsynchronousUploadsRefusesThem)
{
    NullGfxDevice device;
    // Starts as a non-null pointer, so the null seen afterwards proves that the refused call wrote
    // it.
    void* record = &device;
    EXPECT_FALSE(device.AsyncUploadBegin(20, 2, 64, 64, 1, &record));
    EXPECT_EQ(nullptr, record);
    // A refused call is still recorded.
    EXPECT_EQ(1u, device.CountCalls("AsyncUploadBegin"));
    EXPECT_EQ(nullptr, device.AsyncUploadCreate(20, kFormatRGBA8_UNorm, 64, 64, 1, 0));
    void* buffer = &device;
    // Even with a null first argument the call returns 0 and clears the output pointer, so the
    // caller is not left with a stale buffer.
    EXPECT_EQ(0, device.AsyncUploadGetBuffer(nullptr, &buffer));
    EXPECT_EQ(nullptr, buffer);
}
