// Read-back requested from script code: a request finishes at the first frame update after the
// device is done and calls its callback then, its bytes are readable by layer until the next
// update, and afterwards (or when the request was refused) it reads as done with an error.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/AsyncGPUReadback.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace readbacktests
{
// Copies of the requests handed to the callback, in call order. Both SetUp and the refusal cases
// empty it.
std::vector<TevraEngine::Rendering::AsyncGPUReadbackRequest> s_Heard;

// ReadbackTests.Listener: a script class whose static method is the requests' callback.
struct Listener : osk::Object
{
    OSK_CLASS(osk::Object);
};

void Listener_OnDone(TevraEngine::Rendering::AsyncGPUReadbackRequest request)
{
    s_Heard.push_back(request);
}

OSK_DEFINE_CLASS(Listener, TevraEngine::kCoreModuleImageName, "ReadbackTests")
{
    d.Method<&Listener_OnDone>("OnDone", "request");
}

// A device whose copies stay in flight until it is polled, then deliver bytes counting up
// from 1 (RGBA32 regions).
class CopyingReadbackDevice : public NullGfxDevice
{
public:
    // Nothing is copied yet. Marking the data as in flight is what keeps the request from reading
    // as done until the device is polled.
    void RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& request, int, int) override
    {
        data->status = GfxAsyncReadbackData::kStatusInFlight;
        m_Pending.push_back({data, request});
    }
    // Finishes the polled read-back and leaves others in flight. The bytes are i + 1, so a 32-byte
    // region ends in 32; past 255 the value wraps to 0. Finished entries stay in the list, and the
    // status check keeps them from being written again.
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool) override
    {
        for (const Pending& pending : m_Pending)
        {
            if (pending.data != data || data->status != GfxAsyncReadbackData::kStatusInFlight)
                continue;
            const GfxReadbackDesc& desc = pending.desc;
            const size_t size = size_t(desc.width) * desc.height * desc.depth * 4;
            for (size_t i = 0; i < size; ++i)
                static_cast<uint8_t*>(desc.destination)[i] = uint8_t(i + 1);
            data->status = 0;
        }
    }

private:
    struct Pending
    {
        GfxAsyncReadbackData* data;
        GfxReadbackDesc desc;
    };
    std::vector<Pending> m_Pending;
};
} // namespace readbacktests

namespace
{
namespace te = TevraEngine;
namespace tr = TevraEngine::Rendering;

class ReadbackScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // The skip comes before the device is created, so m_Device stays null and TearDown leaves
        // the graphics state alone. The base setup has already run, and its teardown is still
        // called.
        if (IsGfxDevice() || GetAsyncGPUReadbackManagerPtr() == nullptr)
            GTEST_SKIP() << "another device is installed, or no read-back manager in this runtime";
        m_Device = TEVRA_NEW(readbacktests::CopyingReadbackDevice, kMemGfxDevice)();
        InstallGfxDevice(*m_Device);
        // The caps are global, so they are saved before being overwritten and restored once the
        // device is gone.
        m_SavedCaps = GetGraphicsCaps();
        FillNullGfxDeviceCaps(GetGraphicsCaps());
        readbacktests::s_Heard.clear();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Requests are released first, while the textures and the device still exist. A
            // texture whose native pointer is null has nothing left to destroy and is passed over.
            GetAsyncGPUReadbackManager().ReleaseAll();
            for (te::Texture2D* texture : m_Textures)
                if (::Object* native = reinterpret_cast<::Object*>(texture->m_CachedPtr))
                    DestroySingleObject(native);
            DestroyGfxDevice();
            GetGraphicsCaps() = m_SavedCaps;
        }
        EngineObjectsTest::TearDown();
    }

    te::Texture2D* NewTexture(int32_t width, int32_t height)
    {
        auto* texture = static_cast<te::Texture2D*>(osk::AllocateObject(te::Texture2D::GetClass()));
        // Listed before the constructor runs, so TearDown sees the texture even if construction
        // raises.
        m_Textures.push_back(texture);
        te::Texture2D::Ctor(texture, width, height); // RGBA32, full mip chain
        return texture;
    }
    // Kept in locals of the test: the collector does not see the fixture.
    static tr::AsyncGPUReadbackCallback* NewCallback()
    {
        // Index 0 is OnDone because it is the one method Listener registers; another registered
        // ahead of it would be picked instead.
        const osk::Method* onDone = readbacktests::Listener::GetClass()->methods[0];
        return static_cast<tr::AsyncGPUReadbackCallback*>(
            osk::NewDelegate(tr::AsyncGPUReadbackCallback::GetClass(), nullptr, onDone));
    }
    // Four bytes per pixel, the size the device above assumes when it fills the destination.
    static int32_t RGBA8() { return int32_t(GetGraphicsFormat(kTexFormatRGBA32, false)); }

    GraphicsCaps m_SavedCaps;
    readbacktests::CopyingReadbackDevice* m_Device = nullptr;
    std::vector<te::Texture2D*> m_Textures;
};

