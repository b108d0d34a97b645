// The DataBuilder executable: brings the engine's runtime and object model up the way the
// player does, runs the command, and takes them down again.
#include <iostream>
#include <string>
#include <vector>
#include "DataBuilder/DataBuilderCommand.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"
#include "Runtime/Misc/EngineInitialization.h"

int main(int argc, char** argv)
{
    osk::StartCollector();
    PlayerStartupCore();
    // Serialized files are written from engine objects and read into them.
    if (!InitializeEngineNoGraphics())
    {
        std::cerr << "DataBuilder: the engine's initialisation failed\n";
        PlayerShutdownCore();
        return 1;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int result = RunDataBuilder(arguments, std::cout, std::cerr);
    std::cout.flush();
    CleanupEngine();
    PlayerShutdownCore();
    return result;
}
