#pragma once
// The application bundle: a folder that holds the "Data" folder.
//
// The path is the one the shell set (its bundle option), else the folder of the running
// executable. The text returned stays valid until the bundle path is set again.

class NSBundle
{
public:
    static NSBundle* mainBundle();
    // Null when there is none.
    const char* bundlePath();

    // The shell's override; null or "" returns to the executable's folder. Call at start-up,
    // before other threads read the path. Paths longer than the platform's limit are refused
    // (false).
    static bool SetMainBundlePath(const char* path);
};
