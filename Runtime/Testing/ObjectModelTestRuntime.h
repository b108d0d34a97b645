#pragma once
// The object model of a test executable, brought up as engine initialisation does:
//
//   job system, RegisterEngineClasses and every other linked class (test classes, module
//   "Tests"), TypeManager::AssignRuntimeTypeIndices, the awake buckets, a persistent manager and
//   the asynchronous read manager, the message registry, the manager context's types, the
//   steps below, the module registry
//   (RegisterEngineModules), TypeManager::CallInitCallbacks;
//   at the end TypeManager::CallCleanupCallbacks, the remaining objects destroyed under the
//   object-table lock, the steps' cleanups in reverse, the manager context, the message
//   registry, the persistent manager, the read manager
//   and job system (each only when it was created here).
//
// The objects tests bring it up before their first test. Executables where only some tests need
// objects (the file tests) call StartObjectModelForTests from those tests' set-up: the first
// call brings it up and the end of the run takes it down.
//
// Areas whose start-up belongs between the numbering and the modules add a step from their test
// sources:
//
//   static ObjectModelTestStep s_Components(12, &InitComponentTestClasses, &CleanupComponentTestClasses);
//
// Steps run in ascending order (ties in link order); either callback may be null.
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

// Brings the object model up; later calls do nothing.
void StartObjectModelForTests();
// Takes it down when it is up (the end of the run does this).
void StopObjectModelForTests();
bool IsObjectModelStartedForTests();
