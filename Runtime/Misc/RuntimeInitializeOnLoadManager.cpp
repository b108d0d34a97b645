/*
 * Runs script methods at fixed points of the player's launch. Launch events reach the listeners
 * below, each listener names a stage to RunStage, and RunStage passes that stage to the registered
 * manager together with the installed runner. The manager picks the stage's two lists and walks
 * them: an entry is an index into the method table, which leads to the class table and from there
 * to the assembly and namespace names. InitializeClass must have registered the listeners and
 * SetMethodRunner must have set a runner before an event fires, because a stage that fires too
 * early is not kept for later.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/LoadSceneParameters.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Load mode of a load that runs every early stage before its objects wake.
constexpr int32_t kLoadModeWithAllStages = 4;

// Installed by the scripting host while its runtime runs; none before, and then no stage runs.
StartupMethodRunner* s_Runner = nullptr;

// Both scene listeners ask this one question, so the stages before and after awakening run for
// exactly the same loads.
bool IsFirstSceneLoad(int32_t loadMode)
{
    return loadMode == kLoadSceneFirstScene || loadMode == kLoadModeWithAllStages;
}

// The launch events pass no stage, so each of these small functions binds one. Being named
// functions, they can also be unregistered later by the same address, and BeforeSceneAwake can
// call them directly.
void RunSubsystemRegistration()
{
    RuntimeInitializeOnLoadManager::RunStage(kRuntimeInitializeSubsystemRegistration);
}

void RunAfterAssembliesLoaded()
{
    RuntimeInitializeOnLoadManager::RunStage(kRuntimeInitializeAfterAssembliesLoaded);
}

void RunBeforeSplashScreen()
{
    RuntimeInitializeOnLoadManager::RunStage(kRuntimeInitializeBeforeSplashScreen);
}

// Listens between loading and awakening. A first-scene load runs stage 1 alone here; a load of
// mode 4 runs stages 4, 2, 3 and 1 in one go.
void BeforeSceneAwake(int32_t /*sceneHandle*/, AwakeFromLoadQueue& objects, int32_t loadMode)
{
    // Leaving first means that other loads neither run a stage nor have their transform
    // hierarchies completed early.
    if (!IsFirstSceneLoad(loadMode))
        return;
    // Game methods of this stage may touch the loaded transforms before they wake: their
    // hierarchies are built first. Engine methods do not.
    const auto* manager = DynamicObjectCast<RuntimeInitializeOnLoadManager>(
        GetManagerFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
    // The manager is looked up here only to see whether stage 1 has game methods. RunStage looks
    // it up again, so this pointer is not used once methods have started to run.
    if (manager != nullptr && !manager->m_BeforeMethodExecutionOrders.empty())
        objects.CompleteTransformHierarchies();
    // These calls must stay ahead of the BeforeSceneLoad stage below, which is the last stage
    // before the objects wake.
    if (loadMode == kLoadModeWithAllStages)
    {
        RunSubsystemRegistration();
        RunAfterAssembliesLoaded();
        RunBeforeSplashScreen();
    }
    RuntimeInitializeOnLoadManager::RunStage(kRuntimeInitializeBeforeSceneLoad);
}

// The counterpart of BeforeSceneAwake, on the event that follows awakening. Nothing has to be
// prepared here, because the objects are already awake.
void AfterSceneAwake(int32_t /*sceneHandle*/, AwakeFromLoadQueue& /*objects*/, int32_t loadMode)
{
    if (IsFirstSceneLoad(loadMode))
        RuntimeInitializeOnLoadManager::RunStage(kRuntimeInitializeAfterSceneLoad);
}

// True for 0 up to size - 1. With a size of 3, indices 0 to 2 pass while -1 and 3 fail; with an
// empty table even 0 fails. The sign is tested before the cast, since a negative value would turn
// into a huge unsigned one.
bool IsIndexOf(int32_t index, size_t size)
{
    return index >= 0 && static_cast<size_t>(index) < size;
}
} // namespace

// The order of these calls is the stored layout, and the names are what the type tree records, so
// neither can change without changing the format.
template <class TransferFunction>
void RuntimeInitializeClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Transfer(m_IsTevraClass, "m_IsTevraClass");
    // Pads the single byte of the bool to four, so that the next element of the array starts
    // aligned. SerializeTraits counts the bool as 4 bytes for this reason.
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
}

