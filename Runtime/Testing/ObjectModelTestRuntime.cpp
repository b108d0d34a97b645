/*
 * Collects start-up steps that register themselves during static initialisation, and hands them to
 * the engine as callbacks that run them in order and clean up in reverse. One flag records whether
 * the engine is up, which makes repeated starts and stops harmless.
 */
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/Misc/EngineInitialization.h"

namespace
{
// A constant initialiser, so it is set before any step's constructor in another source runs.
ObjectModelTestStep* s_FirstStep = nullptr;
bool s_Started = false;

std::vector<ObjectModelTestStep*> SortedSteps()
{
    std::vector<ObjectModelTestStep*> steps;
    for (ObjectModelTestStep* step = s_FirstStep; step != nullptr; step = step->next)
        steps.push_back(step);
    // Steps are pushed at the front, so the list is newest first. Registering a(12), b(5), c(12)
    // lists c, b, a; reversing and stable sorting gives b, a, c.
    std::reverse(steps.begin(), steps.end());
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ObjectModelTestStep* a, const ObjectModelTestStep* b) { return a->order < b->order; });
    return steps;
}

// Takes the object model down after the last test, when a test brought it up.
class ObjectModelTestTeardown : public testing::Environment
{
public:
    void TearDown() override { StopObjectModelForTests(); }
};

// gtest owns and deletes the environment.
testing::Environment* const s_Teardown = testing::AddGlobalTestEnvironment(new ObjectModelTestTeardown);
} // namespace

ObjectModelTestStep::ObjectModelTestStep(int order_, Callback init_, Callback cleanup_)
    : order(order_), init(init_), cleanup(cleanup_), next(s_FirstStep)
{
    s_FirstStep = this;
}

namespace
{
bool RunTestSteps()
{
    for (ObjectModelTestStep* step : SortedSteps())
    {
        if (step->init != nullptr)
            step->init();
    }
    return true;
}

void CleanupTestSteps()
{
    std::vector<ObjectModelTestStep*> steps = SortedSteps();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    {
        if ((*step)->cleanup != nullptr)
            (*step)->cleanup();
    }
}
} // namespace

void StartObjectModelForTests()
{
    if (s_Started)
        return;
    EngineInitializationOptions options;
    options.linkedClassModule = "Tests";
    options.batchDeletionThread = false;
    options.callerSteps = &RunTestSteps;
    options.callerCleanup = &CleanupTestSteps;
    s_Started = InitializeEngineNoGraphics(options);
    // On failure the flag stays false, so a later call tries again.
    ASSERT_TRUE(s_Started) << "the engine's initialisation failed";
}

void StopObjectModelForTests()
{
    if (!s_Started)
        return;
    // Cleared first, so the state reads as stopped during the cleanup callbacks.
    s_Started = false;
    CleanupEngine();
}

bool IsObjectModelStartedForTests()
{
    return s_Started;
}
