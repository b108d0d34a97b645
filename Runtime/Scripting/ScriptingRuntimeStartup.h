#pragma once
// Starting and stopping the scripting runtime. The player starts it on the bundle's
// "Data/Managed" folder (for the assemblies and the configuration alike) before the engine
// initialises, and stops it last at shutdown.
//
//   if (!InitializeScriptingRuntime(managed.c_str(), managed.c_str(), 1, argv))
//       fail("OSKREL initialization failed");
#include <cstddef>
#include <cstdint>

// Registers the internal calls, sets up and starts the runtime with the root domain "OSKREL Root
// Domain"; false (logged) when the runtime does not start (no folder, no or a mismatched
// metadata file). A second call while running reports true and does nothing.
bool InitializeScriptingRuntime(const char* runtimeFolder, const char* configurationFolder, int32_t argc,
                                const char* const* argv);
// Removes the log's stack-trace provider and shuts the runtime down.
void CleanupScriptingRuntime();

// The runtime's byte offset of the class user-data word, read at start-up for the component
// queries that reach a script class's engine type.
extern size_t g_ScriptingClassUserDataOffset;
