#include "Runtime/Misc/EngineInitialization.h"
#include <vector>
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Camera/RendererSceneResync.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Shaders/ShaderLOD.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/ClassIDRemapTable.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/BuildInfo.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/NameCache.h"

namespace
{
EngineInitializationOptions s_Options;
bool s_Initialized = false;
bool s_GraphicsInitialized = false;
void (*s_LoadErrorShader)() = nullptr;
void (*s_ReleaseErrorShader)() = nullptr;
// Services a test executable may have started before the engine: those are left to it.
bool s_CreatedJobSystem = false;
bool s_CreatedReadManager = false;

bool SetMainThread()
{
    Thread::SetCurrentThreadAsMainThread();
    return true;
}

bool StartJobSystem()
{
    s_CreatedJobSystem = !IsJobSystemCreated();
    if (s_CreatedJobSystem)
        CreateJobSystem(s_Options.jobWorkerCount);
    return IsJobSystemCreated();
}

void EndJobSystem()
{
    if (!s_CreatedJobSystem)
        return;
    StopJobSystem();
    DestroyJobSystem();
    s_CreatedJobSystem = false;
}

bool StartBatchDeletion()
{
    if (!s_Options.batchDeletionThread)
        return true;
    // Destructors of unloaded objects run on their own thread from here on.
    CreateBatchDeleteThread();
    return IsBatchDeleteThreadRunning();
}

bool RegisterClasses()
{
    RegisterEngineClasses();
    if (s_Options.linkedClassModule != nullptr)
    {
        for (const ClassCodeRegistration* code = GetFirstClassCodeRegistration(); code != nullptr; code = code->next)
        {
            if (!IsEngineClassID(code->classID))
                RegisterLinkedClass(*code, s_Options.linkedClassModule);
        }
    }
    TypeManager::Get().AssignRuntimeTypeIndices();
    GetExecutionOrderManager().Initialize(GetRuntimeTypes().count);
    RegisterAwakeBuckets();
    return TypeOf<Object>() != nullptr;
}

bool BuildRemapTable()
{
    BuildClassIDRemapTable();
    return true;
}

bool CreatePersistentManager()
{
    // Registers the serialized type conversions too.
    CreatePathNamePersistentManager();
    return GetPersistentManagerPtr() != nullptr;
}

void DestroyPersistentManager()
{
    CleanupPersistentManager();
    ClearTypeConversions();
}

bool StartAsyncRead()
{
    s_CreatedReadManager = GetAsyncReadManager() == nullptr;
    if (s_CreatedReadManager)
        CreateAsyncReadManager();
    return GetAsyncReadManager() != nullptr && GetAsyncReadManager()->IsStarted();
}

void EndAsyncRead()
{
    if (s_CreatedReadManager)
        DestroyAsyncReadManager();
    s_CreatedReadManager = false;
}

bool BuildMessageTables()
{
    MessageHandler& handler = GetMessageHandler();
    handler.Initialize(TypeOf<Object>());
    handler.BuildSupportTable();
    return true;
}

void ReleaseMessageTables()
{
    GetMessageHandler().Cleanup();
}

// The classes of the project-wide managers and of the managers' preload data: the launch reads
// them whatever else a program uses, so their code is linked into every program that initialises
// the engine (a class without code cannot be loaded).
const TypeRecord* (*const kLaunchClasses[])() = {
    &PlayerSettings::GetTypeStatic,   &InputManager::GetTypeStatic,
    &TimeManager::GetTypeStatic,      &TagManager::GetTypeStatic,
    &GraphicsSettings::GetTypeStatic, &DelayedCallManager::GetTypeStatic,
    &BuildSettings::GetTypeStatic,    &QualitySettings::GetTypeStatic,
    &ResourceManager::GetTypeStatic,  &RuntimeInitializeOnLoadManager::GetTypeStatic,
    &PreloadData::GetTypeStatic,
};

bool FillManagerTypes()
{
    for (const auto typeOf : kLaunchClasses)
    {
        if (typeOf() == nullptr)
            return false;
    }
    GetManagerContext().InitializeTypes();
    return true;
}

void ClearManagerTypes()
{
    ManagerContext& context = GetManagerContext();
    context.ClearManagers();
    for (const TypeRecord*& type : context.m_ManagerTypes)
        type = nullptr;
}

bool RunCallerSteps()
{
    return s_Options.callerSteps == nullptr || s_Options.callerSteps();
}

void RunCallerCleanup()
{
    if (s_Options.callerCleanup != nullptr)
        s_Options.callerCleanup();
}

bool InitializeModules()
{
    ModuleRegistry& registry = GetModuleRegistry();
    const bool first = !registry.AreModulesInitialized();
    registry.InitializeModules(RegisterEngineModules);
    // The modules' own start (web requests, analytics, ...) follows their registration, once;
    // shutdown runs the matching cleanup phase.
    if (first && s_Options.startModules && registry.AreModulesInitialized())
        registry.RunInitializePhase();
    return registry.AreModulesInitialized();
}

void CleanupModules()
{
    GetModuleRegistry().RunCleanupPhase();
}

bool CallClassInit()
{
    TypeManager::Get().CallInitCallbacks();
    return true;
}

void CallClassCleanup()
{
    TypeManager::Get().CallCleanupCallbacks();
}

void ClearExecutionOrders()
{
    GetExecutionOrderManager().Clear();
}

bool InstallPlayerLoopSystems()
{
    InstallPlayerLoopCoreSystems();
    return true;
}

void FreePlayerLoopSystems()
{
    FreePlayerLoops();
    ClearPlayerLoopSystemFunctions();
}

constexpr EngineInitializationStep kNoGraphicsSteps[] = {
    {"main thread", &SetMainThread, nullptr},
    {"job system", &StartJobSystem, &EndJobSystem},
    {"batch deletion", &StartBatchDeletion, &StopBatchDeleteThread},
    {"class registration", &RegisterClasses, &ClearExecutionOrders},
    {"class-ID remapping", &BuildRemapTable, &ClearClassIDRemapTable},
    {"persistent manager", &CreatePersistentManager, &DestroyPersistentManager},
    {"asynchronous read", &StartAsyncRead, &EndAsyncRead},
    {"message tables", &BuildMessageTables, &ReleaseMessageTables},
    {"manager types", &FillManagerTypes, &ClearManagerTypes},
    // Temporary render textures and GPU buffers are pooled from here on.
    {"render buffer manager", &InitializeRenderBufferManager, &CleanupRenderBufferManager},
    {"caller steps", &RunCallerSteps, &RunCallerCleanup},
    {"modules", &InitializeModules, &CleanupModules},
    {"class init callbacks", &CallClassInit, &CallClassCleanup},
    // Last: the systems call into everything above.
    {"player loop", &InstallPlayerLoopSystems, &FreePlayerLoopSystems},
};
constexpr size_t kNoGraphicsStepCount = sizeof(kNoGraphicsSteps) / sizeof(kNoGraphicsSteps[0]);
// The step of the asynchronous reader: the steps up to it outlive the batch-deletion thread.
constexpr size_t kAsyncReadStep = 6;
static_assert(kNoGraphicsSteps[kAsyncReadStep].initialize == &StartAsyncRead, "the asynchronous reader's step");
static_assert(kNoGraphicsSteps[kAsyncReadStep - 1].initialize == &CreatePersistentManager, "the persistent manager's");

// Each pass takes a fresh list: a deletion may take other objects with it.
template <class Predicate>
void DeleteObjectsWhere(Predicate predicate)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), objects, false);
    std::vector<int32_t> ids;
    ids.reserve(objects.size());
    for (Object* object : objects)
    {
        if (predicate(*object))
            ids.push_back(object->GetInstanceID());
    }
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr)
            DestroySingleObjectUnlocked(object);
    }
}

