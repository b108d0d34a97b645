/*
 * Turns engine mesh data into the physics kit's collision meshes. Both cooking paths run the same
 * stages: override the shared cooking object's parameters behind a scoped guard, copy positions
 * and triangles out of the mesh, wrap the arrays in a descriptor and hand that to the kit. One
 * path gets a live kit mesh back, the other writes to a memory stream whose bytes go to the
 * caller. Reading cooked bytes needs only the physics object. Descriptors point into the temporary
 * arrays instead of copying them, so the arrays must stay alive and unresized until the kit call
 * returns.
 */
#include "Modules/Physics/CollisionMeshCreation.h"
#include <string>
#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/WeldVertices.h"

namespace
{
void LogMeshError(const std::string& message, const char* source, int32_t instanceID)
{
    LogEntryData entry;
    entry.message = message.c_str();
    entry.file = source;
    entry.line = 0;
    entry.column = -1;
    entry.mode = kLogModeError;
    entry.instanceID = instanceID;
    entry.forward = true;
    DispatchLogEntry(entry);
}

// Joins two texts with a separator only when both have something.
std::string Join(const std::string& first, const char* separator, const std::string& second)
{
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    return first + separator + second;
}

// With eCOMPUTE_CONVEX the kit builds the hull from the bare points, which is why no polygons or
// indices are passed.
physx::PxConvexMeshDesc ConvexDescriptor(const dynamic_array<Vector3f>& positions)
{
    physx::PxConvexMeshDesc desc;
    desc.points.count = static_cast<uint32_t>(positions.size());
    desc.points.stride = sizeof(Vector3f);
    desc.points.data = positions.data();
    desc.flags = physx::PxConvexFlag::eCOMPUTE_CONVEX;
    desc.vertexLimit = 255;
    desc.quantizedCount = 255;
    return desc;
}

// Indices are 32-bit, three to a triangle, so one triangle takes 12 bytes and 36 indices give 12
// triangles. The integer division drops an incomplete triple at the end. `flags` must not ask for
// 16-bit indices, or the kit would read the list at the wrong width.
physx::PxTriangleMeshDesc TriangleDescriptor(const dynamic_array<Vector3f>& positions,
                                             const dynamic_array<uint32_t>& indices, uint16_t flags)
{
    physx::PxTriangleMeshDesc desc;
    desc.points.count = static_cast<uint32_t>(positions.size());
    desc.points.stride = sizeof(Vector3f);
    desc.points.data = positions.data();
    desc.triangles.count = static_cast<uint32_t>(indices.size() / 3);
    desc.triangles.stride = 3 * sizeof(uint32_t);
    desc.triangles.data = indices.data();
    desc.flags = flags;
    return desc;
}

const char* ConvexFailureText(physx::PxConvexMeshCookingResult::Enum code)
{
    switch (code)
    {
        case physx::PxConvexMeshCookingResult::eZERO_AREA_TEST_FAILED:
            return "Failed to create Convex Mesh from source mesh \"%s\". Couldn't pick 4 vertices that don't form a "
                   "single zero-area triangle.";
        case physx::PxConvexMeshCookingResult::ePOLYGONS_LIMIT_REACHED:
            return "Failed to create Convex Mesh from source mesh \"%s\". Reached the maximum polygons limit (256). "
                   "Consider simplifying your mesh.";
        case physx::PxConvexMeshCookingResult::eFAILURE:
            return "Failed to create Convex Mesh from source mesh \"%s\". An internal unspecified error has occured "
                   "that could mean the Quickhull algorithm found the input mesh topologically challenging. ";
        // Also reached with eSUCCESS, the value CookCollisionMesh starts from, should a cook fail
        // without setting a code.
        default: return "Failed to create Convex Mesh from source mesh \"%s\". Unexpected error happened.";
    }
}

// The failure text with the mesh's name in place of its "%s", whole however long the name is.
std::string ConvexFailureMessage(physx::PxConvexMeshCookingResult::Enum code, const char* meshName)
{
    std::string message = ConvexFailureText(code);
    // Each failure text must contain "%s": without it find returns npos and replace throws
    // std::out_of_range. The name goes in as plain text, so a percent sign in it is not
    // interpreted.
    message.replace(message.find("%s"), 2, meshName != nullptr ? meshName : "");
    return message;
}

// Gives the cooking object other parameters for one call and its own back afterwards.
class ScopedCookingParams
{
public:
    // Takes the copy before the caller changes anything. The destructor then covers the early
    // returns of both cooking functions, which need no restore of their own.
    explicit ScopedCookingParams(physx::PxCooking& cooking) : m_Cooking(cooking), m_Saved(cooking.getParams()) {}
    ~ScopedCookingParams() { m_Cooking.setParams(m_Saved); }
    // A copy would write the saved parameters back a second time, at the end of its own scope.
    ScopedCookingParams(const ScopedCookingParams&) = delete;
    ScopedCookingParams& operator=(const ScopedCookingParams&) = delete;
    const physx::PxCookingParams& Saved() const { return m_Saved; }

private:
    physx::PxCooking& m_Cooking;
    physx::PxCookingParams m_Saved;
};
} // namespace

bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& positions,
                         dynamic_array<uint32_t>& indices, dynamic_array<uint32_t>& remap, int options)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    // Tested before the vertex bytes are, so an empty mesh stays silent instead of logging an
    // access error.
    if (vertexCount == 0)
        return false;
    if (!mesh.HasVertexData())
    {
        // The owner is the mesh filter a mesh instance was made for; a shared asset has none.
        const int32_t ownerID = mesh.GetInstantiatedFrom();
        Object* owner = ownerID != 0 ? Object::IDToPointer(ownerID) : nullptr;
        // The temporary path lives until the end of the full expression, so its c_str() is still
        // valid while the string copies it.
        const std::string ownerPath = owner != nullptr ? FormatSceneHierarchyPath(owner).c_str() : "";
        const std::string assetPath = "Mesh asset path \"\"";
        const std::string name = std::string("Mesh name \"") + mesh.GetName() + "\"";
        // Without an owner path Join drops the ", ", so the detail does not start with a
        // separator.
        const std::string detail = Join(Join(ownerPath, ", ", assetPath), " ", name);
        LogMeshError("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. " +
                         detail,
                     "Modules/Physics/ExtractDataFromMesh", mesh.GetInstanceID());
        return false;
    }
    positions.resize_uninitialized(vertexCount);
    mesh.GetVertices(positions.data());
    mesh.GetAllTriangles(indices);
    // Stays empty when welding is skipped; vertex numbers are then those of the mesh.
    remap.clear();
    if ((options & 1) == 0)
        WeldVertexPositions(positions, indices, remap);
    return true;
}

// As an example, cookingOptions 0x0A picks the simulation-speed hint (0x02), skips welding (0x08)
// and, lacking 0x04, turns mesh cleaning off.
physx::PxBase* CreateCollisionMesh(const Mesh& mesh, bool convex, int cookingOptions,
                                   const Matrix4x4f& transform, int transformOptions)
{
    physx::PxCooking* cooking = GetKitCooking();
    physx::PxPhysics* physics = GetKitPhysics();
    if (cooking == nullptr || physics == nullptr)
        return nullptr;
    ScopedCookingParams scoped(*cooking);
    // Starting from the saved values keeps the settings not touched below as they were.
    physx::PxCookingParams params = scoped.Saved();
    params.meshCookingHint = (cookingOptions & kCookingFavourSimulationSpeed) != 0
                                 ? physx::PxMeshCookingHint::eSIM_PERFORMANCE
                                 : physx::PxMeshCookingHint::eCOOKING_PERFORMANCE;
    // The kit's flag has the opposite sense, as it disables cleaning: the option clears it, and a
    // missing option sets it.
    if ((cookingOptions & kCookingCleanMesh) != 0)
        params.meshPreprocessParams &= ~uint32_t(physx::PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH);
    else
        params.meshPreprocessParams |= physx::PxMeshPreprocessingFlag::eDISABLE_CLEAN_MESH;
    cooking->setParams(params);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc), remap(kMemTempAlloc);
    // Translates cooking option 0x08 into bit 0, the one ExtractDataFromMesh tests; the cooking
    // options passed as they are would not set that bit.
    if (!ExtractDataFromMesh(mesh, positions, indices, remap, (cookingOptions & kCookingNoWelding) != 0 ? 1 : 0))
        return nullptr;
    // Runs after welding, so equal positions are judged in the mesh's own space. Any non-zero
    // value applies the transform: 0x04 alone both moves and flips.
    if (transformOptions != 0)
        for (Vector3f& position : positions)
            position = transform.MultiplyPoint3(position);

    if (convex)
        return cooking->createConvexMesh(ConvexDescriptor(positions), physics->getPhysicsInsertionCallback());
    // The transform is not examined for mirroring; the caller has to ask for the flip. Hulls have
    // returned already, as their descriptor carries no triangles to flip.
    const uint16_t flags = (transformOptions & 0x04) != 0 ? physx::PxMeshFlag::eFLIPNORMALS : 0;
    return cooking->createTriangleMesh(TriangleDescriptor(positions, indices, flags),
                                       physics->getPhysicsInsertionCallback());
}

void CookCollisionMesh(const Mesh& mesh, bool convex, dynamic_array<uint8_t>& bytes)
{
    // Cleared up front so that no early return leaves the caller with stale bytes.
    bytes.clear();
    physx::PxCooking* cooking = GetKitCooking();
    if (cooking == nullptr)
        return;
    ScopedCookingParams scoped(*cooking);
    physx::PxCookingParams params = scoped.Saved();
    params.targetPlatform = 0;
    cooking->setParams(params);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc), remap(kMemTempAlloc);
    // Options 0 means the vertices are welded here; the cooking hint and cleaning flag stay as the
    // cooking object had them.
    if (!ExtractDataFromMesh(mesh, positions, indices, remap, 0))
        return;
    MemoryStream stream(nullptr, 0, kMemTempAlloc);
    bool cooked;
    if (convex)
    {
        // The code the kit stores here selects the message. Triangle cooking is not asked for one,
        // so its failure adds no message here and shows as empty bytes.
        physx::PxConvexMeshCookingResult::Enum result = physx::PxConvexMeshCookingResult::eSUCCESS;
        cooked = cooking->cookConvexMesh(ConvexDescriptor(positions), stream, &result);
        if (!cooked)
            LogMeshError(ConvexFailureMessage(result, mesh.GetName()), "Modules/Physics/NxMeshCreation",
                         mesh.GetInstanceID());
    }
    else
        cooked = cooking->cookTriangleMesh(TriangleDescriptor(positions, indices, 0), stream);
    // Copied out because the stream ends with this function.
    if (cooked)
        bytes.assign(stream.GetData(), stream.GetData() + stream.GetWrittenLength());
}

// `convex` must match the way the bytes were cooked, since each kind is read by its own kit call.
physx::PxBase* CreateMeshFromCookedData(bool convex, const void* bytes, uint32_t size)
{
    physx::PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr || bytes == nullptr)
        return nullptr;
    // The stream only reads: wrapping the caller's bytes is safe.
    MemoryStream stream(static_cast<uint8_t*>(const_cast<void*>(bytes)), size, kMemPhysics);
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}
