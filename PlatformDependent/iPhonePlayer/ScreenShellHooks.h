#pragma once
// What the engine's screen code asks of the application shell: the main screen's frame rate and
// brightness, the sizes of other displays and the re-sending of the display list to scripts. The
// shell installs its functions at launch; engine code calls them through here, so that it also
// runs (on the defaults) where no shell is linked, as in the engine's own tests.
//
//   ScreenShellHooks hooks;
//   hooks.maxFrameRate = &ShellMaxFrameRate;
//   SetScreenShellHooks(hooks);
//
// Main thread only.

struct ScreenShellHooks
{
    // The main screen's maximum frame rate. Default: the platform's main screen.
    int (*maxFrameRate)() = nullptr;
    // The main screen's brightness, 0 to 1. Default: 1, and settings are ignored.
    float (*getBrightness)() = nullptr;
    void (*setBrightness)(float brightness) = nullptr;
    // The rendering size of the display at that index of the engine's display list; false when
    // there is none. Default: no display but the main one.
    bool (*displayRenderingSize)(int displayIndex, int* width, int* height) = nullptr;
    // Sends the display list to scripts again (the frame after the shell marked a change).
    // Default: nothing.
    void (*displaysChanged)() = nullptr;
    // The system width and height of the surface of the display connection registered for a
    // native display (the shell's screen); false, outputs untouched, when none is registered or
    // it has no surface yet. Default: none is.
    bool (*systemExtents)(void* nativeDisplay, int* width, int* height) = nullptr;
    // The number of displays the shell knows. Default: 1, the main display.
    unsigned (*displayCount)() = nullptr;
};

// Null members fall back to the defaults.
void SetScreenShellHooks(const ScreenShellHooks& hooks);

// The calls, each through the installed function or its default.
int ShellHookMaxFrameRate();
float ShellHookGetBrightness();
void ShellHookSetBrightness(float brightness);
bool ShellHookDisplayRenderingSize(int displayIndex, int& width, int& height);
void ShellHookDisplaysChanged();
// A null native display leaves both outputs untouched.
bool ShellHookSystemExtents(void* nativeDisplay, int& width, int& height);
unsigned ShellHookDisplayCount();
