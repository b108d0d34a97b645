#pragma once
// The object model of a test executable, brought up by the engine's own initialisation
// (InitializeEngineNoGraphics) with every other linked class (test classes) registered under
// module "Tests" and the steps below run between the manager table's types and the modules;
// taken down by CleanupEngine.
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
