#pragma once
// The player's own options. They start with "--shell-" and are removed from the arguments
// before the engine reads its switches and boot options:
//
//   --shell-bundle <folder>   the application bundle: the folder holding "Data"
//                             (default: the folder of the executable)

struct ShellOptions
{
    const char* bundleFolder = nullptr;
};

enum ShellOptionsResult
{
    kShellOptionsOk,
    kShellOptionsError, // unknown option or missing value; usage has been printed
};

// Takes the shell options out of argv (in place; argc shrinks, the program name and the order
// of the other arguments stay, argv[argc] stays null) and fills options.
ShellOptionsResult ExtractShellOptions(int& argc, char** argv, ShellOptions& options);

void PrintShellUsage(const char* programName);

// The bundle folder of this run (the option's value or the default), valid for the process.
const char* ShellBundleFolder();
// False (nothing changed) for null or a path longer than PATH_MAX.
bool SetShellBundleFolder(const char* folder);
