#include "Classes/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include <cmath>
#include "Platform/UIKit/UIScreen.h"

namespace
{
struct DisplayCache
{
    TevraDisplay entries[kTevraMaxDisplays];
    bool sizesRequested[kTevraMaxDisplays] = {};
    int count = 0;
};
DisplayCache s_Displays;

bool Contains(UIScreen* const* screens, int count, const UIScreen* screen)
{
    for (int i = 0; i < count; ++i)
    {
        if (screens[i] == screen)
            return true;
    }
    return false;
}

int IndexOf(const UIScreen* screen)
{
    for (int i = 0; i < s_Displays.count; ++i)
    {
        if (s_Displays.entries[i].screen == screen)
            return i;
    }
    return -1;
}

// The screen's size in pixels.
void Measure(TevraDisplay& display)
{
    const CGRect bounds = display.screen->bounds();
    const double scale = display.screen->scale();
    display.renderingWidth = int32_t(std::lround(bounds.width * scale));
    display.renderingHeight = int32_t(std::lround(bounds.height * scale));
}
} // namespace

void TevraUpdateDisplayList(UIScreen* const* screens, int count)
{
    if (screens == nullptr || count < 0)
        count = 0;
    for (int i = 0; i < s_Displays.count; ++i)
    {
        if (s_Displays.entries[i].screen != nullptr && !Contains(screens, count, s_Displays.entries[i].screen))
            s_Displays.entries[i] = TevraDisplay();
    }
    for (int i = 0; i < count; ++i)
    {
        UIScreen* screen = screens[i];
        if (screen == nullptr || IndexOf(screen) >= 0)
            continue;
        int slot = IndexOf(nullptr);
        if (slot < 0)
        {
            if (s_Displays.count >= kTevraMaxDisplays)
                continue;
            slot = s_Displays.count++;
        }
        s_Displays.entries[slot] = TevraDisplay();
        s_Displays.entries[slot].screen = screen;
    }
    for (int i = 0; i < s_Displays.count; ++i)
        s_Displays.sizesRequested[i] = false;
    // Scripts hear of the new list with the next frame.
    MarkDisplaysChanged();
}

void TevraForgetDisplaySizes(UIScreen* screen)
{
    const int index = screen != nullptr ? IndexOf(screen) : -1;
    if (index >= 0)
        s_Displays.sizesRequested[index] = false;
}

const TevraDisplay* TevraGetDisplay(int index)
{
    if (index < 0 || index >= s_Displays.count || s_Displays.entries[index].screen == nullptr)
        return nullptr;
    TevraDisplay& display = s_Displays.entries[index];
    if (!s_Displays.sizesRequested[index])
    {
        s_Displays.sizesRequested[index] = true;
        Measure(display);
    }
    return &display;
}

int TevraGetDisplayCount()
{
    return s_Displays.count;
}

void TevraResetDisplayList()
{
    s_Displays = DisplayCache();
}
