// The content's screen-space shadow collector compiles offline, and its passes are the ones the
// collector's pass choice finds by their "ShadowmapFilter" tags.
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderBuild.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
TEST(ScreenSpaceShadowsShader, CompilesAndItsPassesAreFoundByTheirFilterTags)
{
    StartObjectModelForTests();
    ShaderCompileResult result;
    const std::string path = std::string(TEVRA_LIGHTING_SHADERS_FOLDER) + "/Internal-ScreenSpaceShadows.shader";
    ASSERT_TRUE(CompileShaderFile(path, result)) << (result.errors.empty() ? path : result.errors[0]);
    EXPECT_TRUE(result.errors.empty());
    std::string error;
    // Turns the compiler's result into a Shader object, which this test has to destroy itself. The
    // message in error is printed if none comes back.
    Shader* shader = CreateCompiledShaderToWrite(result.shader, error);
    ASSERT_NE(shader, nullptr) << error;
    ASSERT_NE(shader->GetParsedForm(), nullptr);
    // Asserted before the first sub-shader is indexed below, and exactly one is allowed.
    ASSERT_EQ(shader->GetParsedForm()->m_SubShaders.size(), 1u);
    // The sub-shader as the runtime builds it from the stored form, whatever this device supports.
    Shader::DependencyIDs dependencies;
    SubShader* built = BuildSubShader(shader->GetParsedForm()->m_SubShaders[0], dependencies, true, shader);
    ASSERT_NE(built, nullptr);
    const SubShader& collector = *built;
    // Four passes, one for each combination of the two flags given to SelectScreenSpaceShadowPass.
    ASSERT_EQ(collector.GetPassCount(), 4);
    // The expected indices work like two bits: the first flag adds 1 and the second adds 2, so
    // both together give pass 3. Reordering the shader's passes changes these numbers even if the
    // tags stay right.
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, false, false), 0);
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, true, false), 1);
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, false, true), 2);
    EXPECT_EQ(SelectScreenSpaceShadowPass(collector, true, true), 3);
    // Pass 1 is the one chosen by the first flag alone, so its name ties that flag to the soft
    // filter.
    EXPECT_EQ(collector.GetPass(1)->m_Name, "SOFT");
    // The sub-shader was built separately from the shader's own and belongs to this test. It goes
    // first, because it was built with a pointer to the shader.
    TEVRA_DELETE(built, kMemShader);
    DestroySingleObject(shader);
}
} // namespace
