/*
 * Runs camera rendering through a script-made pipeline and answers the engine's questions about
 * the lighting features that pipeline supports. DoRenderLoop_Internal passes the asset to
 * PrepareRenderPipeline, which keeps, replaces or creates the current pipeline, and then renders
 * through InternalRender. The current asset, the current pipeline and the active feature table are
 * shared statics. Cleaning up a live pipeline disposes it, clears the first two and installs a
 * default table. The lighting queries read whichever table is active at the time of the call.
 */
#include "ScriptApi/CoreModule/RenderPipeline.h"
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace Rendering
{
ScriptedRenderPipelineAsset* RenderPipelineManager::s_CurrentAsset = nullptr;
ScriptedRenderPipeline* RenderPipelineManager::s_CurrentPipeline = nullptr;
SupportedRenderingFeatures* SupportedRenderingFeatures::s_Active = nullptr;

namespace
{
// Stores a typed static through the collector, which takes only osk::Object slots. The cast relies
// on the osk::Object part standing at the start of T. The statics in this file are set through
// here after start-up, so a new one should be too.
template <class T>
void StoreRenderPipelineStatic(T** slot, osk::Object* value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(slot), value);
}

SupportedRenderingFeatures* NewRenderingFeatures()
{
    SupportedRenderingFeatures* features =
        static_cast<SupportedRenderingFeatures*>(osk::AllocateObject(SupportedRenderingFeatures::GetClass()));
    // Allocation and construction are separate steps; the defaults, such as the masks of 7, come
    // from Ctor.
    SupportedRenderingFeatures::Ctor(features);
    return features;
}
} // namespace

bool ScriptableRenderContext::Equals(ScriptableRenderContext other)
{
    return m_Ptr == other.m_Ptr;
}

bool ScriptableRenderContext::EqualsObject(osk::Object* other)
{
    // The exact class is compared before unboxing, since the copy below reads the box's bytes as a
    // context.
    if (other == nullptr || other->klass != GetClass())
        return false;
    ScriptableRenderContext value;
    std::memcpy(&value, osk::Unbox(other), sizeof(value));
    return Equals(value);
}

int32_t ScriptableRenderContext::GetHashCode()
{
    // Folds the upper half of the address into the lower, so both halves count in the 32-bit
    // result: 0x0000000100000002 gives 2 ^ 1 = 3. Only m_Ptr is used, as in Equals, so equal
    // contexts have equal hashes.
    const uint64_t bits = static_cast<uint64_t>(m_Ptr);
    return static_cast<int32_t>(bits ^ (bits >> 32));
}

void ScriptedRenderPipeline::Render(ScriptableRenderContext, osk::Array*) {}

void ScriptedRenderPipeline::Dispose(bool) {}

void ScriptedRenderPipeline::InternalRender(ScriptedRenderPipeline* self, ScriptableRenderContext context,
                                            osk::Array* cameras)
{
    NullChecked(self);
    if (self->m_Disposed)
    {
        // The runtime class name is used, so the message names the derived pipeline and not this
        // base.
        const std::string message =
            std::string(self->klass->name) + " has been disposed. Do not call Render on disposed render pipelines.";
        osk::RaiseSystemException("ObjectDisposedException", message.c_str());
    }
    // Dispatches on the object's class, so a script's override runs instead of the empty base
    // Render.
    osk::CallVirtual<&ScriptedRenderPipeline::Render>(self, context, cameras);
}

void ScriptedRenderPipeline::DisposePipeline(ScriptedRenderPipeline* self)
{
    NullChecked(self);
    // Dispose(true) runs while m_Disposed is still false, so an override that reads get_disposed
    // sees false. The finaliser is suppressed and the mark set only after it returns; an exception
    // from the override leaves both undone.
    osk::CallVirtual<&ScriptedRenderPipeline::Dispose>(self, true);
    osk::SuppressFinalize(self);
    self->m_Disposed = true;
}

void ScriptedRenderPipelineAsset::Ctor(ScriptedRenderPipelineAsset* self)
{
    ScriptableObject::Ctor(self);
}

