/*
 * Sets up the engine, a device and a pass context for each test, and builds passes and shaders to
 * apply on them. MakePass turns variant specs into stage programs, MakeShader can wrap the passes
 * in a registered shader, and Apply runs one against the fixture's context. Ownership follows
 * m_Passes: a pass listed there is released in TearDown, while one taken out by Adopt belongs to
 * whoever received it.
 */
#pragma once
// The fixture of the pass application tests: the engine without graphics, the program-making
// OpenGL ES 3 device double, and builders of passes whose stage variants are given by keyword
// indices and a code mark ('U' unsupported, 'K' a kind-6 program, 'S' supported).
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Testing/ProgramDeviceDouble.h"

struct VariantSpec
{
    std::vector<int> keywords;
    // Becomes the first code byte of the variant, so the spec {{40}} makes a supported variant for
    // keyword 40.
    char mark = 'S';
};

inline ShaderKeywordSet Keywords(const std::vector<int>& indices)
{
    ShaderKeywordSet set;
    for (int index : indices)
        set.Enable(index);
    return set;
}

class PassTest : public ShaderTestEngine
{
protected:
    static constexpr int kA = 40, kB = 41, kC = 42;

    void SetUp() override
    {
        ShaderTestEngine::SetUp();
        // The device is installed after the engine has started and before the context is made;
        // TearDown takes the three down in the reverse order.
        m_Device = std::make_unique<ProgramDeviceDouble>();
        SetGfxDevice(m_Device.get());
        m_Context = std::make_unique<ShaderPassContext>();
    }
    void TearDown() override
    {
        // Passes and shaders go while the device is still installed. These are just the passes
        // that no shader has taken over.
        for (ShaderPass* pass : m_Passes)
            pass->Release();
        for (auto it = m_Shaders.rbegin(); it != m_Shaders.rend(); ++it)
            DestroySingleObject(*it);
        m_Context.reset();
        // Removed from the global before it is destroyed, so that no pointer to a dead device is
        // left behind.
        SetGfxDevice(nullptr);
        m_Device.reset();
        ShaderTestEngine::TearDown();
    }

    // A stage program of the variants (null for none).
    ShaderProgram* MakeProgram(ShaderPass& pass, int stage, const std::vector<VariantSpec>& variants)
    {
        ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, -1, variants.size());
        for (const VariantSpec& spec : variants)
        {
            const uint8_t code[2] = {uint8_t(spec.mark), 0};
            ShaderSubProgram* variant = TEVRA_NEW(ShaderSubProgram, kMemShader)(
                "Test/Shader", 4, code, sizeof(code), &pass.m_UsedProperties, Keywords(spec.keywords));
            if (stage == kShaderStageVertex)
                variant->m_ChannelMask = 0x5;
            program->AddVariant(variant);
        }
        return program;
    }
    // A normal pass; the fixture releases it unless it was handed to a shader (Adopt).
    ShaderPass* MakePass(const std::vector<VariantSpec>& vertex, const std::vector<VariantSpec>& fragment)
    {
        ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
        // The index is added to kShaderStageVertex below, so this order relies on the fragment
        // stage coming right after the vertex stage. An empty list leaves its stage without a
        // program.
        const std::vector<VariantSpec>* stages[] = {&vertex, &fragment};
        for (int i = 0; i < 2; ++i)
        {
            if (stages[i]->empty())
                continue;
            ShaderProgram* program = MakeProgram(*pass, kShaderStageVertex + i, *stages[i]);
            pass->m_State.SetProgram(kShaderStageVertex + i, program);
            // Gives up the reference from creation; from here on the program lives by the one that
            // the pass state holds.
            program->Release();
        }
        m_Passes.push_back(pass);
        return pass;
    }
    // A registered shader whose runtime shader has one sub-shader per pass list.
    Shader* MakeShader(std::initializer_list<ShaderPass*> subShaderPasses)
    {
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName("Test/Shader");
        ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
        for (ShaderPass* pass : subShaderPasses)
        {
            SubShader* sub = TEVRA_NEW(SubShader, kMemShader)();
            // AddPass takes over the reference, so the pass has to leave m_Passes first, or
            // TearDown would release it a second time.
            sub->AddPass(Adopt(pass));
            runtime->AddSubShader(sub);
        }
        shader->SetRuntimeShader(runtime);
        m_Shaders.push_back(shader);
        return shader;
    }
    ShaderPass* Adopt(ShaderPass* pass)
    {
        // Stops at the match, because erasing makes the iterator invalid. A pass that is not
        // listed is returned unchanged.
        for (auto it = m_Passes.begin(); it != m_Passes.end(); ++it)
        {
            if (*it == pass)
            {
                m_Passes.erase(it);
                break;
            }
        }
        return pass;
    }

    int32_t Apply(ShaderPass& pass, const ShaderPropertySheet* material = nullptr, const Shader* shader = nullptr,
                  ShaderSubProgram** out = nullptr, uint32_t key = 0)
    {
        // Hands over no grab texture table (the null before out), so a grab pass applied this way
        // grabs without having been prepared; tests of prepared grabs call ApplyPass themselves.
        return pass.ApplyPass(key, material, *m_Context, shader, 0, nullptr, out);
    }

    std::unique_ptr<ProgramDeviceDouble> m_Device;
    std::unique_ptr<ShaderPassContext> m_Context;
    std::vector<ShaderPass*> m_Passes;
    std::vector<Shader*> m_Shaders;
};
