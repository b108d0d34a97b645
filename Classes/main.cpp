// Process entry of the player: takes out the shell's own options, starts the engine on the
// bundle folder, and shuts it down again.
#include "Classes/ShellOptions.h"
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "PlatformDependent/iPhonePlayer/DebuggerWaits.h"
#include "PlatformDependent/iPhonePlayer/PlayerStartup.h"
#include "Platform/ScriptRuntime/Collector.h"
#include <csignal>

int main(int argc, char** argv)
{
    // The script collector starts first, on the main thread, before any other thread exists.
    if (!osk::StartCollector())
        return 1;
    ShellOptions options;
    if (ExtractShellOptions(argc, argv, options) != kShellOptionsOk)
        return 2;

    TevraPreInit(argc, argv, ShellBundleFolder());
    // Writes to closed sockets report EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    // The engine's launch offers the native debugger its pause first.
    WaitForNativeDebugger();

    TevraPlayerShutdown();
    return 0;
}
