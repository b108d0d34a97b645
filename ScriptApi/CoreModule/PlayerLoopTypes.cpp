// The player loop's phase types and, nested in each, the marker type of every native system the
// phase runs: the engine identifies phases and systems of the loop's default description by
// these types. They are empty value types.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// Phases and nested systems alike are registered under this namespace; the nesting alone tells
// them apart.
constexpr const char* kNamespace = "TevraEngine.Experimental.PlayerLoop";

struct Phase
{
    const char* name;
    // The list does not own its strings or its backing array. For the table below that array lives
    // as long as the program, but a Phase built as a local would leave copies pointing at a dead
    // array.
    std::initializer_list<const char*> systems;
};

// A system name may occur in several phases: ClearLines is in EarlyUpdate and FixedUpdate, and
// UpdateVideo in PreUpdate and PostLateUpdate. Each occurrence becomes a type of its own, nested
// in its phase. Within one phase the names must stay distinct. The names are the types' identity,
// so a spelling change yields a different type.
const Phase kPhases[] = {
    {"Initialization",
     {"AsyncUploadTimeSlicedUpdate", "PlayerUpdateTime", "SynchronizeInputs", "SynchronizeState", "XREarlyUpdate"}},
    {"EarlyUpdate",
     {"AnalyticsCoreStatsUpdate",
      "ClearIntermediateRenderers",
      "ClearLines",
      "DeliverIosPlatformEvents",
      "DirectorSampleTime",
      "DispatchEventQueueEvents",
      "ExecuteMainThreadJobs",
      "GpuTimestamp",
      "PerformanceAnalyticsUpdate",
      "PhysicsResetInterpolatedTransformPosition",
      "PlayerCleanupCachedData",
      "PollHtcsPlayerConnection",
      "PollPlayerConnection",
      "PresentBeforeUpdate",
      "ProcessMouseInWindow",
      "ProcessRemoteInput",
      "ProfilerStartFrame",
      "RendererNotifyInvisible",
      "ResetFrameStatsAfterPresent",
      "ScriptRunDelayedStartupFrame",
      "SpriteAtlasManagerUpdate",
      "TangoUpdate",
      "TevraWebRequestUpdate",
      "UpdateAsyncReadbackManager",
      "UpdateCanvasRectTransform",
      "UpdateInputManager",
      "UpdateKinect",
      "UpdateMainGameViewRect",
      "UpdatePreloading",
      "UpdateStreamingManager",
      "UpdateTextureStreamingManager",
      "XRUpdate"}},
    {"FixedUpdate",
     {"AudioFixedUpdate", "ClearLines", "DirectorFixedSampleTime", "DirectorFixedUpdate",
      "DirectorFixedUpdatePostPhysics", "LegacyFixedAnimationUpdate", "NewInputFixedUpdate", "Physics2DFixedUpdate",
      "PhysicsFixedUpdate", "ScriptRunBehaviourFixedUpdate", "ScriptRunDelayedFixedFrameRate", "XRFixedUpdate"}},
    {"PreUpdate",
     {"AIUpdate", "CheckTexFieldInput", "IMGUISendQueuedEvents", "NewInputUpdate", "Physics2DUpdate", "PhysicsUpdate",
      "SendMouseEvents", "UpdateVideo", "WindUpdate"}},
    {"Update",
     {"DirectorUpdate", "ScriptRunBehaviourUpdate", "ScriptRunDelayedDynamicFrameRate", "ScriptRunDelayedTasks"}},
    {"PreLateUpdate",
     {"AIUpdatePostScript", "ConstraintManagerUpdate", "DirectorDeferredEvaluate", "DirectorUpdateAnimationBegin",
      "DirectorUpdateAnimationEnd", "EndGraphicsJobsAfterScriptUpdate", "LegacyAnimationUpdate",
      "ParticleSystemBeginUpdateAll", "ScriptRunBehaviourLateUpdate", "TNetUpdate", "UpdateMasterServerInterface",
      "UpdateNetworkManager"}},
    {"PostLateUpdate",
     {"BatchModeUpdate",
      "ClearImmediateRenderers",
      "DirectorLateUpdate",
      "DirectorRenderImage",
      "EndGraphicsJobsAfterScriptLateUpdate",
      "EnlightenRuntimeUpdate",
      "ExecuteGameCenterCallbacks",
      "FinishFrameRendering",
      "GUIClearEvents",
      "InputEndFrame",
      "MemoryFrameMaintenance",
      "ParticleSystemEndUpdateAll",
      "PhysicsSkinnedClothBeginUpdate",
      "PhysicsSkinnedClothFinishUpdate",
      "PlayerEmitCanvasGeometry",
      "PlayerSendFrameComplete",
      "PlayerSendFramePostPresent",
      "PlayerSendFrameStarted",
      "PlayerUpdateCanvases",
      "PresentAfterDraw",
      "ProcessWebSendMessages",
      "ProfilerEndFrame",
      "ProfilerSynchronizeStats",
      "ResetInputAxis",
      "ScriptRunDelayedDynamicFrameRate",
      "ShaderHandleErrors",
      "SortingGroupsUpdate",
      "ThreadedLoadingDebug",
      "TriggerEndOfFrameCallbacks",
      "UpdateAllRenderers",
      "UpdateAllSkinnedMeshes",
      "UpdateAudio",
      "UpdateCanvasRectTransform",
      "UpdateCaptureScreenshot",
      "UpdateCustomRenderTextures",
      "UpdateRectTransform",
      "UpdateResolution",
      "UpdateSubstance",
      "UpdateVideo",
      "UpdateVideoTextures",
      "VFXUpdate",
      "XRPostPresent"}},
};

// An empty value type takes one byte.
constexpr uint32_t kEmptyValueSize = 1;

// Walks the table and defines one outer type for each phase and one nested type for each of its
// systems, so adding a system takes only a new string in the table.
void DefinePlayerLoopTypes(osk::Image& image)
{
    // The builder takes the size with the object header included, while ValueType takes the bare
    // value size. With a header of 16 bytes, for example, that would be 17 and 1.
    const uint32_t size = static_cast<uint32_t>(osk::kObjectHeaderSize) + kEmptyValueSize;
    for (const Phase& phase : kPhases)
    {
        osk::ClassBuilder outer(image, kNamespace, phase.name, size);
        outer.ValueType(kEmptyValueSize);
        // The outer builder is still open here, and its class is used as the parent of each nested
        // type; it is finished only after the last system. Each nested builder is a temporary,
        // completed within its own statement.
        for (const char* system : phase.systems)
            osk::ClassBuilder(image, kNamespace, system, size)
                .ValueType(kEmptyValueSize)
                .NestedIn(outer.GetClass())
                .Done();
        outer.Done();
    }
}
// Constructing this object during static initialization hands the function over for the core
// module image. Nothing else here refers to DefinePlayerLoopTypes, so without this line the types
// would not be defined.
osk::ImageRegistration s_PlayerLoopTypesPart(kCoreModuleImageName, &DefinePlayerLoopTypes, kCoreModuleValueTypesPart);
} // namespace
} // namespace TevraEngine
