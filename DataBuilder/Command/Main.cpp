// The DataBuilder executable: brings the engine's runtime up the way the player does, then runs
// the command.
#include <iostream>
#include <string>
#include <vector>
#include "DataBuilder/DataBuilderCommand.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    InitializeMemory();
    RunStartupCallbacks();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int result = RunDataBuilder(arguments, std::cout, std::cerr);
    std::cout.flush();
    RunShutdownCallbacks();
    return result;
}
