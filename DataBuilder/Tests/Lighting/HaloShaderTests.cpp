// The halo shader of the content compiles offline like the other built-in shaders, with the
// vertex inputs the halo geometry provides (position, colour, first texture coordinate).
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/ShaderCompiler.h"

namespace
{
TEST(HaloShader, CompilesWithTheHaloVertexInputs)
{
    ShaderCompileResult result;
    const std::string path = std::string(TEVRA_LIGHTING_SHADERS_FOLDER) + "/Internal-Halo.shader";
    ASSERT_TRUE(CompileShaderFile(path, result)) << (result.errors.empty() ? path : result.errors[0]);
    EXPECT_TRUE(result.errors.empty());
    bool gles = false, metalVertex = false, metalFragment = false;
    for (const CompiledShaderProgram& program : result.programs)
    {
        EXPECT_EQ(program.passName, "HALO");
        gles |= program.platform == kShaderPlatformGLES3;
        metalVertex |= program.platform == kShaderPlatformMetal && program.stage == 1;
        metalFragment |= program.platform == kShaderPlatformMetal && program.stage == 2;
    }
    EXPECT_TRUE(gles);
    EXPECT_TRUE(metalVertex);
    EXPECT_TRUE(metalFragment);
}
} // namespace
