// The entry-point loader and the GL error check against scripted drivers: which function ends in
// which member, what is looked up at which level, which lookups may ask the driver, and how
// pending errors are reported.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/StubDriverGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::string SourceOf(const GLEntryPointsGLES& table, int member)
{
    return GLCallRecorder::SourceName(table, member);
}

// No extension flag is set here; the exported EXT name alone makes the loader prefer it over the
// core function, which the stub driver exports as well.
TEST(GLEntryPoints, TheEXTMultisampledStorageReplacesTheCoreFunction)
{
    StubDriverGLES driver("OpenGL ES 3.0 Stub");
    driver.recorder.AddExportedName("glRenderbufferStorageMultisampleEXT");
    ClearExtensionsGLES();
    GLEntryPointsGLES table;
    LoadGLEntryPoints(table, kGLES30);
    EXPECT_EQ("glRenderbufferStorageMultisampleEXT", SourceOf(table, kGLEntry_glRenderbufferStorageMultisample));
}

// Counterpart of the test above: the same level and flags, with only the EXT name missing from the
// exports.
TEST(GLEntryPoints, WithoutTheEXTFunctionTheCoreOneStays)
{
    StubDriverGLES driver("OpenGL ES 3.0 Stub");
    ClearExtensionsGLES();
    GLEntryPointsGLES table;
    LoadGLEntryPoints(table, kGLES30);
    EXPECT_EQ("glRenderbufferStorageMultisample", SourceOf(table, kGLEntry_glRenderbufferStorageMultisample));
}

TEST(GLEntryPoints, TheBlendBarrierIsLookedUpOnlyAtLevel5)
{
    struct Row
    {
        int level;
        bool khr;
        const char* expected;
    };
    // The KHR name is exported in every row, so the second row shows that the extension flag, not
    // the export, decides whether it is used. The last row shows that a desktop level gets neither
    // name.
    const Row rows[] = {
        {kGLES32, false, "glBlendBarrier"},
        {kGLES31, false, ""},
        {kGLES31, true, "glBlendBarrierKHR"},
        {kGL45, false, ""},
    };
    for (const Row& row : rows)
    {
        StubDriverGLES driver("OpenGL ES 3.2 Stub");
        driver.recorder.AddExportedName("glBlendBarrierKHR");
        ClearExtensionsGLES();
        SetExtensionGLES(kGL_KHR_blend_equation_advanced, row.khr);
        GLEntryPointsGLES table;
        LoadGLEntryPoints(table, row.level);
        EXPECT_EQ(row.expected, SourceOf(table, kGLEntry_glBlendBarrier)) << "level " << row.level;
        // The member alone can't prove this: in the KHR row a core lookup could have been
        // overwritten by the KHR result, so the lookup itself is checked.
        EXPECT_EQ(row.level == kGLES32, driver.recorder.WasLookedUp("glBlendBarrier")) << "level " << row.level;
    }
}

// With the flag off the OES functions are still exported, yet the members must stay null, which
// SourceOf reports as an empty string.
TEST(GLEntryPoints, OESVertexArraysFillTheCoreMembersAtLevel1)
{
    for (bool oes : {false, true})
    {
        StubDriverGLES driver("OpenGL ES 2.0 Stub");
        // This set replaces the default of every member name, so the core vertex array functions
        // are absent and only the OES names can fill the members.
        std::set<std::string> exported = {"glGetString", "glGetIntegerv", "glBindVertexArrayOES",
                                          "glDeleteVertexArraysOES", "glGenVertexArraysOES"};
        driver.recorder.SetExportedNames(exported);
        ClearExtensionsGLES();
        SetExtensionGLES(kGL_OES_vertex_array_object, oes);
        GLEntryPointsGLES table;
        LoadGLEntryPoints(table, kGLES20);
        EXPECT_EQ(oes ? "glBindVertexArrayOES" : "", SourceOf(table, kGLEntry_glBindVertexArray));
        EXPECT_EQ(oes ? "glGenVertexArraysOES" : "", SourceOf(table, kGLEntry_glGenVertexArrays));
    }
}

