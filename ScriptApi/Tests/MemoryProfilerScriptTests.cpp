// The script side of memory snapshots: the metadata a script handler gives, packed into its fixed
// little-endian layout (with and without a screenshot), and the finished handler told once.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Scripting/CoreScriptMethodCalls.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MemoryProfiler.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace MemoryProfilerScriptTests
{
namespace te = TevraEngine;
namespace mp = TevraEngine::Profiling::Memory::Experimental;

// What the handlers fill in and see.
struct Requester : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::String> content;
    osk::Ref<osk::String> platform;
    osk::Ref<te::Texture2D> screenshot;

    void Fill(mp::SnapshotMetadata* metadata);
    void Finished(osk::String* path, bool result);
    void FinishedAndThrow(osk::String* path, bool result);
};

std::vector<std::string> s_Finished;

// Passes on the three fields as they are. A test that leaves one unset hands over null, which is
// how the cases without a platform or a screenshot come about.
void Requester::Fill(mp::SnapshotMetadata* metadata)
{
    metadata->content = content;
    metadata->platform = platform;
    metadata->screenshot = screenshot;
}
void Requester::Finished(osk::String* path, bool result)
{
    s_Finished.push_back(osk::ToUtf8(path) + (result ? " ok" : " failed"));
}
void Requester::FinishedAndThrow(osk::String* path, bool result)
{
    // Records the call before raising, so the test can see that the handler was reached even
    // though the exception leaves it.
    Finished(path, result);
    osk::RaiseInvalidOperationException("the handler fails");
}

OSK_DEFINE_CLASS(Requester, te::kCoreModuleImageName, "MemoryProfilerTests")
{
    OSK_FIELD(content);
    OSK_FIELD(platform);
    OSK_FIELD(screenshot);
    OSK_METHOD(Fill, "metadata");
    OSK_METHOD(Finished, "path", "result");
    OSK_METHOD(FinishedAndThrow, "path", "result");
}

// Builds a delegate from a member function given as a template argument, bound to the target. The
// method is found through that argument and not by name, so a renamed method fails when compiling.
template <auto F>
osk::Delegate* Handler(Requester* target)
{
    return osk::NewDelegate(osk::Corlib().multicastDelegate, target, osk::detail::HandlerMethod<F>());
}

// Copies the contents, so the result no longer depends on the script array. An empty array gives
// an empty vector.
std::vector<uint8_t> Bytes(osk::Array* array)
{
    const uint8_t* begin = osk::ArrayElements<uint8_t>(array);
    return std::vector<uint8_t>(begin, begin + array->length);
}

class MemoryProfilerScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        s_Finished.clear();
        // Made anew for each test, so texts or a screenshot set by one test do not reach the next.
        m_Requester = static_cast<Requester*>(osk::AllocateObject(Requester::GetClass()));
    }
    void TearDown() override
    {
        // The handlers are static and outlive the test. Left set, they would be called by a later
        // test with a requester that belongs to this one, so they are cleared before the base
        // fixture is torn down.
        mp::MemoryProfiler::MetadataRequestHandler = nullptr;
        mp::MemoryProfiler::SnapshotFinishedHandler = nullptr;
        EngineObjectsTest::TearDown();
    }
    Requester* m_Requester = nullptr;
};

TEST_F(MemoryProfilerScriptTest, WithoutAHandlerTheMetadataIsEmpty)
{
    osk::Array* bytes = mp::MemoryProfiler::PrepareMetadata();
    // With no handler the answer is an array of length 0 and not null, so the caller can read its
    // length without a check.
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0u, bytes->length);
}

