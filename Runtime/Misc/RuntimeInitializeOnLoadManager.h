#pragma once
// The script methods marked to run once at start-up, by launch stage (manager slot 16). The build
// stores them already ordered; at run time each is looked up by name and called at its stage:
//
//   stage 4 SubsystemRegistration, then 2 AfterAssembliesLoaded: after the player's graphics
//     launch step (afterPlayerGraphicsInit)
//   stage 3 BeforeSplashScreen: just before the first scene loads (beforeFirstSceneLoad)
//   stage 1 BeforeSceneLoad: the first scene's objects are loaded, not yet awake (mode 4 loads
//     run 4, 2 and 3 first)
//   stage 0 AfterSceneLoad: the first scene is awake and integrated
//
// Within a stage every engine method runs before every game method. Loads that scripts start
// run no stage.
#include <cstdint>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/SerializeTraits.h"

enum RuntimeInitializeLoadStage : int32_t
{
    kRuntimeInitializeAfterSceneLoad = 0,
    kRuntimeInitializeBeforeSceneLoad = 1,
    kRuntimeInitializeAfterAssembliesLoaded = 2,
    kRuntimeInitializeBeforeSplashScreen = 3,
    kRuntimeInitializeSubsystemRegistration = 4,
};

struct RuntimeInitializeClassInfo
{
    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    core::string m_ClassName;
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsTevraClass = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct RuntimeInitializeClassMethodInfo
{
    int32_t m_ClassIndex = 0;
    core::string m_MethodName;
    int32_t m_OrderNumber = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template <>
struct SerializeTraits<RuntimeInitializeClassInfo>
{
    // Four ints, a string's length and the aligned bool.
    static constexpr size_t kMinStoredSize = 4 * 4 + 4 + 4;
    static const char* GetTypeString() { return "ClassInfo"; }
    template <class TransferFunction>
    static void Transfer(RuntimeInitializeClassInfo& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <>
struct SerializeTraits<RuntimeInitializeClassMethodInfo>
{
    // Two ints and a string's length.
    static constexpr size_t kMinStoredSize = 4 + 4 + 4;
    static const char* GetTypeString() { return "ClassMethodInfo"; }
    template <class TransferFunction>
    static void Transfer(RuntimeInitializeClassMethodInfo& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Looks one start-up method up and calls it; false when it was not found. The scripting host
// installs the one that runs script methods while its runtime runs.
class StartupMethodRunner
{
public:
    virtual ~StartupMethodRunner() = default;
    virtual bool Run(const core::string& assembly, const core::string& namespaze, const core::string& className,
                     const core::string& methodName) = 0;
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager)

    typedef dynamic_array<int32_t> OrderList;

    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeInitializeOnLoadManager() override;

    // Runs the stage's two lists of the manager in slot 16 through the installed runner; nothing
    // without a manager or a runner.
    static void RunStage(int32_t stage);
    // Installs the runner that RunStage uses; null removes it. The caller keeps ownership.
    static void SetMethodRunner(StartupMethodRunner* runner);
    // Runs the stage's engine list, then its game list, through the runner. An entry whose
    // method, class, assembly or namespace index lies outside its table is skipped with an error;
    // an entry the runner does not find is skipped silently. Any other stage runs nothing.
    void RunStageWith(int32_t stage, StartupMethodRunner& runner) const;

    // Listeners on the engine's launch events (the class's init and cleanup callbacks).
    static void InitializeClass();
    static void CleanupClass();

    // --- Stored fields, in stored order ---
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<core::string> m_NamespaceNames;
    dynamic_array<RuntimeInitializeClassInfo> m_ClassInfos;
    dynamic_array<RuntimeInitializeClassMethodInfo> m_ClassMethodInfos;
    OrderList m_BeforeTevraMethodExecutionOrders;
    OrderList m_AfterTevraMethodExecutionOrders;
    OrderList m_BeforeMethodExecutionOrders;
    OrderList m_AfterMethodExecutionOrders;
    OrderList m_AfterAssembliesLoadedTevraMethodExecutionOrders;
    OrderList m_AfterAssembliesLoadedMethodExecutionOrders;
    OrderList m_BeforeSplashScreenTevraMethodExecutionOrders;
    OrderList m_BeforeSplashScreenMethodExecutionOrders;
    OrderList m_SubsystemRegistrationTevraMethodExecutionOrders;
    OrderList m_SubsystemRegistrationMethodExecutionOrders;

private:
    void RunList(const OrderList& list, StartupMethodRunner& runner) const;
};
