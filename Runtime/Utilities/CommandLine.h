#pragma once
// The process arguments, kept for the whole run and queried by switch name. A switch is an
// argument made of a dash and the switch name, matched ASCII case-insensitively; its values are
// the arguments that follow it up to the next switch ("-5" and a lone "-" are values).
//
//   if (HasARGV("debugallocator")) ...
//   core::string level = GetValueForARG("logLevel");
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

// Stores the arguments (not copied: they must outlive the run) and reads the flags below and the
// two stack-trace switches ("stackTraceLogType", "forceFullStacktrace") into the log settings.
void SetupArgv(int argc, const char* const* argv);

// True when some argument, the program name included, is "-" followed by name.
bool HasARGV(const char* name);

// The values of the first argument that matches as in HasARGV: the arguments after it, in
// order, up to (not including) the first that is empty or a switch. Empty when the switch is
// absent or has no values.
dynamic_array<core::string> GetValuesForARG(const char* name);
// The first of those values, or an empty string.
core::string GetValueForARG(const char* name);

bool IsBatchmode();
void SetIsBatchmode(bool value);
// "headless", or both "batchmode" and "nographics", or the boot option "headless".
bool IsHeadless();
// False with "batchmode", "automated" or any of "runTests", "runEditorTests", "runNativeTests".
bool IsInteractiveSession();
// This player has no outputless batch mode; audio start-up asks.
bool IsBatchModeOutputless();
// Particle rendering asks before it creates its three shared rendering resources (true would
// skip them). This player always creates them, headless runs included.
bool IsParticleRenderingDisabled();

int GetArgc();
const char* const* GetArgv();
