#pragma once
// The objects test executable brings the object model up (Runtime/Testing/ObjectModelTestRuntime.h)
// once, before its first test, and takes it down after the last. Areas add their start-up
// steps with ObjectModelTestStep.
#include "Runtime/Testing/ObjectModelTestRuntime.h"

class PersistentManager;

// The persistent manager the environment installs (also reachable as GetPersistentManager).
PersistentManager& GetTestPersistentManager();
