#include "Classes/ShellOptions.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include "Platform/Foundation/NSBundle.h"

namespace
{
const char kShellPrefix[] = "--shell-";

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}
} // namespace

void PrintShellUsage(const char* programName)
{
    fprintf(stderr,
            "Usage: %s [--shell-bundle <folder>] [engine arguments...]\n"
            "  --shell-bundle <folder>  the application bundle: the folder holding \"Data\"\n"
            "                           (default: the folder of the executable)\n"
            "Engine arguments are switches such as -batchmode and boot options such as\n"
            "-key value, which replace the values of Data/boot.config for their key.\n",
            programName != nullptr && programName[0] != '\0' ? programName : "TevraPlayer");
}

ShellOptionsResult ExtractShellOptions(int& argc, char** argv, ShellOptions& options)
{
    if (argv == nullptr || argc < 1)
        return kShellOptionsOk;
    const char* programName = argv[0];
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (argument == nullptr || !StartsWith(argument, kShellPrefix))
        {
            argv[kept++] = argv[i];
            continue;
        }
        if (strcmp(argument, "--shell-bundle") == 0)
        {
            if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0')
            {
                fprintf(stderr, "%s: --shell-bundle needs a folder\n", programName);
                PrintShellUsage(programName);
                return kShellOptionsError;
            }
            options.bundleFolder = argv[++i];
            continue;
        }
        fprintf(stderr, "%s: unknown option '%s'\n", programName, argument);
        PrintShellUsage(programName);
        return kShellOptionsError;
    }
    for (int i = kept; i < argc; ++i)
        argv[i] = nullptr;
    argc = kept;

    // Without the option the bundle is the executable's folder (the platform's default).
    if (options.bundleFolder == nullptr)
        return kShellOptionsOk;
    if (!SetShellBundleFolder(options.bundleFolder))
    {
        fprintf(stderr, "%s: the --shell-bundle folder path is longer than %d characters\n", programName, PATH_MAX);
        return kShellOptionsError;
    }
    return kShellOptionsOk;
}

const char* ShellBundleFolder()
{
    const char* folder = NSBundle::mainBundle()->bundlePath();
    return folder != nullptr ? folder : ".";
}

bool SetShellBundleFolder(const char* folder)
{
    return folder != nullptr && NSBundle::SetMainBundlePath(folder);
}