bool IsManager(const Object& object)
{
    return object.GetType()->IsDerivedFrom(TypeOf<GameManager>());
}
} // namespace

bool RunInitializationSteps(const char* what, const EngineInitializationStep* steps, size_t count)
{
    for (size_t index = 0; index < count; ++index)
    {
        if (!steps[index].initialize())
        {
            TEVRA_LOG_ERROR("%s: step '%s' failed", what, steps[index].name);
            RunCleanupSteps(steps, index + 1);
            return false;
        }
    }
    return true;
}

void RunCleanupSteps(const EngineInitializationStep* steps, size_t count)
{
    for (size_t index = count; index > 0; --index)
    {
        if (steps[index - 1].cleanup != nullptr)
            steps[index - 1].cleanup();
    }
}

const EngineInitializationStep* GetEngineNoGraphicsSteps(size_t& count)
{
    count = kNoGraphicsStepCount;
    return kNoGraphicsSteps;
}

bool InitializeEngineNoGraphics(const EngineInitializationOptions& options)
{
    FAIL_IF_V(s_Initialized, false, "InitializeEngineNoGraphics: the engine is already initialised");
    s_Options = options;
    if (!RunInitializationSteps("InitializeEngineNoGraphics", kNoGraphicsSteps, kNoGraphicsStepCount))
        return false;
    s_Initialized = true;
    return true;
}

