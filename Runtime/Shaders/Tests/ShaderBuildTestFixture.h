#pragma once
// The fixture of the runtime shader build's tests: the engine with an OpenGL ES 3 or Metal device
// double (the test parameter) and capabilities that run either's programs, with builders of
// parsed forms whose variants are of the device's program types.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Testing/RendererDeviceDouble.h"
#include "Runtime/Testing/TestManagerSlot.h"

inline constexpr int kGlesProgramType = 4;

inline size_t CountOccurrences(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

class ShaderBuildTest : public ShaderTestEngine, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        ShaderTestEngine::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        m_Device = std::make_unique<RendererDeviceDouble>(GetParam());
        SetGfxDevice(m_Device.get());
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.acceptedGlslProgramTypes = 1u << kGlesProgramType;
        caps.activeTier = 1;
        caps.shaderCapsFlags = 0x10CFEB;
        caps.maxTextureUnits = 16;
        // Shaders find the shaders they name through the script mapper, which lists every shader
        // a test makes.
        m_Mapper.Install();
    }
    void TearDown() override
    {
        for (auto it = m_Shaders.rbegin(); it != m_Shaders.rend(); ++it)
            DestroySingleObject(*it);
        m_Mapper.Remove();
        SetGfxDevice(nullptr);
        m_Device.reset();
        GetGraphicsCaps() = m_SavedCaps;
        ShaderTestEngine::TearDown();
    }

    bool IsMetal() const { return GetParam() == kGfxRendererMetal; }
    int VertexType() const { return IsMetal() ? 23 : kGlesProgramType; }
    int FragmentType() const { return IsMetal() ? 24 : kGlesProgramType; }

    // A registered shader, not awakened, holding form.
    Shader* NewShader(const char* name, const SerializedShader& form)
    {
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName(name);
        *shader->GetParsedForm() = form;
        shader->GetParsedForm()->m_Name = name;
        m_Mapper.Get()->AddShader(shader);
        m_Shaders.push_back(shader);
        return shader;
    }
    Shader* Build(const char* name, const SerializedShader& form)
    {
        Shader* shader = NewShader(name, form);
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        return shader;
    }

    // A variant built from its record alone, of the device's type for the stage.
    SerializedSubProgram Variant(int stage) const
    {
        SerializedSubProgram variant;
        variant.m_GpuProgramType = stage == kProgramSlotVertex ? VertexType() : FragmentType();
        return variant;
    }
    // A pass with one variant in each of its vertex and fragment stages.
    SerializedPass Pass(const char* name, const char* lightMode = nullptr) const
    {
        SerializedPass pass;
        pass.m_State.m_Name = name;
        pass.m_ProgramMask = (1u << kProgramSlotVertex) | (1u << kProgramSlotFragment);
        pass.m_Programs[kProgramSlotVertex].m_SubPrograms.push_back(Variant(kProgramSlotVertex));
        pass.m_Programs[kProgramSlotFragment].m_SubPrograms.push_back(Variant(kProgramSlotFragment));
        if (lightMode != nullptr)
            pass.m_Tags.tags[kTagLightMode] = ShaderTags::GetTagID(lightMode);
        return pass;
    }
    static SerializedShader Form(std::vector<SerializedPass> passes)
    {
        SerializedShader form;
        SerializedSubShader& sub = form.m_SubShaders.emplace_back();
        for (SerializedPass& pass : passes)
            sub.m_Passes.push_back(std::move(pass));
        return form;
    }
    static const ShaderPass& FirstPass(const Shader& shader)
    {
        return *shader.GetRuntimeShader()->GetSubShader(0).GetPass(0);
    }

    GraphicsCaps m_SavedCaps;
    std::unique_ptr<RendererDeviceDouble> m_Device;
    std::vector<Shader*> m_Shaders;
    TestManagerSlot<ScriptMapper> m_Mapper{ManagerContext::kScriptMapper};
};
