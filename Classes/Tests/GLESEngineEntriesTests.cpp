// The shell's OpenGL ES entries on the device state they record: the extension test with and
// without "-no-extensions", framebuffer bindings with the context current when they were made,
// the no-context value ignored, deleted textures forgotten by the texture units, and back
// buffers registered for the shell's framebuffers. Headless, the null device runs meanwhile.
#include <gtest/gtest.h>
#include <vector>
#include "Classes/GLESEngineEntries.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceState.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// The extension string, bindings, texture units, back buffers and command line outlive a single
// test, so each test here starts from reset device state and leaves reset state and the old
// arguments behind.
class GLESEngineEntriesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedArgc = GetArgc();
        m_SavedArgv = GetArgv();
        ResetStateGLES();
    }
    void TearDown() override
    {
        // SetArguments gives SetupArgv the storage of m_Arguments, which ends with this fixture,
        // so the saved arguments go back before the object is destroyed.
        SetupArgv(m_SavedArgc, m_SavedArgv);
        ResetStateGLES();
    }
    // Takes the options alone and puts a program name in front, so {"-no-extensions"} becomes an
    // argc of 2 with the option at index 1. A second call replaces the whole list, and options
    // from the first are gone.
    void SetArguments(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        m_Arguments.insert(m_Arguments.begin(), "TevraPlayer");
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

    int m_SavedArgc = 0;
    const char* const* m_SavedArgv = nullptr;
    std::vector<const char*> m_Arguments;
};

// Stand-ins for the shell's wrappers: only their addresses are recorded.
alignas(8) char s_SurfaceA[8];
alignas(8) char s_SurfaceB[8];
alignas(8) char s_SurfaceC[8];
// Turns storage into a surface pointer that is compared but must not be dereferenced, as no
// surface object lives there. Separate arrays give separate addresses, which tells the tests which
// surface was recorded.
RenderSurfaceBase* Surface(char* storage)
{
    return reinterpret_cast<RenderSurfaceBase*>(storage);
}
} // namespace

