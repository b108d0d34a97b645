/*
 * Passes mesh calls from scripts on to Mesh, turning script arrays into plain pointers and counts
 * and picking the getter or setter that fits a channel. Counts given by a script are cut to the
 * array's length before its memory is handed on, while checks of the index values are left to
 * Mesh. Results go back in new script arrays that the mesh getters fill in place. Depending on the
 * function, an unusable argument raises a script exception, logs an error, returns null or is
 * ignored.
 */
#include "Runtime/Graphics/Mesh/MeshScriptBindings.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
constexpr const char* kCoreModuleAssembly = "TevraEngine.CoreModule.dll";
constexpr int32_t kInternalChannelFloat = 0;

// The number of elements to read from a script array: the count asked for, never more than the
// array holds.
uint32_t Readable(ScriptingArrayPtr array, int32_t count)
{
    // The sign is tested before the cast below, which would turn a count of -1 into a huge
    // unsigned one.
    if (array.Get() == nullptr || count <= 0)
        return 0;
    const uint32_t length = Scripting::GetArrayLength(array);
    return static_cast<uint32_t>(count) < length ? static_cast<uint32_t>(count) : length;
}

// For colours only the format matters, and for other channels only the dimension. A dimension
// outside 2 to 4 gives null, which the caller must test.
const char* ElementClassName(int32_t channel, int32_t format, int32_t dimension)
{
    if (channel == kShaderChannelColor)
        return format != kInternalChannelFloat ? "Color32" : "Color";
    switch (dimension)
    {
        case 2: return "Vector2";
        case 3: return "Vector3";
        case 4: return "Vector4";
        default: return nullptr;
    }
}
} // namespace

namespace MeshScripting
{
void CreateMesh(osk::Object* scriptObject)
{
    // The mesh gets its instance ID before the script object is connected to it, and is woken
    // last, once it has been reset and connected.
    Mesh* mesh = NewObjectUnregistered<Mesh>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(mesh);
    mesh->Reset();
    Scripting::ConnectScriptingWrapperToObject(scriptObject, mesh);
    mesh->AwakeFromLoad(kAwakeFromLoadFromCode);
}

bool HasChannel(const Mesh& mesh, int32_t channel)
{
    // The range is tested first, so a channel number from outside the known set never reaches the
    // mesh.
    return channel >= 0 && channel < kShaderChannelCount && mesh.HasChannel(channel);
}

void PrintErrorCantAccessChannel(const Mesh& mesh, int32_t channel)
{
    TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(),
                           "Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in "
                           "import settings)",
                           GetShaderChannelName(channel), mesh.GetName());
}

void CombineMeshes(Mesh& target, osk::Array* instances, bool mergeToSingleSubMesh, bool transformVertices,
                   bool withLightmapTilingOffsets)
{
    if (instances == nullptr)
        osk::RaiseArgumentNullException("combine");
    ScriptingArrayPtr array(instances);
    const uint32_t length = Scripting::GetArrayLength(array);
    dynamic_array<CombineInstance> records(kMemTempAlloc);
    records.reserve(length);
    for (uint32_t i = 0; i < length; ++i)
    {
        ScriptCombineInstance element;
        // Copies the element's raw bytes, so the script structure must have exactly the layout and
        // size of ScriptCombineInstance.
        std::memcpy(&element, Scripting::GetArrayElementPtr(array, static_cast<int32_t>(i), sizeof(element)),
                    sizeof(element));
        CombineInstance record;
        record.mesh = PPtr<Mesh>::FromInstanceID(element.meshInstanceID);
        record.subMeshIndex = element.subMeshIndex;
        record.matrix = element.transform;
        // Without the flag, both offsets keep CombineInstance's defaults, whatever the script
        // element holds.
        if (withLightmapTilingOffsets)
        {
            record.lightmapTilingOffset = element.lightmapScaleOffset;
            record.dynamicLightmapTilingOffset = element.realtimeLightmapScaleOffset;
        }
        records.push_back(record);
    }
    ::CombineMeshes(records, target, mergeToSingleSubMesh, transformVertices);
}
} // namespace MeshScripting

