/*
 * Declares the CameraEvent enum and its values to the script runtime, and offers its class through
 * a function that other class declarations can refer to.
 */
#include "ScriptApi/CoreModule/CameraEvent.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace Rendering
{
OSK_DEFINE_ENUM(CameraEvent, kCoreModuleImageName, "TevraEngine.Rendering")
{
    // The entries follow the header's numbering from 0 to 24. An enumerator added there also needs
    // an entry here before scripts can see it by name.
    OSK_ENUM_VALUE(BeforeDepthTexture);
    OSK_ENUM_VALUE(AfterDepthTexture);
    OSK_ENUM_VALUE(BeforeDepthNormalsTexture);
    OSK_ENUM_VALUE(AfterDepthNormalsTexture);
    OSK_ENUM_VALUE(BeforeGBuffer);
    OSK_ENUM_VALUE(AfterGBuffer);
    OSK_ENUM_VALUE(BeforeLighting);
    OSK_ENUM_VALUE(AfterLighting);
    OSK_ENUM_VALUE(BeforeFinalPass);
    OSK_ENUM_VALUE(AfterFinalPass);
    OSK_ENUM_VALUE(BeforeForwardOpaque);
    OSK_ENUM_VALUE(AfterForwardOpaque);
    OSK_ENUM_VALUE(BeforeImageEffectsOpaque);
    OSK_ENUM_VALUE(AfterImageEffectsOpaque);
    OSK_ENUM_VALUE(BeforeSkybox);
    OSK_ENUM_VALUE(AfterSkybox);
    OSK_ENUM_VALUE(BeforeForwardAlpha);
    OSK_ENUM_VALUE(AfterForwardAlpha);
    OSK_ENUM_VALUE(BeforeImageEffects);
    OSK_ENUM_VALUE(AfterImageEffects);
    OSK_ENUM_VALUE(AfterEverything);
    OSK_ENUM_VALUE(BeforeReflections);
    OSK_ENUM_VALUE(AfterReflections);
    OSK_ENUM_VALUE(BeforeHaloAndLensFlares);
    OSK_ENUM_VALUE(AfterHaloAndLensFlares);
}

// Camera passes this function's address to osk::Param, so the declaration of its int32_t event
// parameters can name the enum type.
osk::Class* GetCameraEventClass()
{
    return osk::ClassOf<CameraEvent>();
}
} // namespace Rendering
} // namespace TevraEngine
