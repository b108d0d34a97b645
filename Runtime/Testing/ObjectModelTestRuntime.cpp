#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Scripting/ExecutionOrderManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

namespace
{
ObjectModelTestStep* s_FirstStep = nullptr;
bool s_Started = false;
bool s_CreatedJobSystem = false;
bool s_CreatedReadManager = false;

std::vector<ObjectModelTestStep*> SortedSteps()
{
    std::vector<ObjectModelTestStep*> steps;
    for (ObjectModelTestStep* step = s_FirstStep; step != nullptr; step = step->next)
        steps.push_back(step);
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

void StartObjectModelForTests()
{
    if (s_Started)
        return;
    s_Started = true;
    s_CreatedJobSystem = !IsJobSystemCreated();
    if (s_CreatedJobSystem)
        CreateJobSystem();
    RegisterEngineClasses();
    for (const ClassCodeRegistration* code = GetFirstClassCodeRegistration(); code != nullptr; code = code->next)
    {
        if (!IsEngineClassID(code->classID))
            RegisterLinkedClass(*code, "Tests");
    }
    TypeManager::Get().AssignRuntimeTypeIndices();
    RegisterAwakeBuckets();
    // The player's order: the persistent manager, then the asynchronous read manager.
    CreatePathNamePersistentManager();
    s_CreatedReadManager = GetAsyncReadManager() == nullptr;
    CreateAsyncReadManager();
    // The message registry is built after the runtime type indices, from what classes
    // registered by then; the manager context's types are looked up right after it.
    GetMessageHandler().Initialize(TypeOf<Object>());
    GetMessageHandler().BuildSupportTable();
    GetManagerContext().InitializeTypes();
    for (ObjectModelTestStep* step : SortedSteps())
    {
        if (step->init != nullptr)
            step->init();
    }
    GetModuleRegistry().InitializeModules(RegisterEngineModules);
    TypeManager::Get().CallInitCallbacks();
}

void StopObjectModelForTests()
{
    if (!s_Started)
        return;
    s_Started = false;
    TypeManager::Get().CallCleanupCallbacks();
    {
        ObjectTableLock lock;
        dynamic_array<Object*> remaining(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<Object>(), remaining, false);
        for (Object* object : remaining)
            DestroySingleObjectUnlocked(object);
    }
    std::vector<ObjectModelTestStep*> steps = SortedSteps();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
    {
        if ((*step)->cleanup != nullptr)
            (*step)->cleanup();
    }
    ManagerContext& context = GetManagerContext();
    context.ClearManagers();
    for (const TypeRecord*& type : context.m_ManagerTypes)
        type = nullptr;
    GetMessageHandler().Cleanup();
    CleanupPersistentManager();
    if (s_CreatedReadManager)
        DestroyAsyncReadManager();
    GetExecutionOrderManager().Clear();
    if (s_CreatedJobSystem)
        DestroyJobSystem();
}

bool IsObjectModelStartedForTests()
{
    return s_Started;
}
