#pragma once
// Test support: what every forward-loop particle picture starts with and puts back: the OpenGL
// ES device in a threading mode, the shader pass context when none exists, the coloured pass text
// of the scene's boxes, the particle pass shader, a white texture and the round-particle material.
//
//   ParticlePictureSetupGLES setup;
//   ASSERT_TRUE(setup.Start(threadingMode)) << m_Capture.Text();
//   ... ForwardLoopSceneGLES scene; scene.Create(setup.coloured); ... setup.material ...
//   setup.Release(); // after the scene's objects are gone
#include <string>
#include "DataBuilder/Tests/OpenGLES/ForwardLoopPictureFixtureGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/ParticlePassShaderGLES.h"
#include "DataBuilder/Tests/OpenGLES/WhiteTextureGLES.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Shaders/ShaderPassContext.h"

struct ParticlePictureSetupGLES
{
    // False when a pass text is missing or the device cannot be made (nothing to release then).
    bool Start(int threadingMode)
    {
        InitializeParticlesModule();
        std::string particleText;
        if (!FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, coloured) ||
            !FindContentPassTextGLES("Particles-AlphaBlended.shader", "PARTICLES", {}, particleText))
            return false;
        device = StartForwardLoopDeviceGLES(threadingMode);
        if (device == nullptr)
            return false;
        ownContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (ownContext && !CreateGlobalShaderPassContext())
        {
            ownContext = false;
            DestroyGfxDevice();
            device = nullptr;
            return false;
        }
        shader = MakeParticlePassShaderGLES("Test/Particles", particleText);
        white = MakeWhiteTextureGLES();
        material = MakeParticleMaterialGLES(shader, 1.0f, white);
        return true;
    }
    void Release()
    {
        if (device == nullptr)
            return;
        DestroySingleObject(material);
        DestroyWhiteTextureGLES(white);
        DestroySingleObject(shader);
        if (ownContext)
            DeleteGlobalShaderPassContext();
        DestroyGfxDevice();
        device = nullptr;
    }

    std::string coloured;
    GfxDevice* device = nullptr;
    Shader* shader = nullptr;
    Texture* white = nullptr;
    Material* material = nullptr;
    bool ownContext = false;
};
