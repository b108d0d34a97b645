#include "Runtime/Misc/PlayerLoop.h"
#include <cstring>
#include "Runtime/Input/InputPlayerLoop.h"
#include "Runtime/GameCode/BehaviourPlayerLoop.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"

namespace
{
const char* const kPhaseNames[kPlayerLoopPhaseCount] = {
    "Initialization", "EarlyUpdate", "FixedUpdate", "PreUpdate", "Update", "PreLateUpdate", "PostLateUpdate",
};
const size_t kPhaseSystemCounts[kPlayerLoopPhaseCount] = {5, 31, 12, 9, 4, 9, 40};

const char* const kSystemNames[kPlayerLoopSystemCount] = {
    "Initialization/PlayerUpdateTime",
    "Initialization/AsyncUploadTimeSlicedUpdate",
    "Initialization/SynchronizeInputs",
    "Initialization/SynchronizeState",
    "Initialization/XREarlyUpdate",
    "EarlyUpdate/PollPlayerConnection",
    "EarlyUpdate/ProfilerStartFrame",
    "EarlyUpdate/GpuTimestamp",
    "EarlyUpdate/AnalyticsCoreStatsUpdate",
    "EarlyUpdate/TevraWebRequestUpdate",
    "EarlyUpdate/ExecuteMainThreadJobs",
    "EarlyUpdate/ProcessMouseInWindow",
    "EarlyUpdate/ClearIntermediateRenderers",
    "EarlyUpdate/ClearLines",
    "EarlyUpdate/PresentBeforeUpdate",
    "EarlyUpdate/ResetFrameStatsAfterPresent",
    "EarlyUpdate/UpdateAsyncReadbackManager",
    "EarlyUpdate/UpdateStreamingManager",
    "EarlyUpdate/UpdateTextureStreamingManager",
    "EarlyUpdate/UpdatePreloading",
    "EarlyUpdate/RendererNotifyInvisible",
    "EarlyUpdate/PlayerCleanupCachedData",
    "EarlyUpdate/UpdateMainGameViewRect",
    "EarlyUpdate/UpdateCanvasRectTransform",
    "EarlyUpdate/XRUpdate",
    "EarlyUpdate/UpdateInputManager",
    "EarlyUpdate/ProcessRemoteInput",
    "EarlyUpdate/ScriptRunDelayedStartupFrame",
    "EarlyUpdate/UpdateKinect",
    "EarlyUpdate/DeliverIosPlatformEvents",
    "EarlyUpdate/TangoUpdate",
    "EarlyUpdate/DispatchEventQueueEvents",
    "EarlyUpdate/DirectorSampleTime",
    "EarlyUpdate/PhysicsResetInterpolatedTransformPosition",
    "EarlyUpdate/SpriteAtlasManagerUpdate",
    "EarlyUpdate/PerformanceAnalyticsUpdate",
    "FixedUpdate/ClearLines",
    "FixedUpdate/NewInputFixedUpdate",
    "FixedUpdate/DirectorFixedSampleTime",
    "FixedUpdate/AudioFixedUpdate",
    "FixedUpdate/ScriptRunBehaviourFixedUpdate",
    "FixedUpdate/DirectorFixedUpdate",
    "FixedUpdate/LegacyFixedAnimationUpdate",
    "FixedUpdate/XRFixedUpdate",
    "FixedUpdate/PhysicsFixedUpdate",
    "FixedUpdate/Physics2DFixedUpdate",
    "FixedUpdate/DirectorFixedUpdatePostPhysics",
    "FixedUpdate/ScriptRunDelayedFixedFrameRate",
    "PreUpdate/PhysicsUpdate",
    "PreUpdate/Physics2DUpdate",
    "PreUpdate/CheckTexFieldInput",
    "PreUpdate/IMGUISendQueuedEvents",
    "PreUpdate/NewInputUpdate",
    "PreUpdate/SendMouseEvents",
    "PreUpdate/AIUpdate",
    "PreUpdate/WindUpdate",
    "PreUpdate/UpdateVideo",
    "Update/ScriptRunBehaviourUpdate",
    "Update/ScriptRunDelayedDynamicFrameRate",
    "Update/ScriptRunDelayedTasks",
    "Update/DirectorUpdate",
    "PreLateUpdate/AIUpdatePostScript",
    "PreLateUpdate/DirectorUpdateAnimationBegin",
    "PreLateUpdate/LegacyAnimationUpdate",
    "PreLateUpdate/DirectorUpdateAnimationEnd",
    "PreLateUpdate/DirectorDeferredEvaluate",
    "PreLateUpdate/EndGraphicsJobsAfterScriptUpdate",
    "PreLateUpdate/ParticleSystemBeginUpdateAll",
    "PreLateUpdate/ConstraintManagerUpdate",
    "PreLateUpdate/ScriptRunBehaviourLateUpdate",
    "PostLateUpdate/PlayerSendFrameStarted",
    "PostLateUpdate/DirectorLateUpdate",
    "PostLateUpdate/ScriptRunDelayedDynamicFrameRate",
    "PostLateUpdate/PhysicsSkinnedClothBeginUpdate",
    "PostLateUpdate/UpdateRectTransform",
    "PostLateUpdate/UpdateCanvasRectTransform",
    "PostLateUpdate/PlayerUpdateCanvases",
    "PostLateUpdate/UpdateAudio",
    "PostLateUpdate/VFXUpdate",
    "PostLateUpdate/ParticleSystemEndUpdateAll",
    "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate",
    "PostLateUpdate/UpdateCustomRenderTextures",
    "PostLateUpdate/UpdateAllRenderers",
    "PostLateUpdate/EnlightenRuntimeUpdate",
    "PostLateUpdate/UpdateAllSkinnedMeshes",
    "PostLateUpdate/ProcessWebSendMessages",
    "PostLateUpdate/SortingGroupsUpdate",
    "PostLateUpdate/UpdateVideoTextures",
    "PostLateUpdate/UpdateVideo",
    "PostLateUpdate/DirectorRenderImage",
    "PostLateUpdate/PlayerEmitCanvasGeometry",
    "PostLateUpdate/PhysicsSkinnedClothFinishUpdate",
    "PostLateUpdate/FinishFrameRendering",
    "PostLateUpdate/BatchModeUpdate",
    "PostLateUpdate/PlayerSendFrameComplete",
    "PostLateUpdate/UpdateCaptureScreenshot",
    "PostLateUpdate/PresentAfterDraw",
    "PostLateUpdate/ClearImmediateRenderers",
    "PostLateUpdate/PlayerSendFramePostPresent",
    "PostLateUpdate/UpdateResolution",
    "PostLateUpdate/InputEndFrame",
    "PostLateUpdate/TriggerEndOfFrameCallbacks",
    "PostLateUpdate/GUIClearEvents",
    "PostLateUpdate/ShaderHandleErrors",
    "PostLateUpdate/ResetInputAxis",
    "PostLateUpdate/ThreadedLoadingDebug",
    "PostLateUpdate/ProfilerSynchronizeStats",
    "PostLateUpdate/MemoryFrameMaintenance",
    "PostLateUpdate/ExecuteGameCenterCallbacks",
    "PostLateUpdate/ProfilerEndFrame",
};

struct LoopState
{
    // The slot table: a script class and a native slot per system.
    ScriptingClassPtr classes[kPlayerLoopSystemCount] = {};
    PlayerLoopNativeFunction slots[kPlayerLoopSystemCount] = {};
    PlayerLoopScripting scripting = {nullptr, nullptr};
    dynamic_array<PlayerLoopSystem> defaultLoop;
    dynamic_array<PlayerLoopSystem> scriptLoops[2];
    int bufferIndex = 0;
    const PlayerLoopSystem* currentRoot = nullptr;
    const PlayerLoopSystem* pendingRoot = nullptr;
    bool inPlayerLoop = false;
    bool worldPlaying = true;
    uint64_t frames = 0;
    uint64_t phaseRuns[kPlayerLoopPhaseCount] = {};
    uint64_t recursions = 0;
    // Position of each phase node in the default tree.
    size_t phaseNodes[kPlayerLoopPhaseCount] = {};
};

LoopState& State()
{
    static LoopState state;
    return state;
}

bool StepFixedTimeCondition()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->StepFixedTime();
}

