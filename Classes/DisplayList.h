#pragma once
// The engine's cache of the shell's displays: at most 8 entries, each the shell's screen and its
// rendering size, filled on the first request for that display. Main thread only.
//
//   TevraUpdateDisplayList(screens, count);   // the shell's current screens
//   const TevraDisplay* main = TevraGetDisplay(0);
#include <cstdint>

class UIScreen;

struct TevraDisplay
{
    UIScreen* screen = nullptr; // null: the entry is free
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
};

inline constexpr int kTevraMaxDisplays = 8;

// Frees the entries whose screen is not in the list, puts each new screen into the first free
// entry or, while fewer than 8 are cached, appends it (a ninth is ignored), and forgets the
// sizes of the cached entries so the next request measures them again. A null list counts as
// empty; null screens are skipped.
void TevraUpdateDisplayList(UIScreen* const* screens, int count);
// The next request for that screen's entry measures it again.
void TevraForgetDisplaySizes(UIScreen* screen);
// The entry of that index; null when the index is negative, not below the count or the entry is
// free. The first request measures the screen: the shell's rendering size of its display.
const TevraDisplay* TevraGetDisplay(int index);
int TevraGetDisplayCount();
// Empties the cache.
void TevraResetDisplayList();

// Hands the cached displays' screens, in cache order, to the scripts' display list.
void TevraSendDisplayListToScripts();
// The frame after the shell reported a display change: the list again, then the scripts'
// displays-updated event.
void TevraDisplaysChanged();