TEST_F(ReadbackScriptTest, ARequestCallsBackAtTheNextUpdateAndKeepsItsBytesOneFrame)
{
    te::Texture2D* texture = NewTexture(8, 4);
    const tr::AsyncGPUReadbackRequest request = tr::AsyncGPUReadback::Request(texture, 1, NewCallback());
    ASSERT_NE(0, request.m_Ptr);
    EXPECT_FALSE(request.get_done());
    EXPECT_FALSE(request.get_hasError());
    EXPECT_EQ(4, request.get_width()); // level 1 of 8 x 4
    EXPECT_EQ(2, request.get_height());
    EXPECT_EQ(1, request.get_layerCount());
    // 4 x 2 pixels of 4 bytes.
    EXPECT_EQ(32, request.get_layerDataSize());
    EXPECT_EQ("System.InvalidOperationException", CatchScriptException([&] { request.GetData(0); }).className);
    EXPECT_TRUE(readbacktests::s_Heard.empty()) << "nothing before the update";
    osk::Collect(); // the manager keeps the callback alive


    // The update polls the device, which completes the copy, and calls the callback in the same
    // pass. Pointer and version are both compared to show that the callback was given this very
    // request.
    GetAsyncGPUReadbackManager().Update();
    ASSERT_EQ(1u, readbacktests::s_Heard.size());
    EXPECT_EQ(request.m_Ptr, readbacktests::s_Heard[0].m_Ptr);
    EXPECT_EQ(request.m_Version, readbacktests::s_Heard[0].m_Version);
    EXPECT_TRUE(request.get_done());
    EXPECT_FALSE(request.get_hasError());
    osk::Array* bytes = request.GetData(0);
    ASSERT_NE(nullptr, bytes);
    ASSERT_EQ(32u, bytes->length);
    EXPECT_EQ(1, osk::ArrayElements<uint8_t>(bytes)[0]);
    EXPECT_EQ(32, osk::ArrayElements<uint8_t>(bytes)[31]);
    // The request has one layer, so index 1 is out of range. That is an argument error, unlike the
    // invalid operation raised when no bytes are available.
    EXPECT_EQ("System.ArgumentException", CatchScriptException([&] { request.GetData(1); }).className);

    // The next frame's update takes the bytes back: the kept request is from an earlier frame.
    GetAsyncGPUReadbackManager().Update();
    EXPECT_TRUE(request.get_done());
    EXPECT_TRUE(request.get_hasError());
    EXPECT_EQ(0, request.get_layerDataSize());
    EXPECT_EQ("System.InvalidOperationException", CatchScriptException([&] { request.GetData(0); }).className);
    EXPECT_EQ(1u, readbacktests::s_Heard.size());
}

TEST_F(ReadbackScriptTest, WaitingForCompletionDeliversTheBytesBeforeTheUpdate)
{
    te::Texture2D* texture = NewTexture(8, 8);
    // After the mip level the arguments go in pairs of offset and size: x 2 with width 2, y 4 with
    // height 1, z 0 with depth 1. That makes 2 x 1 pixels of 4 bytes, hence 8 bytes, the last of
    // which holds 8.
    const tr::AsyncGPUReadbackRequest request =
        tr::AsyncGPUReadback::RequestRegion(texture, 0, 2, 2, 4, 1, 0, 1, RGBA8(), nullptr);
    ASSERT_NE(0, request.m_Ptr);
    EXPECT_EQ(8, request.get_layerDataSize());
    // Waiting completes the copy without a manager update, so the bytes can be read at once and in
    // the same frame.
    request.WaitForCompletion();
    EXPECT_TRUE(request.get_done());
    EXPECT_FALSE(request.get_hasError());
    EXPECT_EQ(8, osk::ArrayElements<uint8_t>(request.GetData(0))[7]);
}

TEST_F(ReadbackScriptTest, ARefusedRequestIsDoneWithAnErrorAndItsCallbackHearsAtOnce)
{
    te::Texture2D* texture = NewTexture(16, 8); // five levels
    tr::AsyncGPUReadbackCallback* callback = NewCallback();
    const struct
    {
        const char* name;
        bool nullTexture;
        int32_t mip, x, width;
        const char* logged;
    } cases[] = {
        {"no texture", true, 0, 0, 1, "AsyncGPUReadback - Texture is NULL"},
        {"mip past the chain", false, 5, 0, 1, "AsyncGPUReadback - Invalid mipIndex: 5"},
        {"region past the level", false, 1, 0, 9,
         "AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,0) dst dim:(9,1,1) src dim:(8,4,1)"},
        {"negative offset", false, 0, -1, 1, "AsyncGPUReadback - Out of bounds arguments"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        readbacktests::s_Heard.clear();
        // A capture of its own per case keeps a message from an earlier row from satisfying this
        // one.
        LogCapture capture;
        const tr::AsyncGPUReadbackRequest request = tr::AsyncGPUReadback::RequestRegion(
            c.nullTexture ? nullptr : texture, c.mip, c.x, c.width, 0, 1, 0, 1, RGBA8(), callback);
        EXPECT_EQ(0, request.m_Ptr);
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        EXPECT_TRUE(request.get_done());
        EXPECT_TRUE(request.get_hasError());
        // No update has run since the request, so the callback was called from inside the refused
        // call itself. The request it receives has a null pointer too.
        ASSERT_EQ(1u, readbacktests::s_Heard.size());
        EXPECT_EQ(0, readbacktests::s_Heard[0].m_Ptr);
        EXPECT_EQ("System.InvalidOperationException", CatchScriptException([&] { request.GetData(0); }).className);
    }
}
} // namespace
