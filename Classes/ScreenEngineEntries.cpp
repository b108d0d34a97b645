#include "Classes/ScreenEngineEntries.h"

namespace
{
// Until the engine's screen manager answers, the view's orientation is taken as it is and the
// rendering size is the last reported screen size.
unsigned s_ScreenWidth = 0;
unsigned s_ScreenHeight = 0;
int KeepOrientation(unsigned width, unsigned height, int orientation)
{
    s_ScreenWidth = width;
    s_ScreenHeight = height;
    return orientation;
}
void IgnoreSafeArea(float, float, float, float) {}
void IgnoreCutouts(const float*, const float*, const float*, const float*, int) {}
int PortraitRequested()
{
    return 1;
}
bool EveryOrientationAllowed(int)
{
    return true;
}
bool No()
{
    return false;
}
void Nothing() {}
void NativeRenderingSize(int* width, int* height)
{
    *width = static_cast<int>(s_ScreenWidth);
    *height = static_cast<int>(s_ScreenHeight);
}
float NoScaleLimit(float)
{
    return -1.0f;
}
void IgnoreSurface(TevraDisplaySurfaceBase*) {}
const char* NoStoryboard()
{
    return "";
}
int One()
{
    return 1;
}
int Zero()
{
    return 0;
}
void NoCameras(RenderSurfaceBase*, RenderSurfaceBase*) {}

const ShellScreenEntries kEngineEntries = {
    &KeepOrientation,
    &IgnoreSafeArea,
    &IgnoreCutouts,
    &PortraitRequested,
    &EveryOrientationAllowed,
    &No,
    &No,
    &No,
    &Nothing,
    &NativeRenderingSize,
    &NoScaleLimit,
    &IgnoreSurface,
    &Nothing,
    &NoStoryboard,
    &One,
    &Zero,
    &Zero,
    &Zero,
    &Zero,
    &Zero,
    &NoCameras,
};

const ShellScreenEntries* s_Entries = &kEngineEntries;
} // namespace

const ShellScreenEntries& GetShellScreenEntries()
{
    return *s_Entries;
}

void SetShellScreenEntries(const ShellScreenEntries* entries)
{
    s_Entries = entries != nullptr ? entries : &kEngineEntries;
}