PlayerLoopNativeFunction s_BeforeTimeUpdateHook = nullptr;

// The cameras' previous-frame matrices move on first (the hook), then the clock.
void PlayerUpdateTimeSystem()
{
    if (s_BeforeTimeUpdateHook != nullptr)
        s_BeforeTimeUpdateHook();
    if (TimeManager* time = GetTimeManagerPtr())
        time->UpdateTime();
}

PlayerLoopNativeFunction s_FrameStartedHook = nullptr;

// The player's frame-started hooks, then the scripts' callbacks ahead of rendering.
void PlayerSendFrameStartedSystem()
{
    if (s_FrameStartedHook != nullptr)
        s_FrameStartedHook();
    InvokeApplicationBeforeRender();
}

void UpdatePreloadingSystem()
{
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
}

// The script classes of the slot table and of the default tree's phases and systems, from the
// scripting runtime when one runs.
void FillSystemClasses()
{
    LoopState& state = State();
    auto find = state.scripting.findSystemClass;
    for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
        state.classes[slot] = find != nullptr ? find(kSystemNames[slot]) : nullptr;
    dynamic_array<PlayerLoopSystem>& nodes = state.defaultLoop;
    if (nodes.size() != kPlayerLoopDefaultNodeCount)
        return;
    size_t node = 1;
    size_t slot = 0;
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        nodes[node++].type = find != nullptr ? find(kPhaseNames[phase]) : nullptr;
        for (size_t i = 0; i < kPhaseSystemCounts[phase]; ++i)
            nodes[node++].type = state.classes[slot++];
    }
}

