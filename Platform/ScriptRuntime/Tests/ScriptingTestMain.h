#pragma once
// The scripting tests' own start-up: the collector in incremental mode first, then the engine's
// test start-up, then the runtime on a temporary `Managed` folder holding the metadata of every
// image compiled into the test executable.

// The `Managed` folder the runtime was started on.
const char* GetTestManagedFolder();