bool IsEngineInitialized()
{
    return s_Initialized;
}

bool InitializeEngineGraphics()
{
    if (s_GraphicsInitialized)
        return true;
    FAIL_IF_V(!s_Initialized, false, "InitializeEngineGraphics: the engine is not initialised");
    ConsolePrintf("Initialize engine version: %s\n", kEngineVersionText);
    ApplyDefaultGlobalMaximumShaderLOD();
    CreateGlobalShaderPassContext();
    // Classes that set themselves up once graphics exist.
    TypeManager::Get().CallPostInitCallbacks();
    BuiltinResourceTable& builtins = GetBuiltinResources();
    if (!builtins.IsReady())
        builtins.Initialize();
    // What broken shaders draw with is there before anything draws.
    if (s_LoadErrorShader != nullptr)
        s_LoadErrorShader();
    // The preloaded shader variants are warmed up before the first scene; the defines of the
    // device's shader platform are chosen now.
    RegisterGraphicsSettingsStartup();
    s_GraphicsInitialized = true;
    // The device writes sRGB exactly when the project renders in linear colour space.
    if (IsGfxDevice())
    {
        const PlayerSettings* settings = GetPlayerSettings();
        GetGfxDevice().SetSRGBWrite(settings != nullptr && settings->GetDesiredColorSpace() == 1);
    }
    GlobalCallbacks::Get().afterEngineGraphicsInit.Invoke();
    return true;
}

void SetErrorShaderCalls(void (*load)(), void (*release)())
{
    s_LoadErrorShader = load;
    s_ReleaseErrorShader = release;
}

bool IsEngineGraphicsInitialized()
{
    return s_GraphicsInitialized;
}

bool CleanupEngineGraphics()
{
    if (!s_GraphicsInitialized)
        return true;
    // The built-in shaders are looked up again after the next start-up.
    if (s_ReleaseErrorShader != nullptr)
        s_ReleaseErrorShader();
    GetBuiltinResources().UnloadAllResources();
    // The next graphics start-up sets the default level of detail again.
    ForgetGlobalMaximumShaderLODWasSet();
    DeleteGlobalShaderPassContext();
    s_GraphicsInitialized = false;
    return true;
}

namespace
{
void (*s_DestroyAllObjectsScriptPass)() = nullptr;
void (*s_SceneLoadGarbageCollector)() = nullptr;

// Destroys, with their children and components, the root game objects the filter accepts. Each
// object is looked up again: destroying one may have destroyed others.
template <class Filter>
void DestroyRootGameObjects(Filter filter)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameObject>(), objects, false);
    std::vector<int32_t> ids;
    ids.reserve(objects.size());
    for (Object* object : objects)
        ids.push_back(object->GetInstanceID());
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject != nullptr && !gameObject->IsPersistent() && filter(*gameObject))
            DestroyObjectHighLevel(gameObject);
    }
}
} // namespace

void SetDestroyAllObjectsScriptPass(void (*pass)())
{
    s_DestroyAllObjectsScriptPass = pass;
}

