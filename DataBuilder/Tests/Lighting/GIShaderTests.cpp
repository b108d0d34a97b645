// The shaders of the real-time GI: the debug views' three shaders and the "Standard" shader's meta
// pass compile offline for every platform.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "DataBuilder/ShaderCompiler.h"

namespace
{
struct GIShaderCase
{
    // Path below TEVRA_LIGHTING_SHADERS_FOLDER; the test puts the folder and a slash in front of
    // it.
    const char* file;
    // Compared for equality with each compiled program's passName, so the case must match: "META",
    // not "Meta".
    const char* passName;
};

TEST(GIShaders, CompileForEveryPlatform)
{
    const GIShaderCase cases[] = {
        {"Unlit-Color.shader", "UNLIT"},
        {"GIDebug-TextureUV.shader", "TEXTUREUV"},
        {"GIDebug-UV1sAsPositions.shader", "UV1SASPOSITIONS"},
        {"Standard.shader", "META"},
    };
    for (const GIShaderCase& c : cases)
    {
        ShaderCompileResult result;
        const std::string path = std::string(TEVRA_LIGHTING_SHADERS_FOLDER) + "/" + c.file;
        // A failed assertion leaves the whole test, so the shaders later in the table are not
        // tried. The message falls back to the path because errors[0] may be read only when the
        // list has an entry.
        ASSERT_TRUE(CompileShaderFile(path, result)) << (result.errors.empty() ? path : result.errors[0]);
        EXPECT_TRUE(result.errors.empty()) << c.file;
        // Several programs can share a platform, and the set folds them into one entry. The counts
        // below are therefore 0 or 1, and programs of other passes don't count.
        std::set<int> platforms;
        for (const CompiledShaderProgram& program : result.programs)
            if (program.passName == c.passName)
                platforms.insert(int(program.platform));
        EXPECT_EQ(platforms.count(int(kShaderPlatformGLES3)), 1u) << c.file;
        EXPECT_EQ(platforms.count(int(kShaderPlatformMetal)), 1u) << c.file;
    }
}

TEST(GIShaders, TheStandardMetaPassIsTaggedForTheAlbedoRenderer)
{
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_LIGHTING_SHADERS_FOLDER) + "/Standard.shader", result));
    const ShaderSourceParsedForm& form = result.shader.m_ParsedForm;
    ASSERT_EQ(form.m_SubShaders.size(), 1u);
    // The sizes are asserted before the indexing below. The meta pass must be the third of three,
    // so a pass added or moved in the shader needs the index 2 changed as well.
    ASSERT_EQ(form.m_SubShaders[0].m_Passes.size(), 3u);
    EXPECT_EQ(form.m_SubShaders[0].m_Passes[2].m_Tags.at("LightMode"), "Meta");
}
} // namespace
