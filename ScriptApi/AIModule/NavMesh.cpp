/*
 * Passes the path and position queries of scripts on to the engine's navigation calls and holds
 * the handler that runs before a navigation update. Vectors and the hit record cross by address,
 * and the InternalBool that comes back is turned into a bool. The class declaration at the end
 * binds these functions and the handler field to the names scripts use.
 */
#include "ScriptApi/AIModule/NavMesh.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/AIModule/AIModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine::AI
{
namespace
{
// A static of the class (a collector root); null until script code sets it.
NavMeshPreUpdateHandler* s_OnPreUpdate = nullptr;

// The string spells out the script signature of the engine call, and the function pointer type
// must agree with it: each by-reference parameter is a raw pointer here, and System.Int32 is
// int32_t.
InternalCall<InternalBool (*)(const void*, const void*, int32_t, osk::Object*)> s_CalculatePath(
    "TevraEngine.AI.NavMesh::CalculatePathInternal_Injected(TevraEngine.Vector3&,TevraEngine.Vector3&,System.Int32,"
    "TevraEngine.AI.NavMeshPath)");
InternalCall<InternalBool (*)(const void*, void*, float, int32_t)> s_SamplePosition(
    "TevraEngine.AI.NavMesh::SamplePosition_Injected(TevraEngine.Vector3&,TevraEngine.AI.NavMeshHit&,System.Single,"
    "System.Int32)");
} // namespace

bool NavMesh::CalculatePathInternal(Vector3 sourcePosition, Vector3 targetPosition, int32_t areaMask,
                                    NavMeshPath* path)
{
    return s_CalculatePath.Resolve()(&sourcePosition, &targetPosition, areaMask, path) != 0;
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int32_t areaMask, NavMeshPath* path)
{
    // Must come before the calculation: it also drops the corner array kept in the path object.
    // NavMeshPath::CalculateCorners asks the engine only while that array is null, so a reused
    // path would otherwise go on answering the old corners.
    NavMeshPath::ClearCorners(NullChecked(path));
    return CalculatePathInternal(sourcePosition, targetPosition, areaMask, path);
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int32_t areaMask)
{
    return s_SamplePosition.Resolve()(&sourcePosition, &hit, maxDistance, areaMask) != 0;
}

void NavMesh::Internal_CallOnNavMeshPreUpdate()
{
    if (s_OnPreUpdate != nullptr)
        osk::InvokeDelegate(s_OnPreUpdate, nullptr, nullptr);
}

NavMeshPreUpdateHandler* NavMesh::get_onPreUpdate()
{
    return s_OnPreUpdate;
}

void NavMesh::set_onPreUpdate(NavMeshPreUpdateHandler* value)
{
    // A plain store: the new handler replaces the previous one, and null turns the pre-update call
    // off.
    s_OnPreUpdate = value;
}

OSK_DEFINE_NAMED_CLASS(NavMeshPreUpdateHandler, "PreUpdateHandler", kAIModuleImageName, kAINamespace)
{
    d.NestedIn<NavMesh>().Sealed();
}

OSK_DEFINE_CLASS(NavMesh, kAIModuleImageName, kAINamespace)
{
    using osk::kPrivate;
    d.StaticClass();
    d.Field("onPreUpdate", &s_OnPreUpdate, kPrivate);
    OSK_METHOD(CalculatePath, "sourcePosition", "targetPosition", "areaMask", "path");
    // The kOut option belongs to hit, the reference parameter that the engine fills.
    OSK_METHOD(SamplePosition, osk::kOut, "sourcePosition", "hit", "maxDistance", "areaMask");
    OSK_METHOD(Internal_CallOnNavMeshPreUpdate, kPrivate);
    OSK_METHOD(get_onPreUpdate);
    OSK_METHOD(set_onPreUpdate, "value");
    OSK_METHOD(CalculatePathInternal, kPrivate, "sourcePosition", "targetPosition", "areaMask", "path");
}
} // namespace TevraEngine::AI