ScriptedRenderPipeline* ScriptedRenderPipelineAsset::CreatePipeline()
{
    return nullptr;
}

// Null is refused before the virtual dispatch, which needs the object's class. The result may be
// null, as it is from the base CreatePipeline.
ScriptedRenderPipeline* ScriptedRenderPipelineAsset::InternalCreatePipeline(ScriptedRenderPipelineAsset* self)
{
    return osk::CallVirtual<&ScriptedRenderPipelineAsset::CreatePipeline>(NullChecked(self));
}

// Makes the statics match the given asset. Passing the same asset again keeps a live pipeline, so
// it is not rebuilt for each render. Passing null cleans up and creates nothing.
void RenderPipelineManager::PrepareRenderPipeline(ScriptedRenderPipelineAsset* pipe)
{
    if (pipe != s_CurrentAsset)
    {
        // The clean-up must come before the store: it sets s_CurrentAsset to null and would
        // otherwise wipe the new asset.
        CleanupRenderPipeline();
        StoreRenderPipelineStatic(&s_CurrentAsset, pipe);
    }
    RunClassConstructorCheck(TevraEngine::Object::GetClass());
    // A pipeline is created when there is none or when the current one was disposed elsewhere, for
    // example by a script. If the asset returns null, the slot stays null and the next call asks
    // the asset again.
    if (!TevraEngine::Object::op_Equality(s_CurrentAsset, nullptr) &&
        (s_CurrentPipeline == nullptr || s_CurrentPipeline->m_Disposed))
        StoreRenderPipelineStatic(&s_CurrentPipeline, ScriptedRenderPipelineAsset::InternalCreatePipeline(s_CurrentAsset));
}

void RenderPipelineManager::DoRenderLoop_Internal(ScriptedRenderPipelineAsset* pipe, osk::Array* cameras,
                                                  intptr_t loopPtr)
{
    PrepareRenderPipeline(pipe);
    // Reached with null when no asset was given or when the asset created no pipeline; the cameras
    // are then not rendered by script code.
    if (s_CurrentPipeline == nullptr)
        return;
    ScriptableRenderContext context{loopPtr};
    ScriptedRenderPipeline::InternalRender(s_CurrentPipeline, context, cameras);
}

// Does nothing, not even resetting the feature table, when there is no pipeline or it is already
// disposed. This makes a repeated call harmless.
void RenderPipelineManager::CleanupRenderPipeline()
{
    if (s_CurrentPipeline == nullptr || s_CurrentPipeline->m_Disposed)
        return;
    // Disposal runs while the statics still refer to the asset and pipeline, so an override can
    // still read get_currentPipeline.
    ScriptedRenderPipeline::DisposePipeline(s_CurrentPipeline);
    StoreRenderPipelineStatic(&s_CurrentAsset, nullptr);
    StoreRenderPipelineStatic(&s_CurrentPipeline, nullptr);
    // Features declared by the old pipeline must not outlive it, so the default table takes over.
    SupportedRenderingFeatures::set_active(NewRenderingFeatures());
}

void SupportedRenderingFeatures::Ctor(SupportedRenderingFeatures* self)
{
    NullChecked(self);
    self->m_ReflectionProbeModes = 0;
    self->m_DefaultMixedLightingModes = 0;
    // Both masks of 7 have bits 1, 2 and 4 set, so a fresh table supports mixed modes 0 to 2 and
    // the three bake types.
    self->m_MixedLightingModes = 7;
    self->m_LightmapBakeTypes = 7;
    self->m_LightmapsModes = 1;
    self->m_Feature0 = self->m_Feature1 = self->m_Feature2 = self->m_Feature3 = true;
    self->m_Reserved = 0;
    self->m_Feature4 = true;
}

// Creates the default table on demand, so set_active(nullptr) amounts to a reset at the next read.
SupportedRenderingFeatures* SupportedRenderingFeatures::get_active()
{
    if (s_Active == nullptr)
        StoreRenderPipelineStatic(&s_Active, NewRenderingFeatures());
    return s_Active;
}

