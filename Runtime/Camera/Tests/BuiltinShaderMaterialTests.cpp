// The material of a built-in rendering job, made from the graphics settings' shader: refused for
// too few passes, made once, switched to a new shader in place.
#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// A shader whose runtime form has one sub-shader of passCount passes (none when passCount < 0).
Shader* MakeBuiltinJobShader(const char* name, int passCount)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetName(name);
    ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
    // A negative count differs from zero: -1 leaves the runtime shader with no sub-shader at all,
    // while 0 would add a sub-shader that has no passes.
    if (passCount >= 0)
    {
        SubShader* subShader = TEVRA_NEW(SubShader, kMemShader)();
        for (int i = 0; i < passCount; ++i)
            subShader->AddPass(TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal));
        runtime->AddSubShader(subShader);
    }
    shader->SetRuntimeShader(runtime);
    return shader;
}

// Holds the slot under test and the shaders made for it. GoogleTest builds a new fixture for each
// test, so the slot starts empty every time and TearDown destroys only what that test made.
class BuiltinShaderMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // The material is destroyed before the shaders because it still refers to the last one it
        // was given. An empty slot converts to null and is skipped.
        if (Material* material = m_Slot)
            DestroySingleObject(material);
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
    }
    // Records the shader for TearDown, so a test can pass in a newly made one and keep only the
    // settings.
    BuiltinShaderSettings SettingsFor(Shader* shader)
    {
        m_Shaders.push_back(shader);
        BuiltinShaderSettings settings;
        settings.m_Shader = shader;
        return settings;
    }
    PPtr<Material> m_Slot;
    std::vector<Shader*> m_Shaders;
};

TEST_F(BuiltinShaderMaterialTest, TooFewPassesAreReportedAgainstTheShaderAndMakeNoMaterial)
{
    // The cases share one slot, which has to stay empty throughout: a material made by one case
    // would also fail the ID check of those after it.
    const struct
    {
        int passes;
        int minimum;
        const char* message;
    } cases[] = {
        {1, 2, "This custom render path shader needs to have at least 2 passes."},
        {2, 3, "This custom render path shader needs to have at least 3 passes."},
        {-1, 1, "This custom render path shader needs to have at least 1 passes."},
    };
    for (const auto& c : cases)
    {
        // A capture per case, so that each message is looked for only among what that case logged.
        LogCapture capture;
        const BuiltinShaderSettings settings = SettingsFor(MakeBuiltinJobShader("Hidden/Deferred", c.passes));
        PrepareBuiltinShaderMaterial(settings, m_Slot, c.minimum);
        EXPECT_TRUE(capture.Contains(c.message)) << c.passes << " passes: " << capture.Text();
        // ID 0 is the empty reference. Checking the ID and not the pointer also rules out a
        // reference that is set but does not resolve.
        EXPECT_EQ(0, m_Slot.GetInstanceID()) << c.passes << " passes";
    }
}

TEST_F(BuiltinShaderMaterialTest, AMaterialIsMadeOnceAndSwitchedToANewShaderInPlace)
{
    LogCapture capture;
    const BuiltinShaderSettings first = SettingsFor(MakeBuiltinJobShader("Hidden/First", 2));
    PrepareBuiltinShaderMaterial(first, m_Slot, 2);
    Material* material = m_Slot;
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(first.m_Shader.GetInstanceID(), material->GetShaderPPtr().GetInstanceID());
    EXPECT_EQ(Material::kEngineMaterialHideFlags, material->GetHideFlags());

    // Later frames reuse it.
    PrepareBuiltinShaderMaterial(first, m_Slot, 2);
    // The same pointer shows reuse: a second material would have another address while the first
    // is still alive.
    EXPECT_EQ(material, static_cast<Material*>(m_Slot));

    // Another shader in the settings: the same material draws with it.
    const BuiltinShaderSettings second = SettingsFor(MakeBuiltinJobShader("Hidden/Second", 3));
    PrepareBuiltinShaderMaterial(second, m_Slot, 2);
    EXPECT_EQ(material, static_cast<Material*>(m_Slot));
    EXPECT_EQ(second.m_Shader.GetInstanceID(), material->GetShaderPPtr().GetInstanceID());

    // A shader that became too short leaves the material it made before.
    const BuiltinShaderSettings shorter = SettingsFor(MakeBuiltinJobShader("Hidden/Short", 1));
    PrepareBuiltinShaderMaterial(shorter, m_Slot, 2);
    EXPECT_EQ(material, static_cast<Material*>(m_Slot));
    EXPECT_EQ(second.m_Shader.GetInstanceID(), material->GetShaderPPtr().GetInstanceID());
    // The capture spans the whole test, but the first two shaders have 2 and 3 passes and meet the
    // minimum of 2, so this message comes from the one-pass shader.
    EXPECT_TRUE(capture.Contains("at least 2 passes"));
}

TEST_F(BuiltinShaderMaterialTest, AShaderThatDoesNotResolveIsSkippedSilently)
{
    LogCapture capture;
    BuiltinShaderSettings settings;
    // First a non-zero ID with no object behind it, then default settings. Neither may fill the
    // slot, and unlike a shader with too few passes neither may log.
    settings.m_Shader = PPtr<Shader>::FromInstanceID(0x7ffffff0);
    PrepareBuiltinShaderMaterial(settings, m_Slot, 1);
    PrepareBuiltinShaderMaterial(BuiltinShaderSettings(), m_Slot, 1);
    EXPECT_EQ(0, m_Slot.GetInstanceID());
    EXPECT_EQ("", capture.Text());
}
} // namespace