// Every table and list starts empty, so a manager that has not been loaded runs nothing at any
// stage.
RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_AssemblyNames(kMemDynamicArray),
      m_NamespaceNames(kMemDynamicArray),
      m_ClassInfos(kMemDynamicArray),
      m_ClassMethodInfos(kMemDynamicArray),
      m_BeforeTevraMethodExecutionOrders(kMemDynamicArray),
      m_AfterTevraMethodExecutionOrders(kMemDynamicArray),
      m_BeforeMethodExecutionOrders(kMemDynamicArray),
      m_AfterMethodExecutionOrders(kMemDynamicArray),
      m_AfterAssembliesLoadedTevraMethodExecutionOrders(kMemDynamicArray),
      m_AfterAssembliesLoadedMethodExecutionOrders(kMemDynamicArray),
      m_BeforeSplashScreenTevraMethodExecutionOrders(kMemDynamicArray),
      m_BeforeSplashScreenMethodExecutionOrders(kMemDynamicArray),
      m_SubsystemRegistrationTevraMethodExecutionOrders(kMemDynamicArray),
      m_SubsystemRegistrationMethodExecutionOrders(kMemDynamicArray)
{
}

RuntimeInitializeOnLoadManager::~RuntimeInitializeOnLoadManager() = default;

// All ten order lists have the same type, so swapping two of them would still read without an
// error but would run methods at the wrong stage.
template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    // The scene-load lists are stored as both engine lists and then both game lists; the later
    // stages are stored as engine and game pairs.
    transfer.Transfer(m_BeforeTevraMethodExecutionOrders, "m_BeforeTevraMethodExecutionOrders");
    transfer.Transfer(m_AfterTevraMethodExecutionOrders, "m_AfterTevraMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Transfer(m_AfterAssembliesLoadedTevraMethodExecutionOrders,
                      "m_AfterAssembliesLoadedTevraMethodExecutionOrders");
    transfer.Transfer(m_AfterAssembliesLoadedMethodExecutionOrders, "m_AfterAssembliesLoadedMethodExecutionOrders");
    transfer.Transfer(m_BeforeSplashScreenTevraMethodExecutionOrders, "m_BeforeSplashScreenTevraMethodExecutionOrders");
    transfer.Transfer(m_BeforeSplashScreenMethodExecutionOrders, "m_BeforeSplashScreenMethodExecutionOrders");
    transfer.Transfer(m_SubsystemRegistrationTevraMethodExecutionOrders,
                      "m_SubsystemRegistrationTevraMethodExecutionOrders");
    transfer.Transfer(m_SubsystemRegistrationMethodExecutionOrders, "m_SubsystemRegistrationMethodExecutionOrders");
}

// Finds the manager afresh on each call, so a manager that has been replaced between two stages is
// picked up.
void RuntimeInitializeOnLoadManager::RunStage(int32_t stage)
{
    const auto* manager = DynamicObjectCast<RuntimeInitializeOnLoadManager>(
        GetManagerFromContext(ManagerContext::kRuntimeInitializeOnLoadManager));
    if (manager == nullptr || s_Runner == nullptr)
        return;
    manager->RunStageWith(stage, *s_Runner);
}

void RuntimeInitializeOnLoadManager::SetMethodRunner(StartupMethodRunner* runner)
{
    // Only the pointer is kept. Whoever installed the runner must set null before destroying it,
    // since RunStage dereferences whatever is stored here.
    s_Runner = runner;
}

// Takes the runner as a parameter and does not look at the installed one, so it can be used with a
// runner of the caller's own.
void RuntimeInitializeOnLoadManager::RunStageWith(int32_t stage, StartupMethodRunner& runner) const
{
    // Each case sets both entries and the default returns, so neither pointer is null when it is
    // dereferenced below.
    const OrderList* lists[2] = {nullptr, nullptr};
    switch (stage)
    {
        case kRuntimeInitializeAfterSceneLoad:
            lists[0] = &m_AfterTevraMethodExecutionOrders;
            lists[1] = &m_AfterMethodExecutionOrders;
            break;
        case kRuntimeInitializeBeforeSceneLoad:
            lists[0] = &m_BeforeTevraMethodExecutionOrders;
            lists[1] = &m_BeforeMethodExecutionOrders;
            break;
        case kRuntimeInitializeAfterAssembliesLoaded:
            lists[0] = &m_AfterAssembliesLoadedTevraMethodExecutionOrders;
            lists[1] = &m_AfterAssembliesLoadedMethodExecutionOrders;
            break;
        case kRuntimeInitializeBeforeSplashScreen:
            lists[0] = &m_BeforeSplashScreenTevraMethodExecutionOrders;
            lists[1] = &m_BeforeSplashScreenMethodExecutionOrders;
            break;
        case kRuntimeInitializeSubsystemRegistration:
            lists[0] = &m_SubsystemRegistrationTevraMethodExecutionOrders;
            lists[1] = &m_SubsystemRegistrationMethodExecutionOrders;
            break;
        default: return;
    }
    // The engine list runs to its end before the game list is copied, so changes that engine
    // methods make to the game list still take effect in this stage.
    RunList(*lists[0], runner);
    RunList(*lists[1], runner);
}