TEST_F(GLESEngineEntriesTest, ExtensionsMatchWholeNamesOnly)
{
    EXPECT_FALSE(TevraGLHasExtension("GL_OES_packed_depth_stencil")) << "no device has set its extensions";
    SetExtensionStringGLES("GL_OES_packed_depth_stencil GL_EXT_discard_framebuffer GL_APPLE_framebuffer_multisample");
    struct Case
    {
        const char* name;
        bool has;
    };
    // The entry with two names does occur in the string, bounded by its start and a space. A
    // search that only checked the characters on either side of a match would accept it, so this
    // case rules that out.
    const Case cases[] = {
        {"GL_OES_packed_depth_stencil", true},
        {"GL_EXT_discard_framebuffer", true},
        {"GL_APPLE_framebuffer_multisample", true}, // the last name, at the end of the string
        {"GL_EXT_discard", false},                  // a prefix of a name
        {"discard_framebuffer", false},             // a suffix
        {"GL_OES_packed_depth_stencil GL_EXT_discard_framebuffer", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.has, TevraGLHasExtension(c.name)) << (c.name != nullptr ? c.name : "(null)");
}

TEST_F(GLESEngineEntriesTest, NoExtensionsOptionAnswersFalseForEveryName)
{
    SetExtensionStringGLES("GL_OES_packed_depth_stencil GL_EXT_discard_framebuffer");
    // Both names are in the string set above, so the false answers come from the option alone.
    SetArguments({"-no-extensions"});
    EXPECT_FALSE(TevraGLHasExtension("GL_OES_packed_depth_stencil"));
    EXPECT_FALSE(TevraGLHasExtension("GL_EXT_discard_framebuffer"));
    // The extension string is not set again, so a changed command line has to take effect on the
    // next query.
    SetArguments({"-batchmode"});
    EXPECT_TRUE(TevraGLHasExtension("GL_EXT_discard_framebuffer"));
}

TEST_F(GLESEngineEntriesTest, BindingsRecordTheContextMadeCurrentAndIgnoreNoContext)
{
    // The addresses of these two locals serve as context identities; their values play no part.
    int first = 0;
    int second = 0;
    TevraGLContextMadeCurrent(&first);
    EXPECT_EQ(&first, GetCurrentContextGLES());
    TevraGLBindFramebuffer(kFramebufferDrawGLES, 7);
    TevraGLContextMadeCurrent(kNoContextGLES);
    EXPECT_EQ(&first, GetCurrentContextGLES()) << "the no-context value is ignored";
    TevraGLContextMadeCurrent(&second);
    TevraGLBindFramebuffer(kFramebufferReadGLES, 9);

    EXPECT_EQ(7u, GetFramebufferBindingGLES(kFramebufferDrawGLES).framebuffer);
    // The draw slot keeps the first context although the second is current by now: a binding
    // stores the context of its own moment and does not follow later switches.
    EXPECT_EQ(&first, GetFramebufferBindingGLES(kFramebufferDrawGLES).context);
    EXPECT_EQ(9u, GetFramebufferBindingGLES(kFramebufferReadGLES).framebuffer);
    EXPECT_EQ(&second, GetFramebufferBindingGLES(kFramebufferReadGLES).context);

    LogCapture capture;
    // The slot is a signed number, so both ends are tried. A rejected call must log and leave the
    // stored bindings alone, which the 7 and 9 read back below confirm.
    TevraGLBindFramebuffer(2, 11);
    TevraGLBindFramebuffer(-1, 11);
    EXPECT_TRUE(capture.Contains("Framebuffer binding slot 2 out of range"));
    EXPECT_TRUE(capture.Contains("Framebuffer binding slot -1 out of range"));
    EXPECT_EQ(7u, GetFramebufferBindingGLES(kFramebufferDrawGLES).framebuffer);
    EXPECT_EQ(9u, GetFramebufferBindingGLES(kFramebufferReadGLES).framebuffer);
}

TEST_F(GLESEngineEntriesTest, ADeletedTextureIsForgottenByEveryUnitThatHeldIt)
{
    // Texture 5 sits on two units, so stopping at the first match would leave unit 3 holding a
    // deleted name. Texture 6 on the last valid unit shows that the scan spares other names.
    BindTextureUnitGLES(0, 5);
    BindTextureUnitGLES(3, 5);
    BindTextureUnitGLES(kTextureUnitCountGLES - 1, 6);
    TevraGLInvalidateTextureUnit(5);
    EXPECT_EQ(0u, GetTextureUnitGLES(0));
    EXPECT_EQ(0u, GetTextureUnitGLES(3));
    EXPECT_EQ(6u, GetTextureUnitGLES(kTextureUnitCountGLES - 1)) << "other textures stay bound";
    // Zero is what an empty unit reads as, so invalidating it has nothing to forget.
    TevraGLInvalidateTextureUnit(0);
    EXPECT_EQ(6u, GetTextureUnitGLES(kTextureUnitCountGLES - 1));

    LogCapture capture;
    // The count itself is the first index past the end; the logged 32 also ties this test to a
    // count of 32. Reading that index gives 0, the same as an empty unit.
    BindTextureUnitGLES(kTextureUnitCountGLES, 8);
    EXPECT_TRUE(capture.Contains("Texture unit 32 out of range"));
    EXPECT_EQ(0u, GetTextureUnitGLES(kTextureUnitCountGLES));
}

TEST_F(GLESEngineEntriesTest, BackBuffersAreRegisteredPerFramebuffer)
{
    // Framebuffer 3 is registered before 1, so a lookup has to go by framebuffer and not by
    // position. Surface B is the depth of both pairs, which is allowed.
    ASSERT_TRUE(TevraCreateGLBackBuffer(3, Surface(s_SurfaceA), Surface(s_SurfaceB)));
    ASSERT_TRUE(TevraCreateGLBackBuffer(1, Surface(s_SurfaceC), Surface(s_SurfaceB)));
    BackBufferGLES found;
    ASSERT_TRUE(FindBackBufferGLES(3, found));
    EXPECT_EQ(Surface(s_SurfaceA), found.color);
    EXPECT_EQ(Surface(s_SurfaceB), found.depth);
    ASSERT_TRUE(FindBackBufferGLES(1, found));
    EXPECT_EQ(Surface(s_SurfaceC), found.color);
    EXPECT_FALSE(FindBackBufferGLES(2, found));

    // Re-created surfaces replace the pair of their framebuffer.
    ASSERT_TRUE(TevraCreateGLBackBuffer(3, Surface(s_SurfaceC), Surface(s_SurfaceA)));
    ASSERT_TRUE(FindBackBufferGLES(3, found));
    EXPECT_EQ(Surface(s_SurfaceC), found.color);
    EXPECT_EQ(Surface(s_SurfaceA), found.depth);

    LogCapture capture;
    // One missing surface is enough to refuse the pair, and nothing is stored for framebuffer 4,
    // as the lookup at the end shows.
    EXPECT_FALSE(TevraCreateGLBackBuffer(4, nullptr, Surface(s_SurfaceA)));
    EXPECT_FALSE(TevraCreateGLBackBuffer(4, Surface(s_SurfaceA), nullptr));
    EXPECT_TRUE(capture.Contains("A back buffer needs a colour and a depth surface (framebuffer 4)"));
    EXPECT_FALSE(FindBackBufferGLES(4, found));
}

TEST_F(GLESEngineEntriesTest, BackBuffersBeyondTheTableAreRefused)
{
    // Filling the table exactly relies on SetUp having emptied it.
    for (uint32_t framebuffer = 1; framebuffer <= kBackBufferCountGLES; ++framebuffer)
        ASSERT_TRUE(TevraCreateGLBackBuffer(framebuffer, Surface(s_SurfaceA), Surface(s_SurfaceB)));
    LogCapture capture;
    EXPECT_FALSE(TevraCreateGLBackBuffer(100, Surface(s_SurfaceA), Surface(s_SurfaceB)));
    EXPECT_TRUE(capture.Contains("Too many back buffers: framebuffer 100 not registered"));
    // With the table full, this passes only if an existing entry is looked for before the table is
    // judged full.
    EXPECT_TRUE(TevraCreateGLBackBuffer(1, Surface(s_SurfaceC), Surface(s_SurfaceB)))
        << "a registered framebuffer can still be replaced";
}
