#pragma once
// The script side of the engine's hand-over of camera rendering to script code:
// TevraEngine.Rendering.ScriptableRenderContext (the native render loop's address),
// ScriptedRenderPipeline (renders the cameras it is given, once disposed refuses to),
// ScriptedRenderPipelineAsset (the asset the graphics settings name, which creates the pipeline
// and answers the pipeline's default materials, null in the base), and RenderPipelineManager,
// whose two entry points the engine calls by name: DoRenderLoop_Internal prepares the pipeline
// of the asset and renders the cameras with it, CleanupRenderPipeline disposes it.
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/ScriptableObject.h"

namespace TevraEngine
{
namespace Rendering
{
struct ScriptableRenderContext
{
    OSK_STRUCT;
    intptr_t m_Ptr;

    // The same native render loop.
    bool Equals(ScriptableRenderContext other);
    // Only a boxed context can be equal.
    bool EqualsObject(osk::Object* other);
    int32_t GetHashCode();
};

struct ScriptedRenderPipeline : osk::Object
{
    OSK_CLASS(osk::Object);
    bool m_Disposed;

    // Virtual: derived pipelines draw the cameras; the base draws nothing.
    void Render(ScriptableRenderContext context, osk::Array* cameras);
    // Virtual: derived pipelines let their resources go; empty in the base.
    void Dispose(bool disposing);
    bool get_disposed() { return m_Disposed; }

    // The manager's render: raises ObjectDisposedException once disposed, else Render.
    static void InternalRender(ScriptedRenderPipeline* self, ScriptableRenderContext context, osk::Array* cameras);
    // Dispose(true), no finaliser any more, marked disposed.
    static void DisposePipeline(ScriptedRenderPipeline* self);
};

struct ScriptedRenderPipelineAsset : ScriptableObject
{
    OSK_CLASS(ScriptableObject);

    static void Ctor(ScriptedRenderPipelineAsset* self);
    // Virtual: derived assets create their pipeline; null in the base.
    ScriptedRenderPipeline* CreatePipeline();
    // What the manager calls: the asset's own CreatePipeline.
    static ScriptedRenderPipeline* InternalCreatePipeline(ScriptedRenderPipelineAsset* self);

    // Virtual getters of the pipeline's default materials; null in the base.
    Material* get_defaultMaterial() { return nullptr; }
    Material* get_defaultParticleMaterial() { return nullptr; }
    Material* get_defaultLineMaterial() { return nullptr; }
    Material* get_defaultTerrainMaterial() { return nullptr; }
    Material* get_defaultUIMaterial() { return nullptr; }
    Material* get_defaultUIOverdrawMaterial() { return nullptr; }
    Material* get_defaultUIETC1SupportedMaterial() { return nullptr; }
    Material* get_default2DMaterial() { return nullptr; }
};

struct RenderPipelineManager : osk::Object
{
    OSK_CLASS(osk::Object);
    // Null at start; set by preparing, cleared by the clean-up.
    static ScriptedRenderPipelineAsset* s_CurrentAsset;
    static ScriptedRenderPipeline* s_CurrentPipeline;

    static ScriptedRenderPipeline* get_currentPipeline() { return s_CurrentPipeline; }
    // Engine-called: prepares the asset's pipeline and, when there is one, renders the cameras.
    static void DoRenderLoop_Internal(ScriptedRenderPipelineAsset* pipe, osk::Array* cameras, intptr_t loopPtr);
    // Engine-called: disposes the current pipeline (once) and puts a new feature table in place.
    static void CleanupRenderPipeline();
    static void PrepareRenderPipeline(ScriptedRenderPipelineAsset* pipe);
};

// The rendering features a pipeline declares, and the lighting queries the engine asks of them.
// Mixed-lighting flags 1, 2 and 4 stand for modes 0, 1 and 2; bake types 1 (mixed), 2 (baked), 4.
struct SupportedRenderingFeatures : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t m_ReflectionProbeModes;      // 0
    int32_t m_DefaultMixedLightingModes; // 0
    int32_t m_MixedLightingModes;        // 7
    int32_t m_LightmapBakeTypes;         // 7
    int32_t m_LightmapsModes;            // 1
    bool m_Feature0;                     // the four boolean features, true
    bool m_Feature1;
    bool m_Feature2;
    bool m_Feature3;
    int32_t m_Reserved;                  // 0
    bool m_Feature4;                     // true

    // The active table, made on first read when missing.
    static SupportedRenderingFeatures* s_Active;

    static void Ctor(SupportedRenderingFeatures* self);
    static SupportedRenderingFeatures* get_active();
    static void set_active(SupportedRenderingFeatures* value);
    static bool IsMixedLightingModeSupported(int32_t mode);
    static bool IsLightmapBakeTypeSupported(int32_t bakeType);
    // Engine-called; the answers go to the address (a 32-bit code, or a byte).
    static void FallbackMixedLightingModeByRef(intptr_t fallbackModePtr);
    static void IsMixedLightingModeSupportedByRef(int32_t mode, intptr_t isSupportedPtr);
    static void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t isSupportedPtr);
    static void IsLightmapsModeSupportedByRef(int32_t mode, intptr_t isSupportedPtr);
};
} // namespace Rendering
} // namespace TevraEngine