void RunScriptDelegate(const PlayerLoopSystem& node)
{
    auto invoke = State().scripting.invokeDelegate;
    if (invoke == nullptr)
        return;
    // What the call marshals lives for this call only.
    ManagedTempMemScope marshalling(true);
    invoke(node.updateDelegate.Resolve(), node.updateMethod);
}

void BuildDefaultLoop()
{
    LoopState& state = State();
    dynamic_array<PlayerLoopSystem>& nodes = state.defaultLoop;
    nodes.clear();
    nodes.resize_initialized(kPlayerLoopDefaultNodeCount);
    nodes[0].numSubSystems = kPlayerLoopDefaultNodeCount - 1;
    size_t node = 1;
    size_t slot = 0;
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        state.phaseNodes[phase] = node;
        nodes[node].numSubSystems = kPhaseSystemCounts[phase];
        if (phase == kPlayerLoopFixedUpdate)
            nodes[node].loopCondition = &StepFixedTimeCondition;
        ++node;
        for (size_t i = 0; i < kPhaseSystemCounts[phase]; ++i, ++node, ++slot)
            nodes[node].updateFunction = &state.slots[slot];
    }
    FillSystemClasses();
}

// Counts a pass of a phase node of the default tree.
void CountPass(const PlayerLoopSystem& node)
{
    LoopState& state = State();
    if (state.defaultLoop.empty() || &node < state.defaultLoop.data() ||
        &node >= state.defaultLoop.data() + state.defaultLoop.size())
        return;
    const size_t index = static_cast<size_t>(&node - state.defaultLoop.data());
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        if (state.phaseNodes[phase] == index)
            ++state.phaseRuns[phase];
    }
}

void RunLoopNode(const PlayerLoopSystem& node)
{
    for (;;)
    {
        if (node.loopCondition != nullptr && !node.loopCondition())
            return;
        CountPass(node);
        const PlayerLoopSystem* child = &node + 1;
        const PlayerLoopSystem* end = child + node.numSubSystems;
        while (child < end)
        {
            if (child->updateFunction != nullptr)
            {
                if (*child->updateFunction != nullptr)
                    (*child->updateFunction)();
            }
            else if (child->updateMethod != nullptr)
                RunScriptDelegate(*child);
            else if (child->numSubSystems > 0)
                RunLoopNode(*child);
            child += 1 + child->numSubSystems;
        }
        if (node.loopCondition == nullptr)
            return;
    }
}

