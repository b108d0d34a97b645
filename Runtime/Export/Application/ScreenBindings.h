#pragma once
// Internal-call bodies of TevraEngine.Screen: the screen manager's size and safe area in pixels.
// Without a screen manager the size is 0 and the safe area empty.
#include <cstdint>

int32_t Screen_get_width();
int32_t Screen_get_height();
void Screen_get_safeArea_Injected(void* result);
