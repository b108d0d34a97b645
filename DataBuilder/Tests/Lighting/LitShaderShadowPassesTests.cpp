// The content's lit shader carries what shadows need: a caster pass found by its "ShadowCaster"
// light mode, and base-pass variants for the main light's collected shadow mask and for its shadow
// map sampled directly, beside the unshadowed ones.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderBuild.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
TEST(LitShaderShadowPasses, TheCasterPassIsFoundByItsLightModeAndTheBasePassHasShadowVariants)
{
    StartObjectModelForTests();
    ShaderCompileResult result;
    const std::string path = std::string(TEVRA_LIGHTING_SHADERS_FOLDER) + "/Lit.shader";
    ASSERT_TRUE(CompileShaderFile(path, result)) << (result.errors.empty() ? path : result.errors[0]);
    EXPECT_TRUE(result.errors.empty());
    std::string error;
    Shader* shader = CreateCompiledShaderToWrite(result.shader, error);
    ASSERT_NE(shader, nullptr) << error;
    ASSERT_NE(shader->GetParsedForm(), nullptr);
    ASSERT_FALSE(shader->GetParsedForm()->m_SubShaders.empty());
    Shader::DependencyIDs dependencies;
    SubShader* built = BuildSubShader(shader->GetParsedForm()->m_SubShaders[0], dependencies, true, shader);
    ASSERT_NE(built, nullptr);

    const int caster = built->GetPassIndexByLightMode(ShaderTags::GetTagID("ShadowCaster"));
    ASSERT_GE(caster, 0);
    EXPECT_EQ(built->GetPass(caster)->m_Name, "SHADOWCASTER");
    const int base = built->GetPassIndexByLightMode(ShaderTags::GetTagID("ForwardBase"));
    ASSERT_GE(base, 0);
    ASSERT_NE(base, caster);
    // The base pass keeps its unshadowed variants and gains the screen-mask and shadow-map ones
    // in equal numbers; the caster pass's only shadow variants are those that write a point
    // light's distances into its cube.
    int depth = 0, cube = 0;
    const auto countVariants = [&depth, &cube](const ShaderPass& pass, bool& hasShadowVariants) {
        int screen = 0, unshadowed = 0;
        depth = 0;
        cube = 0;
        hasShadowVariants = false;
        for (int stage = 1; stage < kShaderStageSlotCount; ++stage)
        {
            const ShaderProgram* program = pass.m_State.GetProgram(stage);
            if (program == nullptr)
                continue;
            hasShadowVariants = hasShadowVariants || program->HasShadowVariants();
            for (int v = 0; v < program->GetVariantCount(); ++v)
            {
                if (program->GetVariantKeywords(v).IsEnabled(kShadowKeywordScreen))
                    ++screen;
                else if (program->GetVariantKeywords(v).IsEnabled(kShadowKeywordDepth))
                    ++depth;
                else if (program->GetVariantKeywords(v).IsEnabled(kShadowKeywordCube))
                    ++cube;
                else
                    ++unshadowed;
            }
        }
        return std::make_pair(screen, unshadowed);
    };
    bool baseHasShadows = false, casterHasShadows = false;
    const std::pair<int, int> baseCounts = countVariants(*built->GetPass(base), baseHasShadows);
    EXPECT_EQ(baseCounts.first, depth);
    EXPECT_EQ(0, cube);
    const std::pair<int, int> casterCounts = countVariants(*built->GetPass(caster), casterHasShadows);
    EXPECT_TRUE(baseHasShadows);
    EXPECT_GT(baseCounts.first, 0);
    EXPECT_EQ(baseCounts.first, baseCounts.second);
    EXPECT_TRUE(casterHasShadows);
    EXPECT_EQ(casterCounts.first, 0);
    EXPECT_EQ(0, depth);
    EXPECT_EQ(casterCounts.second, cube);
    EXPECT_GT(cube, 0);
    TEVRA_DELETE(built, kMemShader);
    DestroySingleObject(shader);
}
} // namespace