TEST(GLEntryPoints, RenderToTextureAndDiscardComeFromTheirExtensions)
{
    struct Row
    {
        int level;
        std::vector<GLExtensionGLES> extensions;
        std::set<std::string> exported;
        int member;
        const char* source;
    };
    // Neither multisample set contains the core name, so a filled member must have come from the
    // EXT or the IMG function.
    const std::set<std::string> both = {"glGetString", "glGetIntegerv", "glFramebufferTexture2DMultisampleEXT",
                                        "glFramebufferTexture2DMultisampleIMG"};
    const std::set<std::string> img = {"glGetString", "glGetIntegerv", "glFramebufferTexture2DMultisampleIMG"};
    const std::set<std::string> discard = {"glGetString", "glGetIntegerv", "glInvalidateFramebuffer",
                                           "glDiscardFramebufferEXT"};
    // With both multisample extensions reported, EXT wins over IMG. For the discard rows both
    // functions are exported each time: at kGLES20 the member takes the EXT function if its
    // extension is reported and otherwise stays empty, although glInvalidateFramebuffer could be
    // found; at kGLES30 the core function wins even with the extension reported.
    const Row rows[] = {
        {kGLES30, {kGL_EXT_multisampled_render_to_texture}, both, kGLEntry_glFramebufferTexture2DMultisample,
         "glFramebufferTexture2DMultisampleEXT"},
        {kGLES30, {kGL_IMG_multisampled_render_to_texture}, img, kGLEntry_glFramebufferTexture2DMultisample,
         "glFramebufferTexture2DMultisampleIMG"},
        {kGLES30,
         {kGL_EXT_multisampled_render_to_texture, kGL_IMG_multisampled_render_to_texture},
         both,
         kGLEntry_glFramebufferTexture2DMultisample,
         "glFramebufferTexture2DMultisampleEXT"},
        {kGLES20, {kGL_EXT_discard_framebuffer}, discard, kGLEntry_glInvalidateFramebuffer, "glDiscardFramebufferEXT"},
        {kGLES20, {}, discard, kGLEntry_glInvalidateFramebuffer, ""},
        {kGLES30, {kGL_EXT_discard_framebuffer}, discard, kGLEntry_glInvalidateFramebuffer, "glInvalidateFramebuffer"},
    };
    for (const Row& row : rows)
    {
        StubDriverGLES driver(row.level == kGLES20 ? "OpenGL ES 2.0 Stub" : "OpenGL ES 3.0 Stub");
        driver.recorder.SetExportedNames(row.exported);
        ClearExtensionsGLES();
        for (GLExtensionGLES extension : row.extensions)
            SetExtensionGLES(extension, true);
        GLEntryPointsGLES table;
        LoadGLEntryPoints(table, row.level);
        EXPECT_EQ(row.source, SourceOf(table, row.member)) << row.source << " at level " << row.level;
    }
    // Extension flags are set through free functions and outlive the stub driver, so they are
    // cleared for the tests that follow.
    ClearExtensionsGLES();
}

// A loader that answers every name, as the vendor-neutral one does: the driver may be asked only
// for functions of extensions the driver reports.
void* NoFunctionInTheProcess(const char*)
{
    return nullptr;
}
// Only the address matters: it is a non-null answer that the test compares with null and does not
// call.
char s_Stub;
void* AnswersEveryName(const char*)
{
    return &s_Stub;
}

TEST(GLEntryPoints, TheDriverIsAskedOnlyForFunctionsOfReportedExtensions)
{
    const GLEntryPointLookupGLES everything = {&NoFunctionInTheProcess, &AnswersEveryName};
    // No recorder is installed here, so the lookup must be put back by hand at the end. The EXPECT
    // checks let the test run on to that point after a failure, whereas a failed ASSERT would
    // return before it.
    const GLEntryPointLookupGLES previous = SetGLEntryPointLookupGLES(&everything);
    ClearExtensionsGLES();
    GLEntryPointsGLES table;
    LoadGLEntryPoints(table, kGLES20);
    // The plain lookup finds nothing and the extension lookup finds everything, so a non-null
    // member would mean the driver was asked for that name.
    EXPECT_EQ(nullptr, table.glBindVertexArray);
    EXPECT_EQ(nullptr, table.glRenderbufferStorageMultisample);
    EXPECT_EQ(nullptr, table.glDebugMessageControl);
    EXPECT_EQ(nullptr, table.glActiveTexture) << "core names come from the process only";

    SetExtensionGLES(kGL_OES_vertex_array_object, true);
    SetExtensionGLES(kGL_KHR_debug, true);
    GLEntryPointsGLES withExtensions;
    LoadGLEntryPoints(withExtensions, kGLES20);
    EXPECT_NE(nullptr, withExtensions.glBindVertexArray);
    EXPECT_NE(nullptr, withExtensions.glDebugMessageControl);
    // Neither of the two reported extensions provides this function, so it stays null while the
    // other two members fill.
    EXPECT_EQ(nullptr, withExtensions.glRenderbufferStorageMultisample);
    SetGLEntryPointLookupGLES(&previous);
    ClearExtensionsGLES();
}

