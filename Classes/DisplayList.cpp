/*
 * Keeps a table of the shell's screens whose indices stay stable while screens come and go.
 * TevraUpdateDisplayList changes the table and marks the sizes as unknown, TevraGetDisplay
 * measures a screen when it is next asked for, and TevraDisplaysChanged passes the screens on to
 * scripts. A removed screen leaves a free entry with a null screen, which still counts in the
 * display count.
 */
#include "Classes/DisplayList.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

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

// The size the shell renders the screen at (its display is prepared for rendering first); 0 x 0
// for a screen the shell does not know.
void Measure(TevraDisplay& display)
{
    int width = 0;
    int height = 0;
    ShellScreenRenderingResolution(display.screen, &width, &height);
    display.renderingWidth = width;
    display.renderingHeight = height;
}
} // namespace

void TevraUpdateDisplayList(UIScreen* const* screens, int count)
{
    if (screens == nullptr || count < 0)
        count = 0;
    // Entries are freed in place, not closed up, and before new screens are added. If B leaves A,
    // B, C and D arrives in the same update, D takes index 1 while A and C keep theirs.
    for (int i = 0; i < s_Displays.count; ++i)
    {
        if (s_Displays.entries[i].screen != nullptr && !Contains(screens, count, s_Displays.entries[i].screen))
            s_Displays.entries[i] = TevraDisplay();
    }
    for (int i = 0; i < count; ++i)
    {
        UIScreen* screen = screens[i];
        // The null test comes first because IndexOf(nullptr) would look for a free entry. A screen
        // listed twice is stored once.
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
        // Preparing the display for rendering marks its sizes stale: the mark is set after.
        Measure(display);
        s_Displays.sizesRequested[index] = true;
    }
    // Points into the table, so a later update can change what the caller sees through it.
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

void TevraSendDisplayListToScripts()
{
    const void* screens[kTevraMaxDisplays] = {};
    for (int i = 0; i < s_Displays.count; ++i)
        screens[i] = s_Displays.entries[i].screen;
    InvokeRecreateDisplayList(screens, s_Displays.count);
}

void TevraDisplaysChanged()
{
    // The list goes first so that scripts handling the event already have it.
    TevraSendDisplayListToScripts();
    InvokeFireDisplaysUpdated();
}
