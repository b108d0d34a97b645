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

// The bundle folder of this run: the option's value, else the executable's folder (the
// platform bundle's path; "." when even that is unknown). Valid until the folder is set again.
const char* ShellBundleFolder();
// False (nothing changed) for null or a path longer than PATH_MAX.
bool SetShellBundleFolder(const char* folder);