// Builds a script array with one element per vertex. An unknown channel or dimension gives null,
// while a missing script class raises an exception.
osk::Array* AllocExtractMeshComponentFromScript(const Mesh& mesh, int32_t channel, int32_t format, int32_t dimension)
{
    if (channel < 0 || channel >= kShaderChannelCount)
        return nullptr;
    const char* className = ElementClassName(channel, format, dimension);
    if (className == nullptr)
        return nullptr;
    ScriptingClassPtr elementClass = Scripting::GetRequiredClass(kCoreModuleAssembly, "TevraEngine", className);
    if (elementClass == nullptr)
        osk::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    const bool bytes = channel == kShaderChannelColor && format != kInternalChannelFloat;
    // Must agree with the class picked by ElementClassName: 4 bytes for Color32, 16 for Color, and
    // 4 per component for vectors, so 12 for Vector3.
    const int32_t elementSize = bytes ? 4 : (channel == kShaderChannelColor ? 16 : dimension * 4);
    const int32_t length = static_cast<int32_t>(mesh.GetVertexCount());
    ScriptingArrayPtr array = Scripting::NewArray(elementClass, elementSize, length);
    // Returns the empty array as it is, because there is no first element to take the address of.
    if (length == 0 || array.Get() == nullptr)
        return array.Get();
    // The getters write straight into the array's memory, which is why its length has to equal the
    // vertex count.
    void* out = Scripting::GetArrayElementPtr(array, 0, elementSize);
    if (bytes)
        mesh.GetColors32(static_cast<ColorRGBA32*>(out));
    else if (channel == kShaderChannelColor)
        mesh.GetColors(static_cast<ColorRGBAf*>(out));
    else
        mesh.GetChannelAsFloats(channel, dimension, static_cast<float*>(out));
    return array.Get();
}

void SetMeshComponentFromArrayFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension,
                                         osk::Array* values, int32_t count)
{
    ScriptingArrayPtr array(values);
    const uint32_t n = Readable(array, count);
    // With nothing to read, the setters get a null pointer together with a count of 0.
    const void* data = n > 0 ? Scripting::GetArrayElementPtr(array, 0, sizeof(float)) : nullptr;
    // Positions, normals and tangents are read as Vector3f or Vector4f whatever format and
    // dimension say, so the array's elements must already have that layout.
    switch (channel)
    {
        case kShaderChannelVertex: mesh.SetVertices(static_cast<const Vector3f*>(data), n); return;
        case kShaderChannelNormal: mesh.SetNormals(static_cast<const Vector3f*>(data), n); return;
        case kShaderChannelTangent: mesh.SetTangents(static_cast<const Vector4f*>(data), n); return;
        case kShaderChannelColor:
            if (format != kInternalChannelFloat)
                mesh.SetColors32(static_cast<const ColorRGBA32*>(data), n);
            else
                mesh.SetColors(static_cast<const ColorRGBAf*>(data), n);
            return;
        default: break;
    }
    if (channel >= kShaderChannelTexCoord0 && channel < kShaderChannelBlendWeights)
    {
        // The UV set number is the channel's distance from the first texture coordinate channel.
        // Dimensions outside 2 to 4 are ignored without a log entry.
        if (dimension >= 2 && dimension <= 4)
            mesh.SetUV(channel - kShaderChannelTexCoord0, static_cast<const float*>(data), dimension, n);
        return;
    }
    TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Mesh component setting not implemented");
}

bool SetMeshIndicesFromScript(Mesh& mesh, int32_t subMesh, int32_t topology, osk::Array* indices, int32_t count,
                              bool calculateBounds, int32_t baseVertex)
{
    // Tested while still a plain integer, before the cast to MeshTopology in the call below.
    if (topology < kMeshTopologyTriangles || topology > kMeshTopologyPoints)
    {
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Failed setting triangles. Mesh topology %d is unknown.", topology);
        return false;
    }
    // The cast to unsigned below would turn -1 into 4294967295.
    if (baseVertex < 0)
    {
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Failed setting triangles. The base vertex must not be negative.");
        return false;
    }
    ScriptingArrayPtr array(indices);
    const uint32_t n = Readable(array, count);
    const void* values = n > 0 ? Scripting::GetArrayElementPtr(array, 0, sizeof(int32_t)) : nullptr;
    // -1 means the whole mesh: it is brought to a single sub-mesh, which then receives the
    // indices.
    if (subMesh == -1)
    {
        mesh.SetSubMeshCount(1, true);
        subMesh = 0;
    }
    // kSetIndices16Bit is not set because the script's elements are 32-bit integers. SetIndices
    // narrows them itself if the mesh stores 16-bit indices.
    int flags = Mesh::kSetIndicesKeepPhysics;
    if (!calculateBounds)
        flags |= Mesh::kSetIndicesDontRecalculateBounds;
    // Takes the array's place only when n is 0, so its value is never read.
    static const int32_t kNoIndex = 0;
    return mesh.SetIndices(values != nullptr ? values : &kNoIndex, n, subMesh, static_cast<MeshTopology>(topology),
                           flags, static_cast<uint32_t>(baseVertex));
}
