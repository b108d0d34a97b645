#pragma once
// The objects test executable brings the object model up as engine initialisation does, once,
// before its first test, and takes it down after the last:
//
//   job system, RegisterEngineClasses and every other linked class (test classes, module
//   "Tests"), TypeManager::AssignRuntimeTypeIndices, a persistent manager, the steps below,
//   the module registry (RegisterEngineModules), TypeManager::CallInitCallbacks;
//   at the end TypeManager::CallCleanupCallbacks, the remaining objects destroyed under the
//   object-table lock, the steps' cleanups in reverse, the persistent manager and job system.
//
// Areas whose start-up belongs between the numbering and the modules (the message registry,
// the manager context) add a step from their test sources:
//
//   static ObjectModelTestStep s_Messages(10, &InitMessagesForTests, &CleanupMessagesForTests);
//
// Steps run in ascending order (ties in link order); either callback may be null.
class PersistentManager;

struct ObjectModelTestStep
{
    typedef void (*Callback)();
    ObjectModelTestStep(int order, Callback init, Callback cleanup);
    ObjectModelTestStep(const ObjectModelTestStep&) = delete;
    ObjectModelTestStep& operator=(const ObjectModelTestStep&) = delete;

    int order;
    Callback init;
    Callback cleanup;
    ObjectModelTestStep* next;
};

// The persistent manager the environment installs (also reachable as GetPersistentManager).
PersistentManager& GetTestPersistentManager();
