// The static navigation queries of TevraEngine.AI.NavMesh: a path between two points and the
// nearest point of the mesh, over the navigation manager.
#include <cstring>
#include <limits>
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/NavMeshManager/NavMeshProjectSettings.h"
#include "Modules/AI/Scripting/AIModuleBindings.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Export/Scripting/NativeRecordArgument.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Reads a vector passed by address, raising for a null address before anything is copied.
Vector3f ReadVector(const void* value)
{
    if (value == nullptr)
        osk::RaiseNullReferenceException();
    Vector3f v;
    std::memcpy(&v, value, sizeof(v));
    return v;
}

// A hit as scripts see it: the engine's record, field for field.
static_assert(sizeof(NavMeshHit) == 36, "scripts read the 36-byte hit record");
} // namespace

// Fills the script's path record with the polygons between two points. Both points are read before
// the record is looked up, so a null point raises ahead of a null path.
ScriptingBool NavMesh_CUSTOM_CalculatePathInternal_Injected(const void* source, const void* target, int32_t areaMask,
                                                             osk::Object* path)
{
    const Vector3f from = ReadVector(source);
    const Vector3f to = ReadVector(target);
    // A null here is reported as a bad "path" argument, unlike the null points, which raise a null
    // reference.
    NavMeshPath* record = static_cast<NavMeshPath*>(GetNativeRecord(path));
    if (record == nullptr)
        osk::RaiseArgumentNullException("path");
    // Paths weigh the areas with the project's costs.
    QueryFilter filter;
    const NavMeshProjectSettings* project = GetNavMeshProjectSettingsPtr();
    // Sets a cost for each area; without project settings they all weigh 1, so no area is
    // preferred.
    for (uint32_t area = 0; area < kNavMeshAreaCount; ++area)
        filter.areaCosts[area] = project != nullptr ? project->GetAreaCost(area) : 1.0f;
    // Keeps the bits of the signed script mask: -1 becomes 0xFFFFFFFF and admits every area.
    filter.includeMask = static_cast<uint32_t>(areaMask);
    filter.agentTypeId = -1;
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
    {
        // Without a manager the record is emptied and marked invalid, so a reused path does not
        // keep the result of an earlier calculation.
        record->polygons.clear();
        record->status = kPathInvalid;
        return 0;
    }
    // The manager's result is a count here: above zero means true, zero or less means false.
    return manager->CalculatePolygonPath(*record, from, to, filter) > 0 ? 1 : 0;
}

// Finds the nearest mesh point within maxDistance of the source and writes the hit through the
// script's pointer.
ScriptingBool NavMesh_CUSTOM_SamplePosition_Injected(const void* source, void* hit, float maxDistance,
                                                     int32_t areaMask)
{
    const Vector3f position = ReadVector(source);
    if (hit == nullptr)
        osk::RaiseNullReferenceException();
    // Samples treat every area alike and only filter by the mask.
    QueryFilter filter;
    filter.includeMask = static_cast<uint32_t>(areaMask);
    filter.agentTypeId = -1;
    NavMeshHit result;
    bool found = false;
    if (const NavMeshManager* manager = GetNavMeshManager())
        found = manager->SamplePosition(result, position, filter, maxDistance);
    else
    {
        // With no manager the hit is placed at infinity, so a script that ignores the false result
        // does not take it for a real position near the origin.
        const float infinity = std::numeric_limits<float>::infinity();
        result.position = Vector3f(infinity, infinity, infinity);
        result.distance = infinity;
    }
    // Runs for a miss too, so the script's record is overwritten either way. The memory behind hit
    // must hold the full 36 bytes asserted above.
    std::memcpy(hit, &result, sizeof(result));
    return found ? 1 : 0;
}

void RegisterNavMeshBindings()
{
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.AI.NavMesh::CalculatePathInternal_Injected",
                              &NavMesh_CUSTOM_CalculatePathInternal_Injected),
        MakeInternalCallEntry("TevraEngine.AI.NavMesh::SamplePosition_Injected",
                              &NavMesh_CUSTOM_SamplePosition_Injected),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}
