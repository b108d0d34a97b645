// The Metal device's own shaders as the engine keeps them: the generated source matches a fresh
// compile of the content's GLSL, and the layer finds every entry point in the texts.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/MetalDeviceShaderWriter.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceShaderSources.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"

namespace
{
TEST(MetalDeviceShaderSources, TheKeptSourceMatchesAFreshCompile)
{
    std::vector<MetalDeviceShaderText> texts;
    std::vector<std::string> errors;
    ASSERT_TRUE(CompileMetalDeviceShaders(TEVRA_METAL_SHADERS_FOLDER, texts, errors))
        << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, kMetalFinalBlitSource) << "run DataBuilder metal-shaders";
    EXPECT_EQ(texts[1].text, kMetalClearShaderSource) << "run DataBuilder metal-shaders";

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
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("Metal-FinalBlit.glsl: cannot read the file"), std::string::npos) << errors[0];
}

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
        MTLLibrary* library = CreateLibraryFromSource(c.source, strlen(c.source), kMetalIdentityRemapKey);
        ASSERT_NE(library, nullptr) << c.entry;
        MTLFunction* function = library->newFunctionWithName(c.entry);
        ASSERT_NE(function, nullptr) << c.entry;
        EXPECT_EQ(function->functionType(), c.type) << c.entry;
        function->release();
    }
}
} // namespace
