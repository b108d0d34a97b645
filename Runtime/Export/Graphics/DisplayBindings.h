#pragma once
// Internal-call bodies of TevraEngine.Display that need no display connection.
#include <cstdint>

// This platform has no relative mouse position: both outputs 0, display index 0.
int32_t Display_RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* resultX, int32_t* resultY);
// The system size of the display connection registered for the native display (the shell's
// screen); a null or unknown display leaves both outputs untouched.
void Display_GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height);
