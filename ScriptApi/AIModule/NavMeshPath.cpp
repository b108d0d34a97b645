/*
 * Ties a script path object to its native path: the constructor obtains the pointer, the finaliser
 * gives it back, and the calls between them work on the object. Corners are fetched lazily and
 * kept in m_Corners until ClearCorners drops them. NavMesh::CalculatePath clears the path first,
 * so the next request for corners fetches those of the new calculation.
 */
#include "ScriptApi/AIModule/NavMeshPath.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/AIModule/AIModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine::AI
{
namespace
{
InternalCall<void* (*)()> s_Initialize("TevraEngine.AI.NavMeshPath::InitializeNavMeshPath()");
InternalCall<void (*)(void*)> s_Destroy("TevraEngine.AI.NavMeshPath::DestroyNavMeshPath(System.IntPtr)");
InternalCall<osk::Array* (*)(osk::Object*)> s_CalculateCorners(
    "TevraEngine.AI.NavMeshPath::CalculateCornersInternal()");
InternalCall<void (*)(osk::Object*)> s_ClearCorners("TevraEngine.AI.NavMeshPath::ClearCornersInternal()");
InternalCall<int32_t (*)(osk::Object*)> s_GetStatus("TevraEngine.AI.NavMeshPath::get_status()");

// A function rather than a constant, so the declaration below can pass it to TypeIs and the class
// of a one-dimensional Vector3 array is looked up when it is called.
osk::Class* Vector3ArrayClass()
{
    return osk::GetArrayClass(Vector3::GetClass(), 1);
}
} // namespace

intptr_t NavMeshPath::InitializeNavMeshPath()
{
    return reinterpret_cast<intptr_t>(s_Initialize.Resolve()());
}

void NavMeshPath::DestroyNavMeshPath(intptr_t ptr)
{
    s_Destroy.Resolve()(reinterpret_cast<void*>(ptr));
}

osk::Array* NavMeshPath::CalculateCornersInternal(NavMeshPath* self)
{
    return s_CalculateCorners.Resolve()(self);
}

void NavMeshPath::ClearCornersInternal(NavMeshPath* self)
{
    s_ClearCorners.Resolve()(self);
}

void NavMeshPath::Ctor(NavMeshPath* self)
{
    self->m_Ptr = InitializeNavMeshPath();
}

void NavMeshPath::Finalize(osk::Object* self)
{
    // The base finaliser (System.Object's, empty) runs whatever the release does; an exception
    // has nowhere to go on the finaliser thread.
    NavMeshPath* path = static_cast<NavMeshPath*>(self);
    try
    {
        DestroyNavMeshPath(path->m_Ptr);
    }
    catch (const osk::ScriptException&)
    {
    }
    // Reached after a failed release too, because the handler above swallows the script exception;
    // the object never keeps the old pointer.
    path->m_Ptr = 0;
}

void NavMeshPath::CalculateCorners(NavMeshPath* self)
{
    NullChecked(self);
    // Null means not fetched yet. If the engine call answers null, nothing is cached and the next
    // request asks again.
    if (self->m_Corners == nullptr)
        self->m_Corners = CalculateCornersInternal(self);
}

osk::Array* NavMeshPath::get_corners(NavMeshPath* self)
{
    CalculateCorners(self);
    return self->m_Corners;
}

void NavMeshPath::ClearCorners(NavMeshPath* self)
{
    // The null check has to precede the write to self below. If the engine call raises, the kept
    // corner array stays as it was.
    ClearCornersInternal(NullChecked(self));
    self->m_Corners = nullptr;
}

NavMeshPathStatus NavMeshPath::get_status(NavMeshPath* self)
{
    return static_cast<NavMeshPathStatus>(s_GetStatus.Resolve()(self));
}

OSK_DEFINE_CLASS(NavMeshPath, kAIModuleImageName, kAINamespace)
{
    using osk::kPrivate;
    d.Sealed().Finalizer(&NavMeshPath::Finalize);
    // TypeIs is needed because intptr_t is an ordinary integer type in C++, while the script field
    // is an IntPtr. The pointer has meaning only in the running process, hence kNotSerialized.
    OSK_FIELD(m_Ptr, kPrivate, osk::TypeIs(osk::IntPtrClass), osk::kNotSerialized);
    OSK_FIELD(m_Corners, kPrivate, osk::TypeIs(Vector3ArrayClass), osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(get_corners, osk::kReceiverFirst);
    OSK_METHOD(CalculateCorners, osk::kReceiverFirst, kPrivate);
    OSK_METHOD(ClearCorners, osk::kReceiverFirst);
    OSK_METHOD(get_status, osk::kReceiverFirst);
    OSK_METHOD(InitializeNavMeshPath, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD(DestroyNavMeshPath, kPrivate, osk::Param("ptr", osk::IntPtrClass));
    OSK_METHOD(CalculateCornersInternal, osk::kReceiverFirst, kPrivate);
    OSK_METHOD(ClearCornersInternal, osk::kReceiverFirst, kPrivate);
}
} // namespace TevraEngine::AI