void SupportedRenderingFeatures::set_active(SupportedRenderingFeatures* value)
{
    StoreRenderPipelineStatic(&s_Active, value);
}

bool SupportedRenderingFeatures::IsLightmapBakeTypeSupported(int32_t bakeType)
{
    SupportedRenderingFeatures* active = NullChecked(get_active());
    // Mixed baking also needs baked support and at least one mixed mode. The inner call asks for
    // 2, which skips this branch, so the recursion ends after one step. With m_LightmapBakeTypes
    // at 5, type 2 fails (2 & ~5 = 2), and type 1 is refused although its own bit is set.
    if (bakeType == 1 && (!IsLightmapBakeTypeSupported(2) || active->m_MixedLightingModes == 0))
        return false;
    // Supported means no requested bit falls outside the mask, so a combination needs all its bits
    // and 0 passes.
    return (bakeType & ~active->m_LightmapBakeTypes) == 0;
}

bool SupportedRenderingFeatures::IsMixedLightingModeSupported(int32_t mode)
{
    if (!IsLightmapBakeTypeSupported(1))
        return false;
    // The range is checked before the shift below. Mode 1 becomes flag 2, which is found in the
    // default mask of 7.
    if (mode < 0 || mode > 2)
        return false;
    return (NullChecked(get_active())->m_MixedLightingModes & (1 << mode)) != 0;
}

// Picks the mode to use instead of an unsupported one. The declared default wins if all its flags
// are supported; otherwise mode 2 is tried, then 1, and 0 is the last resort. The default table
// declares no default, so it yields 2.
void SupportedRenderingFeatures::FallbackMixedLightingModeByRef(intptr_t fallbackModePtr)
{
    SupportedRenderingFeatures* active = NullChecked(get_active());
    const int32_t defaults = active->m_DefaultMixedLightingModes;
    int32_t mode = 0;
    // The default is a flag while the answer is a mode: 4 becomes 2, 2 becomes 1, and other
    // values, combinations included, become 0.
    if (defaults != 0 && (active->m_MixedLightingModes & defaults) == defaults)
        mode = defaults == 4 ? 2 : defaults == 2 ? 1 : 0;
    else if (IsMixedLightingModeSupported(2))
        mode = 2;
    else if (IsMixedLightingModeSupported(1))
        mode = 1;
    *reinterpret_cast<int32_t*>(fallbackModePtr) = mode;
}

// The answer is written as exactly one byte, 0 or 1, so the address must have room for one byte.
void SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(int32_t mode, intptr_t isSupportedPtr)
{
    *reinterpret_cast<uint8_t*>(isSupportedPtr) = IsMixedLightingModeSupported(mode) ? 1 : 0;
}

void SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(int32_t bakeType, intptr_t isSupportedPtr)
{
    *reinterpret_cast<uint8_t*>(isSupportedPtr) = IsLightmapBakeTypeSupported(bakeType) ? 1 : 0;
}

void SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(int32_t mode, intptr_t isSupportedPtr)
{
    // A subset test like the one for bake types: with the default mask of 1, mode 1 passes, while
    // 3 leaves bit 2 over and fails.
    const int32_t supported = NullChecked(get_active())->m_LightmapsModes;
    *reinterpret_cast<uint8_t*>(isSupportedPtr) = (mode & ~supported) == 0 ? 1 : 0;
}

