// TevraEngine.AI.NavMeshPath's native record: created with the script object, freed by its
// finaliser, cleared before each calculation, and its corners computed on request.
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Scripting/AIModuleBindings.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/NativeRecordArgument.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Has the plain void* signature ReleaseOnMainThread takes, and names the same kMemAI label the
// record was allocated with.
void DeletePath(void* path)
{
    TEVRA_DELETE(static_cast<NavMeshPath*>(path), kMemAI);
}
} // namespace

// The script side receives the raw pointer and owns the record until it hands the pointer to
// DestroyNavMeshPath.
void* NavMeshPath_CUSTOM_InitializeNavMeshPath()
{
    return TEVRA_NEW(NavMeshPath, kMemAI)();
}

// Expects the pointer that InitializeNavMeshPath returned, since DeletePath casts it straight back
// to NavMeshPath.
void NavMeshPath_CUSTOM_DestroyNavMeshPath(void* path)
{
    // The finaliser runs on the collector's thread; the record goes on the main thread.
    ReleaseOnMainThread(&DeletePath, path);
}

// Turns the stored polygon path into a new script array of corner points. Nothing is cached in the
// record, so each request computes the corners again.
osk::Array* NavMeshPath_CUSTOM_CalculateCornersInternal(osk::Object* self)
{
    const NavMeshPath& path = *NativeRecordOrThrow<NavMeshPath>(self);
    dynamic_array<Vector3f> corners(kMemDynamicArray);
    // Leaves room for two points more than there are polygons: 3 polygons give a capacity of 5,
    // and an empty path still gets 2. The slots hold no defined values until the manager writes
    // them.
    corners.resize_uninitialized(path.polygons.size() + 2);
    int32_t count = 0;
    if (const NavMeshManager* manager = GetNavMeshManager())
        count = manager->CalculatePathCorners(corners.data(), static_cast<int32_t>(corners.size()), path);
    // Cuts the buffer down to the corners actually written. The count must not be negative,
    // because the cast would turn it into a huge size; without a manager it stays 0 and the script
    // gets an empty array.
    corners.resize_uninitialized(static_cast<size_t>(count));
    corners.shrink_to_fit();
    ScriptingClassPtr vectorClass = GetCoreScriptingClasses().vector3;
    if (vectorClass == nullptr)
        osk::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    ScriptingArrayPtr array = Scripting::NewArray(vectorClass, sizeof(Vector3f), count);
    // Writes each vector directly into the array's storage, which works because the array was
    // created with sizeof(Vector3f) as its element size.
    for (int32_t i = 0; i < count; ++i)
        *static_cast<Vector3f*>(Scripting::GetArrayElementPtr(array, i, sizeof(Vector3f))) = corners[size_t(i)];
    return array.Get();
}

// Resets both parts of the record together, so the status never describes polygons that are gone.
void NavMeshPath_CUSTOM_ClearCornersInternal(osk::Object* self)
{
    NavMeshPath& path = *NativeRecordOrThrow<NavMeshPath>(self);
    path.status = kPathInvalid;
    path.polygons.resize_uninitialized(0);
}

// Reports the status last stored by a calculation or by the clear above; nothing is computed here.
int32_t NavMeshPath_CUSTOM_get_status(osk::Object* self)
{
    return NativeRecordOrThrow<NavMeshPath>(self)->status;
}

void RegisterNavMeshPathBindings()
{
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.AI.NavMeshPath::InitializeNavMeshPath",
                              &NavMeshPath_CUSTOM_InitializeNavMeshPath),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshPath::DestroyNavMeshPath", &NavMeshPath_CUSTOM_DestroyNavMeshPath),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshPath::CalculateCornersInternal",
                              &NavMeshPath_CUSTOM_CalculateCornersInternal),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshPath::ClearCornersInternal",
                              &NavMeshPath_CUSTOM_ClearCornersInternal),
        MakeInternalCallEntry("TevraEngine.AI.NavMeshPath::get_status", &NavMeshPath_CUSTOM_get_status),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}