// Whether the children of nodes[first..end) each keep their descendants inside that range.
bool IsWellFormed(const dynamic_array<PlayerLoopSystem>& nodes, size_t first, size_t end, int depth)
{
    // Deeper trees than this are not a loop anyone writes; refusing them bounds the recursion.
    if (depth > 64)
        return false;
    size_t index = first;
    while (index < end)
    {
        const uint64_t below = nodes[index].numSubSystems;
        if (below > end - index - 1)
            return false;
        const size_t childEnd = index + 1 + static_cast<size_t>(below);
        if (!IsWellFormed(nodes, index + 1, childEnd, depth + 1))
            return false;
        index = childEnd;
    }
    return true;
}

struct RecursionGuard
{
    explicit RecursionGuard(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~RecursionGuard() { m_Flag = false; }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;
    bool& m_Flag;
};
} // namespace

PlayerLoopSystem::PlayerLoopSystem(const PlayerLoopSystem& other)
{
    *this = other;
}

PlayerLoopSystem& PlayerLoopSystem::operator=(const PlayerLoopSystem& other)
{
    if (this == &other)
        return *this;
    name = other.name;
    numSubSystems = other.numSubSystems;
    type = other.type;
    updateDelegate.ReleaseAndClear();
    if (other.updateDelegate.HasTarget())
        updateDelegate.AcquireStrong(other.updateDelegate.Resolve());
    updateMethod = other.updateMethod;
    updateFunction = other.updateFunction;
    loopCondition = other.loopCondition;
    return *this;
}

PlayerLoopSystem::~PlayerLoopSystem()
{
    updateDelegate.ReleaseAndClear();
}

void SetPlayerLoopScripting(const PlayerLoopScripting& scripting)
{
    State().scripting = scripting;
    FillSystemClasses();
}

ScriptingClassPtr GetPlayerLoopSystemClass(size_t slot)
{
    return slot < kPlayerLoopSystemCount ? State().classes[slot] : nullptr;
}

const char* GetPlayerLoopPhaseName(PlayerLoopPhase phase)
{
    return phase >= 0 && phase < kPlayerLoopPhaseCount ? kPhaseNames[phase] : "";
}

const char* GetPlayerLoopSystemName(size_t slot)
{
    return slot < kPlayerLoopSystemCount ? kSystemNames[slot] : "";
}

int FindPlayerLoopSystemSlot(const char* qualifiedName)
{
    if (qualifiedName == nullptr)
        return -1;
    for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
    {
        if (std::strcmp(kSystemNames[slot], qualifiedName) == 0)
            return static_cast<int>(slot);
    }
    return -1;
}

bool SetPlayerLoopSystemFunction(const char* qualifiedName, PlayerLoopNativeFunction function)
{
    const int slot = FindPlayerLoopSystemSlot(qualifiedName);
    FAIL_IF_V(slot < 0, false, "No player loop system is named '%s'", qualifiedName != nullptr ? qualifiedName : "");
    State().slots[slot] = function;
    return true;
}

PlayerLoopNativeFunction GetPlayerLoopSystemFunction(size_t slot)
{
    return slot < kPlayerLoopSystemCount ? State().slots[slot] : nullptr;
}

void ClearPlayerLoopSystemFunctions()
{
    for (PlayerLoopNativeFunction& slot : State().slots)
        slot = nullptr;
    s_FrameStartedHook = nullptr;
}

void PlayerLoop()
{
    LoopState& state = State();
    if (state.inPlayerLoop)
    {
        ++state.recursions;
        TEVRA_LOG_ERROR("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                        "recursively. Please contact Customer Support with a sample project so that we can "
                        "reproduce the problem and troubleshoot it.");
        return;
    }
    RecursionGuard guard(state.inPlayerLoop);
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
        time->FramePacing(0);
    // The player always plays its world.
    state.worldPlaying = true;

    if (state.pendingRoot != nullptr)
    {
        state.bufferIndex ^= 1;
        // The buffer at the new index held the tree before the one being installed.
        if (state.pendingRoot != state.scriptLoops[state.bufferIndex].data())
            state.scriptLoops[state.bufferIndex].clear_dealloc();
        state.currentRoot = state.pendingRoot;
        state.pendingRoot = nullptr;
    }
    // Built on first use; it becomes current unless a replacement was installed before it.
    if (state.defaultLoop.empty())
        BuildDefaultLoop();
    if (state.currentRoot == nullptr)
        state.currentRoot = state.defaultLoop.data();

    ++state.frames;
    RunLoopNode(*state.currentRoot);

    time = GetTimeManagerPtr();
    if (time != nullptr)
        time->FramePacing(1);
}