OSK_DEFINE_CLASS(ScriptableRenderContext, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    OSK_FIELD(m_Ptr, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD(Equals, "other");
    // Published under the same script name as the typed Equals; the virtual one takes an object.
    OSK_METHOD_NAMED("Equals", EqualsObject, "obj", osk::kVirtual);
    OSK_METHOD(GetHashCode, osk::kVirtual);
}

OSK_DEFINE_CLASS(ScriptedRenderPipeline, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    d.Abstract();
    OSK_FIELD(m_Disposed, kPrivate);
    OSK_METHOD(Render, "context", "cameras", osk::kVirtual);
    OSK_METHOD(Dispose, "disposing", osk::kVirtual);
    OSK_METHOD(get_disposed);
    OSK_METHOD(InternalRender, kPrivate, osk::kReceiverFirst, "context", "cameras");
    // Becomes the script's Dispose without parameters, beside the virtual Dispose(bool) above that
    // it calls.
    OSK_METHOD_NAMED("Dispose", DisposePipeline, osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(ScriptedRenderPipelineAsset, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    d.Abstract();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(CreatePipeline, osk::kVirtual);
    OSK_METHOD(InternalCreatePipeline, kPrivate, osk::kReceiverFirst);
    OSK_METHOD(get_defaultMaterial, osk::kVirtual);
    OSK_METHOD(get_defaultParticleMaterial, osk::kVirtual);
    OSK_METHOD(get_defaultLineMaterial, osk::kVirtual);
    OSK_METHOD(get_defaultTerrainMaterial, osk::kVirtual);
    OSK_METHOD(get_defaultUIMaterial, osk::kVirtual);
    OSK_METHOD(get_defaultUIOverdrawMaterial, osk::kVirtual);
    OSK_METHOD(get_defaultUIETC1SupportedMaterial, osk::kVirtual);
    OSK_METHOD(get_default2DMaterial, osk::kVirtual);
}

OSK_DEFINE_CLASS(RenderPipelineManager, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    d.StaticClass();
    OSK_FIELD(s_CurrentAsset, kPrivate);
    OSK_FIELD(s_CurrentPipeline, kPrivate);
    OSK_METHOD(get_currentPipeline);
    // In C++ intptr_t is an alias of an ordinary integer type, so the script class IntPtr has to
    // be named for the parameter.
    OSK_METHOD(DoRenderLoop_Internal, kPrivate, "pipe", "cameras", osk::Param("loopPtr", osk::IntPtrClass));
    OSK_METHOD(CleanupRenderPipeline, kPrivate);
    OSK_METHOD(PrepareRenderPipeline, kPrivate, "pipe");
}

OSK_DEFINE_CLASS(SupportedRenderingFeatures, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    // Private fields: scripts cannot set the masks one by one, but they can replace the whole
    // table through set_active.
    OSK_FIELD(m_ReflectionProbeModes, kPrivate);
    OSK_FIELD(m_DefaultMixedLightingModes, kPrivate);
    OSK_FIELD(m_MixedLightingModes, kPrivate);
    OSK_FIELD(m_LightmapBakeTypes, kPrivate);
    OSK_FIELD(m_LightmapsModes, kPrivate);
    OSK_FIELD(m_Feature0, kPrivate);
    OSK_FIELD(m_Feature1, kPrivate);
    OSK_FIELD(m_Feature2, kPrivate);
    OSK_FIELD(m_Feature3, kPrivate);
    OSK_FIELD(m_Reserved, kPrivate);
    OSK_FIELD(m_Feature4, kPrivate);
    OSK_FIELD(s_Active, kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(get_active);
    OSK_METHOD(set_active, "value");
    OSK_METHOD(IsMixedLightingModeSupported, "mixedLightingMode");
    OSK_METHOD(IsLightmapBakeTypeSupported, "bakeType");
    OSK_METHOD(FallbackMixedLightingModeByRef, kPrivate, osk::Param("fallbackModePtr", osk::IntPtrClass));
    OSK_METHOD(IsMixedLightingModeSupportedByRef, kPrivate, "mixedLightingMode",
               osk::Param("isSupportedPtr", osk::IntPtrClass));
    OSK_METHOD(IsLightmapBakeTypeSupportedByRef, kPrivate, "bakeType", osk::Param("isSupportedPtr", osk::IntPtrClass));
    OSK_METHOD(IsLightmapsModeSupportedByRef, kPrivate, "lightmapMode", osk::Param("isSupportedPtr", osk::IntPtrClass));
}
} // namespace Rendering
} // namespace TevraEngine
