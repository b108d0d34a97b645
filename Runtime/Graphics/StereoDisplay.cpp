/*
 * Holds one unowned pointer to the stereo display and forwards queries to it; the installer must
 * reset it to null before destroying the display.
 */
#include "Runtime/Graphics/StereoDisplay.h"

namespace
{
StereoDisplay* s_StereoDisplay = nullptr;
}

StereoDisplay* GetStereoDisplay()
{
    return s_StereoDisplay;
}

void SetStereoDisplay(StereoDisplay* display)
{
    s_StereoDisplay = display;
}

bool IsStereoRenderingActive()
{
    return s_StereoDisplay != nullptr && s_StereoDisplay->IsRenderingStereo();
}

bool StereoDisplayCanRenderBothEyesInto(const RenderTextureDesc& desc)
{
    return s_StereoDisplay != nullptr && s_StereoDisplay->CanRenderBothEyesInto(desc);
}
