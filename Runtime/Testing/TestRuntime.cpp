#include "Runtime/Testing/TestRuntime.h"

// Grows with the runtime: memory, static start-up callbacks, main-thread identity.
void TestRuntimeStartup(int, char**)
{
}

void TestRuntimeShutdown()
{
}
