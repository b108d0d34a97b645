/*
 * Applies two engine-wide settings once at start; later changes to the fields take effect only
 * when Apply is called again.
 */
#include "Game/Units/Common/FrameRateSetting.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/QualitySettings.h"

namespace Game
{
namespace te = TevraEngine;

void FrameRateSetting::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    // Defaults that values saved with the component replace; 30 frames per second allows about 33
    // ms per frame.
    targetFrameRate = 30;
    qualityLevel = 6;
}

void FrameRateSetting::Apply()
{
    te::Application::set_targetFrameRate(targetFrameRate);
    te::QualitySettings::SetQualityLevel(qualityLevel, true);
}

void FrameRateSetting::Start()
{
    Apply();
}

OSK_DEFINE_CLASS(FrameRateSetting, kGameImageName, kGameNamespace)
{
    OSK_FIELD(targetFrameRate);
    OSK_FIELD(qualityLevel);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Apply);
    OSK_MESSAGE(Start);
}
} // namespace Game
