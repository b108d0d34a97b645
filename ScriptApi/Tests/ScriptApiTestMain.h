#pragma once
// The script classes' tests start like the player: the collector first, then the engine's test
// start-up, then the scripting runtime through the host (every internal call registered) on a
// temporary `Managed` folder holding the metadata of every image compiled in, the engine's own
// script modules among them.

// The `Managed` folder the runtime was started on.
const char* GetScriptApiTestManagedFolder();
