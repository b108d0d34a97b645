// The Metal device's own shaders as the engine keeps them: the generated source matches a fresh
// compile of the content's GLSL, and the layer finds every entry point in the texts.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/MetalDeviceShaderWriter.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceShaderSources.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"

namespace
{
// Checks the built-in blit and clear shaders from three sides: the text kept in the engine, the
// command that generates it, and the entry points found in it. CompileMetalDeviceShaders turns the
// GLSL into texts and MetalDeviceShaderSourcesFile turns the texts into a source file, so
// comparing both results shows whether the kept copy is up to date. The command tests run the same
// path through RunDataBuilder and compare its output file with a direct compile.
TEST(MetalDeviceShaderSources, TheKeptSourceMatchesAFreshCompile)
{
    std::vector<MetalDeviceShaderText> texts;
    std::vector<std::string> errors;
    ASSERT_TRUE(CompileMetalDeviceShaders(TEVRA_METAL_SHADERS_FOLDER, texts, errors))
        << (errors.empty() ? "" : errors[0]);
    // The order is fixed, the final blit first and the clear second, and the comparisons below
    // index by it.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, kMetalFinalBlitSource) << "run DataBuilder metal-shaders";
    EXPECT_EQ(texts[1].text, kMetalClearShaderSource) << "run DataBuilder metal-shaders";

    // The kept file is compared as a whole, including what surrounds the shader texts. It is
    // opened in binary so that line endings are not translated.
    std::ifstream kept(std::string(TEVRA_METAL_SHADERS_FOLDER) + "/../../Runtime/GfxDevice/metal/MetalDeviceShaderSources.cpp",
                       std::ios::binary);
    ASSERT_TRUE(kept.good());
    std::ostringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), MetalDeviceShaderSourcesFile(texts));
}

TEST(MetalDeviceShaderSources, AMissingFileIsReportedByName)
{
    std::vector<MetalDeviceShaderText> texts;
    std::vector<std::string> errors;
    EXPECT_FALSE(CompileMetalDeviceShaders("/nonexistent-shaders", texts, errors));
    // Must be fatal, because the next line reads errors[0].
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("Metal-FinalBlit.glsl: cannot read the file"), std::string::npos) << errors[0];
}

TEST(MetalDeviceShaderSources, TheCommandWritesTheSourceAndRefusesBadUse)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("metal-shaders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string out = (folder / "Sources.cpp").string();
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    // Exit code 2 stands for wrong arguments and 1 for a run that started but failed. The last
    // case is well formed, yet its content folder doesn't exist, so it ends with 1.
    const Case cases[] = {
        {{"metal-shaders"}, 2, "metal-shaders takes one OUT"},
        {{"metal-shaders", "--content"}, 2, "--content takes a folder"},
        {{"metal-shaders", "--fast", out}, 2, "unknown option --fast"},
        {{"metal-shaders", "--content", (folder / "none").string(), out}, 1, "cannot read the file"},
    };
    for (const Case& c : cases)
    {
        std::ostringstream output, errors;
        EXPECT_EQ(RunDataBuilder(c.arguments, output, errors), c.exitCode) << c.message;
        EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
        EXPECT_FALSE(std::filesystem::exists(out)) << "a refused run writes nothing";
    }

    std::ostringstream output, errors;
    // The command takes the content folder, one level above the shader folder that
    // CompileMetalDeviceShaders is given directly.
    ASSERT_EQ(RunDataBuilder({"metal-shaders", "--content", std::string(TEVRA_METAL_SHADERS_FOLDER) + "/..", out},
                             output, errors),
              0)
        << errors.str();
    std::ifstream written(out, std::ios::binary);
    std::ostringstream text;
    text << written.rdbuf();
    std::vector<MetalDeviceShaderText> texts;
    std::vector<std::string> compileErrors;
    ASSERT_TRUE(CompileMetalDeviceShaders(TEVRA_METAL_SHADERS_FOLDER, texts, compileErrors));
    EXPECT_EQ(text.str(), MetalDeviceShaderSourcesFile(texts));
    // A successful run must leave only the output itself, with no temporary file beside it.
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    std::filesystem::remove_all(folder);
}

// Adds nothing to the base; it gives the entry point test a suite name of its own while keeping
// the Metal device setup.
class MetalDeviceShaderEntryTest : public MetalDeviceTest
{
};

TEST_F(MetalDeviceShaderEntryTest, EveryEntryPointIsFoundWithItsStage)
{
    struct Case
    {
        const char* source;
        const char* entry;
        MTLFunctionType type;
    };
    const Case cases[] = {
        {kMetalFinalBlitSource, "vprog", MTLFunctionTypeVertex},
        {kMetalFinalBlitSource, "fshader", MTLFunctionTypeFragment},
        {kMetalClearShaderSource, "mtlClearVertexShader", MTLFunctionTypeVertex},
        {kMetalClearShaderSource, "mtlClearFragmentShader", MTLFunctionTypeFragment},
    };
    for (const Case& c : cases)
    {
        // The kept text is compiled as it stands, with its length passed without the terminating
        // zero.
        MTLLibrary* library = CreateLibraryFromSource(c.source, strlen(c.source), kMetalIdentityRemapKey);
        ASSERT_NE(library, nullptr) << c.entry;
        MTLFunction* function = library->newFunctionWithName(c.entry);
        ASSERT_NE(function, nullptr) << c.entry;
        EXPECT_EQ(function->functionType(), c.type) << c.entry;
        // Methods whose names begin with "new" hand ownership to the caller in Metal, so the
        // function is released here.
        function->release();
    }
}
} // namespace