// Calls the entries in the order in which the list holds them; nothing is sorted here. For
// example, entry 5 selects method 5; if that method names class 2, and class 2 names assembly 0
// and namespace 1, the runner gets those two names with the class and method names.
void RuntimeInitializeOnLoadManager::RunList(const OrderList& list, StartupMethodRunner& runner) const
{
    // A method may load data that replaces this manager's lists: run over a copy.
    const OrderList order(list, MemLabelId{kMemTempAllocId});
    for (const int32_t methodIndex : order)
    {
        // The tables are not copied as the list is, so each entry is checked against their present
        // sizes. A bad entry is logged and passed over, and the rest of the list still runs.
        if (!IsIndexOf(methodIndex, m_ClassMethodInfos.size()))
        {
            TEVRA_LOG_ERROR("Start-up method index %d is outside the %zu stored methods; the entry is skipped",
                            methodIndex, m_ClassMethodInfos.size());
            continue;
        }
        const RuntimeInitializeClassMethodInfo& method = m_ClassMethodInfos[methodIndex];
        if (!IsIndexOf(method.m_ClassIndex, m_ClassInfos.size()))
        {
            TEVRA_LOG_ERROR("Start-up method \"%s\" names class index %d outside the %zu stored classes; the entry "
                            "is skipped",
                            method.m_MethodName.c_str(), method.m_ClassIndex, m_ClassInfos.size());
            continue;
        }
        const RuntimeInitializeClassInfo& klass = m_ClassInfos[method.m_ClassIndex];
        // Both indices are checked together, before either name table is read.
        if (!IsIndexOf(klass.m_AssemblyNameIndex, m_AssemblyNames.size()) ||
            !IsIndexOf(klass.m_NamespaceIndex, m_NamespaceNames.size()))
        {
            TEVRA_LOG_ERROR("Start-up class \"%s\" names assembly %d or namespace %d outside the stored names; the "
                            "entry is skipped",
                            klass.m_ClassName.c_str(), klass.m_AssemblyNameIndex, klass.m_NamespaceIndex);
            continue;
        }
        runner.Run(m_AssemblyNames[klass.m_AssemblyNameIndex], m_NamespaceNames[klass.m_NamespaceIndex],
                   klass.m_ClassName, method.m_MethodName);
    }
}

// Two listeners share afterPlayerGraphicsInit. They are registered in the order in which their
// stages are to run, 4 and then 2, so keep SubsystemRegistration first.
void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneLoadedBeforeAwake.Register(&BeforeSceneAwake);
    callbacks.afterPlayerGraphicsInit.Register(&RunSubsystemRegistration);
    callbacks.afterPlayerGraphicsInit.Register(&RunAfterAssembliesLoaded);
    callbacks.beforeFirstSceneLoad.Register(&RunBeforeSplashScreen);
    callbacks.sceneLoaded.Register(&AfterSceneAwake);
}

// Mirrors InitializeClass: a listener added there needs its line here too, with the same event and
// function.
void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneLoadedBeforeAwake.Unregister(&BeforeSceneAwake);
    callbacks.afterPlayerGraphicsInit.Unregister(&RunSubsystemRegistration);
    callbacks.afterPlayerGraphicsInit.Unregister(&RunAfterAssembliesLoaded);
    callbacks.beforeFirstSceneLoad.Unregister(&RunBeforeSplashScreen);
    callbacks.sceneLoaded.Unregister(&AfterSceneAwake);
}

// Hands InitializeClass and CleanupClass to the class registration, which is how the listeners get
// attached and detached.
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(RuntimeInitializeOnLoadManager, kClassIDRuntimeInitializeOnLoadManager,
                                      kTypeNoFlags, &RuntimeInitializeOnLoadManager::InitializeClass, nullptr,
                                      &RuntimeInitializeOnLoadManager::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager)