const dynamic_array<PlayerLoopSystem>& GetDefaultPlayerLoop()
{
    if (State().defaultLoop.empty())
        BuildDefaultLoop();
    return State().defaultLoop;
}

bool SetPlayerLoop(const dynamic_array<PlayerLoopSystem>& tree)
{
    FAIL_IF_V(tree.empty() || tree[0].numSubSystems != tree.size() - 1 || !IsWellFormed(tree, 1, tree.size(), 0), false,
              "The player loop was not set: its node counts do not describe a tree of %u nodes",
              static_cast<unsigned>(tree.size()));
    LoopState& state = State();
    // The buffer at the current index is never the running tree: that one is at the other
    // index, or is the default tree.
    state.scriptLoops[state.bufferIndex] = tree;
    state.pendingRoot = state.scriptLoops[state.bufferIndex].data();
    return true;
}

void ResetToDefaultLoop()
{
    LoopState& state = State();
    // Only the buffer that is not running is freed now; the swap at the next frame frees the
    // other, so a call from inside a system never frees the tree being walked.
    state.scriptLoops[state.bufferIndex].clear_dealloc();
    if (state.defaultLoop.empty())
        BuildDefaultLoop();
    state.pendingRoot = state.defaultLoop.data();
}

void FreePlayerLoops()
{
    LoopState& state = State();
    state.defaultLoop.clear_dealloc();
    state.scriptLoops[0].clear_dealloc();
    state.scriptLoops[1].clear_dealloc();
    state.currentRoot = nullptr;
    state.pendingRoot = nullptr;
    state.bufferIndex = 0;
    ResetPlayerLoopCounters();
}

uint64_t GetPlayerLoopFrameCount()
{
    return State().frames;
}

uint64_t GetPlayerLoopPhaseRunCount(PlayerLoopPhase phase)
{
    return phase >= 0 && phase < kPlayerLoopPhaseCount ? State().phaseRuns[phase] : 0;
}

uint64_t GetPlayerLoopRecursionCount()
{
    return State().recursions;
}

void ResetPlayerLoopCounters()
{
    LoopState& state = State();
    state.frames = 0;
    state.recursions = 0;
    for (uint64_t& runs : state.phaseRuns)
        runs = 0;
}

bool IsWorldPlayingThisFrame()
{
    return State().worldPlaying;
}

void SetPlayerFrameStartedHook(PlayerLoopNativeFunction hook)
{
    s_FrameStartedHook = hook;
}

void SetPlayerBeforeTimeUpdateHook(PlayerLoopNativeFunction hook)
{
    s_BeforeTimeUpdateHook = hook;
}

PlayerLoopNativeFunction GetPlayerBeforeTimeUpdateHook()
{
    return s_BeforeTimeUpdateHook;
}

void InstallPlayerLoopCoreSystems()
{
    SetPlayerLoopSystemFunction("Initialization/PlayerUpdateTime", &PlayerUpdateTimeSystem);
    SetPlayerLoopSystemFunction("EarlyUpdate/UpdatePreloading", &UpdatePreloadingSystem);
    InstallInputPlayerLoopSystems();
    InstallBehaviourPlayerLoopSystems();
    SetPlayerLoopSystemFunction("PostLateUpdate/PlayerSendFrameStarted", &PlayerSendFrameStartedSystem);
    // Work queued from any thread during the frame (replaced cache tables, ...) runs last.
    SetPlayerLoopSystemFunction("PostLateUpdate/TriggerEndOfFrameCallbacks", &EndOfFrameCallbacks::Trigger);
}