TEST(GLEntryPoints, TwelvePendingErrorsGiveElevenEntriesAndAStopLine)
{
    StubDriverGLES driver("OpenGL ES 3.0 Stub");
    // Alternates two codes, six of each, so that the log can be checked for the text of the second
    // as well as for the number of entries.
    for (int i = 0; i < 12; ++i)
        driver.errors.push_back(i % 2 == 0 ? GL_INVALID_ENUM : GL_OUT_OF_MEMORY);
    GLEntryPointsGLES table;
    LoadGLEntryPoints(table, kGLES30);
    LogCapture capture;
    EXPECT_FALSE(CheckGLErrorsGLES(table, "OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__));
    int entries = 0;
    // Matches the prefix followed by a GL_ name, which leaves the stop line out of the count.
    for (const LogCapture::Print& print : capture.Prints())
        entries += print.text.find("OPENGL NATIVE PLUG-IN ERROR: GL_") != std::string::npos ? 1 : 0;
    // The eleventh error is the first to exceed the limit of 10 and is still reported before the
    // check stops, so 12 - 11 = 1 error is left pending.
    EXPECT_EQ(11, entries);
    EXPECT_TRUE(capture.Contains("GLES: error count exceeds 10, stop reporting errors\n")) << capture.Text();
    EXPECT_TRUE(capture.Contains("GL_OUT_OF_MEMORY: Not enough memory left to execute command"));
    EXPECT_EQ(1u, driver.errors.size()) << "the rest stays pending";
}

TEST(GLEntryPoints, TheErrorCheckAnswersTrueOnlyWithoutPendingErrors)
{
    StubDriverGLES driver("OpenGL ES 3.0 Stub");
    GLEntryPointsGLES table;
    LoadGLEntryPoints(table, kGLES30);
    LogCapture capture;
    EXPECT_TRUE(CheckGLErrorsGLES(table, nullptr, __FILE__, __LINE__));
    EXPECT_TRUE(capture.Prints().empty());

    // A code without a text of its own, which must still count as an error and be logged.
    driver.errors.push_back(0x1234);
    EXPECT_FALSE(CheckGLErrorsGLES(table, nullptr, __FILE__, __LINE__));
    EXPECT_TRUE(capture.Contains("Unknown error")) << capture.Text();
    // With a null prefix the separator must go too; a leftover colon would put ": " in front of
    // the text.
    EXPECT_FALSE(capture.Contains(": Unknown error")) << "no prefix, no colon";

    GLEntryPointsGLES empty;
    EXPECT_TRUE(CheckGLErrorsGLES(empty, nullptr, __FILE__, __LINE__)) << "no glGetError: nothing to check";
}

// The codes are written as numbers, so the texts are checked independently of the GL constants.
// 1285 is GL_OUT_OF_MEMORY, whose text the test with twelve errors looks for, and 1287 falls
// through to the generic text.
TEST(GLEntryPoints, EveryErrorCodeHasItsWords)
{
    EXPECT_STREQ("GL_INVALID_ENUM: enum argument out of range", GetGLErrorTextGLES(1280));
    EXPECT_STREQ("GL_INVALID_VALUE: Numeric argument out of range", GetGLErrorTextGLES(1281));
    EXPECT_STREQ("GL_INVALID_OPERATION: Operation illegal in current state", GetGLErrorTextGLES(1282));
    EXPECT_STREQ("GL_STACK_OVERFLOW_KHR: OpenGL stack overflow", GetGLErrorTextGLES(1283));
    EXPECT_STREQ("GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow", GetGLErrorTextGLES(1284));
    EXPECT_STREQ("GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command",
                 GetGLErrorTextGLES(1286));
    EXPECT_STREQ("Unknown error", GetGLErrorTextGLES(1287));
}
} // namespace
