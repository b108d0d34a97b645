/*
 * Reads the screen size and safe area from the screen manager, looked up anew on each call so that
 * one not yet loaded is tolerated.
 */
#include "Runtime/Export/Application/ScreenBindings.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Math/Rect.h"

int32_t Screen_get_width()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t Screen_get_height()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

// The address must point to script memory laid out as a Rectf, since it is written without a null
// check.
void Screen_get_safeArea_Injected(void* resultAddress)
{
    Rectf* result = static_cast<Rectf*>(resultAddress);
    const ScreenManager* screen = GetScreenManagerPtr();
    *result = screen != nullptr ? screen->GetSafeArea() : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}
