/*
 * Gives playable assets their default answers and the two entry points through which the engine
 * queries them. The statics of PlayableOutputBinding back the default duration and outputs, so
 * both getters run its class constructor check before reading them. Internal_CreatePlayable finds
 * the override of the abstract create method on the asset's own class and unpacks its boxed result
 * into the engine's buffer. That lookup depends on s_CreatePlayable, which is filled in while the
 * PlayableAsset class is being declared.
 */
#include "ScriptApi/CoreModule/PlayableAsset.h"
#include <cstring>
#include <limits>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
osk::Array* PlayableOutputBinding::None = nullptr;
double PlayableOutputBinding::DefaultDuration = 0.0;

namespace
{
// The abstract create operation as the class declares it; calls go to the asset's override.
const osk::Method* s_CreatePlayable = nullptr;
} // namespace

void PlayableOutputBinding::ClassConstructor()
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(&None), static_cast<osk::Object*>(osk::NewArray(GetClass(), 0)));
    DefaultDuration = std::numeric_limits<double>::infinity();
}

void PlayableAsset::Ctor(PlayableAsset* self)
{
    ScriptableObject::Ctor(self);
}

double PlayableAsset::get_duration()
{
    RunClassConstructorCheck(PlayableOutputBinding::GetClass());
    return PlayableOutputBinding::DefaultDuration;
}

osk::Array* PlayableAsset::get_outputs()
{
    RunClassConstructorCheck(PlayableOutputBinding::GetClass());
    return PlayableOutputBinding::None;
}

void PlayableAsset::Internal_CreatePlayable(PlayableAsset* asset, PlayableGraph graph, GameObject* go, void* handle)
{
    // The check comes first because op_Equality belongs to Object. That operator, unlike a plain
    // pointer test, also counts a destroyed asset as null.
    RunClassConstructorCheck(Object::GetClass());
    Playable result;
    if (Object::op_Equality(asset, nullptr))
        result = Playable::get_Null();
    else
    {
        // The declaration mechanism calls no abstract method from C++: the override is found and
        // invoked as the runtime would, its boxed result read back.
        const osk::Method* method = osk::GetVirtualMethod(asset->klass, s_CreatePlayable);
        if (method == nullptr || method->invoker == nullptr)
            osk::RaiseSystemException("MissingMethodException", "PlayableAsset.CreatePlayable has no override");
        // The runtime takes a value type argument by address and a reference as the pointer
        // itself, hence &graph but plain go.
        void* args[] = {&graph, go};
        osk::Object* boxed = osk::Invoke(method, asset, args, nullptr);
        // The value of a boxed struct starts right after the object header, so the copy skips
        // kObjectHeaderSize bytes.
        std::memcpy(&result, reinterpret_cast<const char*>(NullChecked(boxed)) + osk::kObjectHeaderSize, sizeof(result));
    }
    PlayableHandle* out = static_cast<PlayableHandle*>(handle);
    out->m_Handle = result.m_Handle.m_Handle;
    out->m_Version = result.m_Handle.m_Version;
}

void PlayableAsset::Internal_GetPlayableAssetDuration(PlayableAsset* asset, void* duration)
{
    // The call finishes before duration is written, so an exception leaves the engine's double
    // untouched.
    const double value = osk::CallVirtual<&PlayableAsset::get_duration>(NullChecked(asset));
    *static_cast<double*>(duration) = value;
}

OSK_DEFINE_CLASS(PlayableOutputBinding, kCoreModuleImageName, "TevraEngine.Playables")
{
    d.ClassConstructor(&PlayableOutputBinding::ClassConstructor);
    OSK_FIELD(None, osk::TypeIs([] { return osk::GetArrayClass(PlayableOutputBinding::GetClass(), 1); }));
    OSK_FIELD(DefaultDuration);
}

OSK_DEFINE_CLASS(PlayableAsset, kCoreModuleImageName, "TevraEngine.Playables")
{
    d.Abstract();
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(get_duration, osk::kVirtual);
    OSK_METHOD(get_outputs, osk::kVirtual,
               osk::TypeIs([] { return osk::GetArrayClass(PlayableOutputBinding::GetClass(), 1); }));
    OSK_ABSTRACT(CreatePlayable, "graph", "owner");
    // Must directly follow the CreatePlayable declaration: back() takes the method added last, and
    // a declaration put between them would be captured instead.
    s_CreatePlayable = d.Builder().GetClass()->methods.back();
    OSK_METHOD(Internal_CreatePlayable, osk::kPrivate, "asset", "graph", "go", "ptr");
    OSK_METHOD(Internal_GetPlayableAssetDuration, osk::kPrivate, "asset", "ptrToDouble");
}
} // namespace TevraEngine