TEST_F(MemoryProfilerScriptTest, TwoTextsPackAsLengthsAndLowBytesFirst)
{
    mp::MemoryProfiler::MetadataRequestHandler = Handler<&Requester::Fill>(m_Requester);
    // Only the content: the platform is the empty string, the format code 0.
    m_Requester->content = osk::NewString("ab");
    // Content length 2 in four bytes, then a and b in two bytes each, then platform length 0 and
    // format code 0, four bytes each: 4 + 4 + 4 + 4 = 16. The lengths count UTF-16 units and not
    // bytes.
    EXPECT_EQ((std::vector<uint8_t>{2, 0, 0, 0, 97, 0, 98, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              Bytes(mp::MemoryProfiler::PrepareMetadata()));
    // Units above 0xFF keep their high byte; the engine's own call gets the same array.
    m_Requester->content = osk::NewString("\xc4\x80"); // U+0100
    m_Requester->platform = osk::NewString("iOS");
    osk::Array* engineBytes =
        Scripting::TevraEngine::Profiling::Memory::Experimental::MemoryProfilerProxy::PrepareMetadata().Get();
    ASSERT_NE(nullptr, engineBytes);
    // U+0100 packs as 0, 1, low byte first. One unit and three units give 4 + 2 + 4 + 6 + 4 = 20
    // bytes.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 'i', 0, 'O', 0, 'S', 0, 0, 0, 0, 0}),
              Bytes(engineBytes));
}

TEST_F(MemoryProfilerScriptTest, AScreenshotAddsItsRawDataSizeAndFormat)
{
    // Remembers whether a device was there before, so that the test destroys just the one it
    // created itself.
    const bool hadDevice = IsGfxDevice();
    if (!hadDevice)
    {
        ASSERT_TRUE(CreateNullGfxDevice());
    }
    auto* texture = static_cast<te::Texture2D*>(osk::AllocateObject(te::Texture2D::GetClass()));
    te::Texture2D::Ctor(texture, 2, 1);
    osk::Array* raw = te::Texture2D::GetRawTextureData(texture);
    ASSERT_NE(nullptr, raw);
    // Size, data and format are taken from the texture itself, so the test holds whatever layout
    // the texture chose.
    const uint32_t rawSize = static_cast<uint32_t>(raw->length);
    const int32_t format = te::Texture2D::get_format(texture);
    m_Requester->content = osk::NewString("c");
    m_Requester->screenshot = texture;
    mp::MemoryProfiler::MetadataRequestHandler = Handler<&Requester::Fill>(m_Requester);
    const std::vector<uint8_t> bytes = Bytes(mp::MemoryProfiler::PrepareMetadata());
    // One UTF-16 unit takes 2 bytes, and the 24 are six words of four: content length, platform
    // length, raw size, width, height and format.
    ASSERT_EQ(2 * 1 + rawSize + 24, bytes.size());
    // Puts a word together byte by byte, lowest first, because the fields are not aligned: after
    // the one unit of content the platform length sits at 4 + 2 = 6.
    auto word = [&](size_t at)
    { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    EXPECT_EQ(1u, word(0));
    EXPECT_EQ(0u, word(6)) << "an empty platform";
    EXPECT_EQ(rawSize, word(10));
    EXPECT_EQ(0, memcmp(bytes.data() + 14, osk::ArrayElements<uint8_t>(raw), rawSize));
    // The screenshot's numbers follow its data, so their offsets move with rawSize: width 2,
    // height 1, then the format.
    EXPECT_EQ(2u, word(14 + rawSize));
    EXPECT_EQ(1u, word(18 + rawSize));
    EXPECT_EQ(static_cast<uint32_t>(format), word(22 + rawSize));
    // The texture goes before the device that it was created with.
    te::Object::DestroyImmediate(texture);
    if (!hadDevice)
        DestroyGfxDevice();
}

TEST_F(MemoryProfilerScriptTest, TheFinishedHandlerIsToldOnceEvenWhenItThrows)
{
    mp::MemoryProfiler::SnapshotFinishedHandler = Handler<&Requester::Finished>(m_Requester);
    mp::MemoryProfiler::FinalizeSnapshot(osk::NewString("/tmp/a.snap"), true);
    // The first call used up the handler, so this one finds none and s_Finished keeps a single
    // entry.
    mp::MemoryProfiler::FinalizeSnapshot(osk::NewString("/tmp/a.snap"), true);
    EXPECT_EQ((std::vector<std::string>{"/tmp/a.snap ok"}), s_Finished);

    mp::MemoryProfiler::SnapshotFinishedHandler = Handler<&Requester::FinishedAndThrow>(m_Requester);
    EXPECT_EQ("System.InvalidOperationException",
              CatchScriptException([] { mp::MemoryProfiler::FinalizeSnapshot(osk::NewString("/tmp/b.snap"), false); })
                  .className);
    // Clearing before the call is what makes this hold when the handler raises: a step placed
    // after the call would be jumped over by the exception, and the next snapshot would tell the
    // same handler again.
    EXPECT_EQ(nullptr, mp::MemoryProfiler::SnapshotFinishedHandler) << "cleared before it was called";
    mp::MemoryProfiler::FinalizeSnapshot(osk::NewString("/tmp/b.snap"), false);
    EXPECT_EQ((std::vector<std::string>{"/tmp/a.snap ok", "/tmp/b.snap failed"}), s_Finished);
}

TEST_F(MemoryProfilerScriptTest, WritersTestEveryByteAgainstTheArray)
{
    osk::Array* bytes = osk::NewArray(osk::Corlib().byte, 5);
    // The return value is the offset after the written bytes, so one write can follow another: 0 +
    // 4 = 4. The fifth byte stays 0.
    EXPECT_EQ(4, mp::MemoryProfiler::WriteInt32LittleEndian(bytes, 0, 0x01020304));
    EXPECT_EQ((std::vector<uint8_t>{4, 3, 2, 1, 0}), Bytes(bytes));
    EXPECT_EQ("System.IndexOutOfRangeException",
              CatchScriptException([&] { mp::MemoryProfiler::WriteInt32LittleEndian(bytes, 2, -1); }).className);
    EXPECT_EQ(3, mp::MemoryProfiler::WriteUtf16Chars(bytes, 3, osk::NewString("")));
    // Two units take four bytes, so from offset 3 they would fill indices 3 to 6, while the array
    // ends at 4.
    EXPECT_EQ(
        "System.IndexOutOfRangeException",
        CatchScriptException([&] { mp::MemoryProfiler::WriteUtf16Chars(bytes, 3, osk::NewString("xy")); }).className);
}
} // namespace MemoryProfilerScriptTests