void DestroyAllObjects()
{
    GlobalCallbacks::Get().beforeDestroyAllObjects.Invoke();
    // The scene's game objects go first, whole, so that their components are disabled and
    // destroyed the way a scene unload does it (script behaviours get OnDisable and OnDestroy).
    DestroyRootGameObjects(
        [](const GameObject& gameObject)
        {
            const Transform* transform = gameObject.QueryTransform();
            return !gameObject.HasHideFlag4() && (transform == nullptr || transform->GetParent() == nullptr);
        });
    DestroyRootGameObjects(
        [](const GameObject& gameObject)
        {
            const Transform* transform = gameObject.QueryTransform();
            return transform != nullptr && transform->GetParent() == nullptr;
        });
    if (s_DestroyAllObjectsScriptPass != nullptr)
        s_DestroyAllObjectsScriptPass();
    // What the scene's destruction handed the batch-deletion thread is deleted before any manager
    // goes: those destructors may still reach the managers (an audio source its audio manager).
    WaitForBatchDeletion();
    {
        ObjectTableLock lock;
        DeleteObjectsWhere([](const Object& object) { return !IsManager(object) && !object.HasHideFlag4(); });
        // Pooled temporary textures and buffers go before the objects they might refer to.
        if (RenderBufferPool* buffers = GetRenderBufferPool())
            buffers->Cleanup();
        GlobalCallbacks::Get().objectsDestroyedBeforeManagers.Invoke();
        DeleteObjectsWhere([](const Object& object) { return !IsManager(object); });
        ManagerContext& context = GetManagerContext();
        for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
        {
            Object* manager = context.m_Managers[slot];
            if (manager == nullptr)
                continue;
            context.m_Managers[slot] = nullptr;
            DestroySingleObjectUnlocked(manager);
        }
        DeleteObjectsWhere([](const Object&) { return true; });
    }
    GlobalCallbacks::Get().afterDestroyAllObjects.Invoke();
}

void CleanupEngine()
{
    if (!s_Initialized)
        return;
    // The player destroys the preload manager before it shuts the engine down; callers that come
    // here directly (tests, tools) have it done now. The loading thread must not integrate
    // objects while, or after, every object is destroyed.
    StopPreloadManager();
    ReleasePreloadManager();
    DestroyAllObjects();
    CleanupEngineGraphics();
    // The no-graphics steps come down in reverse, but the batch-deletion thread first deletes to
    // the last what was handed to it while the objects went, and stops: the destructors it runs
    // may still use the managers, the modules, the persistent manager and the asynchronous
    // reader, which the steps take down. What the cleanups destroy after this is deleted on the
    // destroying thread.
    StopBatchDeleteThread();
    RunCleanupSteps(kNoGraphicsSteps + kAsyncReadStep + 1, kNoGraphicsStepCount - kAsyncReadStep - 1);
    RunCleanupSteps(kNoGraphicsSteps, kAsyncReadStep + 1);
    s_Initialized = false;
}

void CollectSceneGameObjectIDs(dynamic_array<int>& instanceIDs)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameObject>(), objects, false);
    for (const Object* object : objects)
    {
        if (!object->IsPersistent() && !object->HasHideFlag4())
            instanceIDs.push_back(object->GetInstanceID());
    }
}

void SetSceneLoadGarbageCollector(void (*collect)())
{
    s_SceneLoadGarbageCollector = collect;
}

void CleanupAfterSceneLoad()
{
    GlobalCallbacks::Get().afterSceneReplaced.Invoke();
    // What the replaced scenes left in the pools is not wanted by the new one.
    if (RenderBufferPool* buffers = GetRenderBufferPool())
        buffers->GarbageCollect(0);
    // Nothing the device applied, nor any name looked up, for the old scenes is taken for granted.
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    ClearNameCache();
    // The script objects of the replaced scenes are garbage now.
    if (s_SceneLoadGarbageCollector != nullptr)
        s_SceneLoadGarbageCollector();
    ResyncRenderersAfterSceneReplaced();
    if (Object* physicsManager = GetManagerFromContext(ManagerContext::kPhysicsManager))
        physicsManager->AwakeFromLoad(kAwakeFromLoadDefault);
    if (DelayedCallManager* delayedCalls = GetDelayedCallManagerPtr())
        delayedCalls->Update(DelayedCallManager::kAfterLoadingCompleted);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(quality->GetCurrentIndex(), false);
}
