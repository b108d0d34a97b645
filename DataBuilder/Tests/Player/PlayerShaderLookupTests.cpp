// The shaders the engine finds by name are in the bundle the player runs: each name it looks up
// resolves once the sample bundle has launched, and a name that does not resolve is logged with
// the name.
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/Tests/Player/PlayerLaunchFixture.h"
#include "DataBuilder/Tests/SampleBundleCopy.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Every name the engine passes to FindShaderByName, with where it does. A lookup added to the
// engine belongs here, and its shader in the bundle (kGameShaderFiles in SampleBundle.cpp).
// Left out: the splash screen's ("Sprites/Default", and the error shader as its stand-in), which
// the sample bundle never shows, and "Diffuse", tried only when the stereo world texture's
// shader is missing.
constexpr const char* kShadersTheEngineFindsByName[] = {
    "Standard",                                // Material.cpp: the default material
    "Hidden/Internal-StencilWrite",            // Material.cpp, DeferredLighting.cpp
    "Hidden/BlitCopy",                         // ImageFilters.cpp, CustomRenderTextureManager.cpp
    "Hidden/VR/BlitTexArraySlice",             // ImageFilters.cpp
    "Hidden/BlitCopyDepth",                    // ImageFilters.cpp
    "Hidden/ConvertTexture",                   // ImageFilters.cpp
    "Hidden/BlitToDepth",                      // ImageFilters.cpp
    "Hidden/BlitToDepth_MSAA",                 // ImageFilters.cpp
    "Hidden/VR/BlitTexArraySliceToDepth",      // ImageFilters.cpp
    "Hidden/VR/BlitTexArraySliceToDepth_MSAA", // ImageFilters.cpp
    "Hidden/VR/BlitFromTex2DToTexArraySlice",  // ImageFilters.cpp
    "Hidden/BlitCopyWithDepth",                // ScriptableRenderContext.cpp
    "Hidden/Internal-GUITexture",              // GUITexture.cpp, SplashScreen.cpp
    "Hidden/Internal-GUIRoundedRect",          // GUITexture.cpp
    "Unlit/Color",                             // GIDebugDrawing.cpp
    "Hidden/GIDebug/TextureUV",                // GIDebugDrawing.cpp
    "Hidden/GIDebug/UV1sAsPositions",          // GIDebugDrawing.cpp
    "Hidden/CubeBlend",                        // CubemapFiltering.cpp
    "Hidden/CubeBlur",                         // CubemapFiltering.cpp
    "Hidden/CubeCopy",                         // CubemapFiltering.cpp
    "Hidden/Internal-CombineDepthNormals",     // DeferredUtilities.cpp
    "Hidden/Internal-ODSWorldTexture",         // CameraDepthTextures.cpp
};

constexpr const char* kNotFoundByName = "is not among the shaders that can be found by name";

class PlayerShaderLookupTest : public PlayerLaunchFixture
{
protected:
    // The sample bundle, written as the DataBuilder command writes it, launched with graphics on
    // the null device.
    void LaunchTheSampleBundle(LogCapture& capture)
    {
        std::string error;
        ASSERT_TRUE(CopySampleBundleWrittenByItsOwnEngine(PathOf("bundle"), error)) << error;
        const core::string data(PathOf("bundle/Data").c_str());
        ASSERT_TRUE(PlayerInitEngineNoGraphics(data, core::string(PathOf("bundle").c_str()))) << capture.Text();
        ASSERT_TRUE(CreateNullGfxDevice());
        ASSERT_TRUE(PlayerInitEngineGraphics()) << capture.Text();
        ASSERT_NE(nullptr, GetScriptMapperPtr()) << "the manager of slot 4";
    }
};

// One launch for both (a bundle takes seconds to write): every name resolves, without a word;
// then a name the bundle lacks is logged with the name.
TEST_F(PlayerShaderLookupTest, EveryShaderTheEngineFindsByNameIsInTheBundleAndALackingOneIsNamed)
{
    LogCapture capture;
    LaunchTheSampleBundle(capture);
    if (HasFatalFailure())
        return;
    for (const char* name : kShadersTheEngineFindsByName)
    {
        Shader* shader = FindShaderByName(name);
        ASSERT_NE(nullptr, shader) << name << " is not in the bundle";
        EXPECT_STREQ(name, shader->GetShaderName());
        EXPECT_TRUE(shader->IsSupported()) << name << " has no sub-shader that runs";
    }
    EXPECT_FALSE(capture.Contains(kNotFoundByName)) << capture.Text();

    EXPECT_EQ(nullptr, FindShaderByName("Hidden/Nowhere"));
    EXPECT_TRUE(capture.Contains(std::string("Shader \"Hidden/Nowhere\" ") + kNotFoundByName)) << capture.Text();
}
} // namespace
