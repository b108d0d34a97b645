/*
 * Moves mesh data between script arrays and the native Mesh, and mesh references between scripts
 * and a MeshFilter. Each call resolves its receiver first. Index and channel writes limit the
 * requested count to the array's length and pass Mesh a pointer straight into the array. Channel
 * reads allocate a script array with one element per vertex and let Mesh fill it in place.
 * Channel, format and dimension together choose the element type, so the script side must pass
 * numbers that match its array.
 */
#include "Runtime/Export/MeshBindings.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/MeshCombiner.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
constexpr const char* kCoreModuleAssembly = "TevraEngine.CoreModule.dll";
// The format number of float colours; any other value means four-byte colours. Only the colour
// channel looks at the format.
constexpr int32_t kInternalChannelFloat = 0;

Mesh& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<Mesh>(self).GetNativeObjectOrThrow();
}

// The number of elements to read from a script array: the count asked for, never more than the
// array holds.
uint32_t Readable(ScriptingArrayPtr array, int32_t count)
{
    // The sign is tested before the unsigned cast below, which would turn -1 into 4294967295 and
    // so read the whole array.
    if (array.Get() == nullptr || count <= 0)
        return 0;
    const uint32_t length = Scripting::GetArrayLength(array);
    return static_cast<uint32_t>(count) < length ? static_cast<uint32_t>(count) : length;
}

// Names the script class of one channel element. Colour ignores the dimension and every other
// channel goes by it alone; null means that no class fits, as for dimension 1.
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

void Mesh_Internal_Create(osk::Object* self)
{
    // The order matters: the mesh is registered and reset before the script object is connected to
    // it, and woken last, so that waking finds it complete and bound.
    Mesh* mesh = NewObjectUnregistered<Mesh>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(mesh);
    mesh->Reset();
    Scripting::ConnectScriptingWrapperToObject(self, mesh);
    mesh->AwakeFromLoad(kAwakeFromLoadFromCode);
}

// A bad topology or a negative base vertex is logged and answered with false, not raised, and both
// checks come before anything in the mesh changes.
ScriptingBool Mesh_SetIndicesImpl(osk::Object* self, int32_t subMesh, int32_t topology, osk::Array* indices,
                                  int32_t count, ScriptingBool calculateBounds, int32_t baseVertex)
{
    Mesh& mesh = Self(self);
    if (topology < kMeshTopologyTriangles || topology > kMeshTopologyPoints)
    {
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Failed setting triangles. Mesh topology %d is unknown.", topology);
        return 0;
    }
    if (baseVertex < 0)
    {
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Failed setting triangles. The base vertex must not be negative.");
        return 0;
    }
    ScriptingArrayPtr array(indices);
    const uint32_t n = Readable(array, count);
    const void* values = n > 0 ? Scripting::GetArrayElementPtr(array, 0, sizeof(int32_t)) : nullptr;
    // Submesh -1 stands for the whole mesh: the count drops to one and the indices go to submesh
    // 0.
    if (subMesh == -1)
    {
        mesh.SetSubMeshCount(1, true);
        subMesh = 0;
    }
    // Mesh takes an opt-out flag for the bounds, so the script's yes or no is turned round: the
    // flag is added only when calculateBounds is 0.
    int flags = Mesh::kSetIndicesKeepPhysics;
    if (calculateBounds == 0)
        flags |= Mesh::kSetIndicesDontRecalculateBounds;
    // With no indices the call still passes a real address instead of null; the count of 0 says
    // that nothing is to be read from it.
    static const int32_t kNoIndex = 0;
    return mesh.SetIndices(values != nullptr ? values : &kNoIndex, n, subMesh, static_cast<MeshTopology>(topology), flags,
                           static_cast<uint32_t>(baseVertex))
               ? 1
               : 0;
}

void Mesh_PrintErrorCantAccessChannel(osk::Object* self, int32_t channel)
{
    Mesh& mesh = Self(self);
    TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(),
                           "Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in "
                           "import settings)",
                           GetShaderChannelName(channel), mesh.GetName());
}

ScriptingBool Mesh_HasChannel(osk::Object* self, int32_t channel)
{
    Mesh& mesh = Self(self);
    // The range test comes first, so an unknown channel number answers false without reaching
    // Mesh.
    return channel >= 0 && channel < kShaderChannelCount && mesh.HasChannel(channel) ? 1 : 0;
}

// The channel decides how the raw elements are read, with the format choosing between the two
// colour layouts. The dimension counts for texture coordinates only, as the other channels have
// fixed element types.
void Mesh_SetArrayForChannelImpl(osk::Object* self, int32_t channel, int32_t format, int32_t dimension,
                                 osk::Array* values, int32_t count)
{
    Mesh& mesh = Self(self);
    ScriptingArrayPtr array(values);
    const uint32_t n = Readable(array, count);
    // Index 0 is the start of the data whatever the element size, so one size serves all channels.
    // Without elements the setters receive null and a count of 0.
    const void* data = n > 0 ? Scripting::GetArrayElementPtr(array, 0, sizeof(float)) : nullptr;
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
    // Texture coordinate channels are consecutive, so the distance from the first is the UV set:
    // kShaderChannelTexCoord0 + 2 writes set 2.
    if (channel >= kShaderChannelTexCoord0 && channel < kShaderChannelBlendWeights)
    {
        if (dimension >= 2 && dimension <= 4)
            mesh.SetUV(channel - kShaderChannelTexCoord0, static_cast<const float*>(data), dimension, n);
        return;
    }
    // Whatever is neither a fixed channel above nor a UV set ends here, blend weights included.
    TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Mesh component setting not implemented");
}

// Returns null for a channel out of range or a dimension without an element class. Otherwise the
// array is as long as the mesh has vertices.
osk::Array* Mesh_GetAllocArrayFromChannelImpl(osk::Object* self, int32_t channel, int32_t format, int32_t dimension)
{
    Mesh& mesh = Self(self);
    if (channel < 0 || channel >= kShaderChannelCount)
        return nullptr;
    const char* className = ElementClassName(channel, format, dimension);
    if (className == nullptr)
        return nullptr;
    ScriptingClassPtr elementClass = Scripting::GetRequiredClass(kCoreModuleAssembly, "TevraEngine", className);
    if (elementClass == nullptr)
        osk::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    const bool bytes = channel == kShaderChannelColor && format != kInternalChannelFloat;
    // Bytes per element: 4 for Color32, 16 for the four floats of Color, else 4 per component, so
    // 12 for Vector3. This must agree with the class chosen by ElementClassName, because the
    // getters below write through a raw pointer.
    const int32_t elementSize = bytes ? 4 : (channel == kShaderChannelColor ? 16 : dimension * 4);
    const int32_t length = static_cast<int32_t>(mesh.GetVertexCount());
    ScriptingArrayPtr array = Scripting::NewArray(elementClass, elementSize, length);
    // An empty array has no element 0 to take the address of.
    if (length == 0)
        return array.Get();
    void* out = Scripting::GetArrayElementPtr(array, 0, elementSize);
    if (bytes)
        mesh.GetColors32(static_cast<ColorRGBA32*>(out));
    else if (channel == kShaderChannelColor)
        mesh.GetColors(static_cast<ColorRGBAf*>(out));
    else if (channel >= kShaderChannelTexCoord0 && channel < kShaderChannelBlendWeights)
        mesh.GetUV(channel - kShaderChannelTexCoord0, dimension, static_cast<float*>(out));
    else if (channel == kShaderChannelVertex && dimension == 3)
        mesh.GetVertices(static_cast<Vector3f*>(out));
    else if (channel == kShaderChannelNormal && dimension == 3)
        mesh.GetNormals(static_cast<Vector3f*>(out));
    else if (channel == kShaderChannelTangent && dimension == 4)
        mesh.GetTangents(static_cast<Vector4f*>(out));
    // A fixed channel asked for with another dimension, such as normals with 2, matches no branch
    // above. Its array comes back as allocated, since three floats per vertex would overrun
    // two-float elements.
    return array.Get();
}

ScriptingBool Mesh_get_canAccess(osk::Object* self)
{
    return Self(self).GetIsReadable() ? 1 : 0;
}

void Mesh_ClearImpl(osk::Object* self, ScriptingBool keepVertexLayout)
{
    Self(self).Clear(keepVertexLayout != 0);
}

void Mesh_RecalculateBoundsImpl(osk::Object* self)
{
    Self(self).RecalculateBoundsAndNotify();
}

void Mesh_RecalculateNormalsImpl(osk::Object* self)
{
    Self(self).RecalculateNormals();
}

void Mesh_CombineMeshesImpl(osk::Object* self, osk::Array* combine, ScriptingBool mergeSubMeshes,
                            ScriptingBool useMatrices, ScriptingBool)
{
    Mesh& mesh = Self(self);
    if (combine == nullptr)
        osk::RaiseArgumentNullException("combine");
    ScriptingArrayPtr array(combine);
    const uint32_t length = Scripting::GetArrayLength(array);
    // Temporary memory is enough, as the list is needed only until this call returns.
    dynamic_array<CombineInstance> instances(kMemTempAlloc);
    for (uint32_t i = 0; i < length; ++i)
    {
        ScriptCombineInstance record;
        // The record size is also the array stride, so ScriptCombineInstance must match the script
        // struct byte for byte; a differing field would shift each later record.
        std::memcpy(&record, Scripting::GetArrayElementPtr(array, static_cast<int32_t>(i), sizeof(record)),
                    sizeof(record));
        // The script record names its mesh by instance ID, which PPtr takes in place of a pointer.
        instances.push_back(CombineInstance{PPtr<Mesh>::FromInstanceID(record.meshInstanceID), record.subMeshIndex,
                                            record.transform});
    }
    CombineMeshes(instances, mesh, mergeSubMeshes != 0, useMatrices != 0);
}

osk::Object* MeshFilter_get_sharedMesh(osk::Object* self)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    return Scripting::GetOrCreateScriptingWrapper(filter.GetSharedMesh()).Get();
}

void MeshFilter_set_sharedMesh(osk::Object* self, osk::Object* mesh)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    // Only the receiver has to exist. The mesh is looked up without raising, so a null mesh is
    // passed on to the filter.
    filter.SetSharedMesh(PPtr<Mesh>(ScriptingObjectArgument<Mesh>(mesh).GetNativeObject()));
}

osk::Object* MeshFilter_get_mesh(osk::Object* self)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    // Unlike sharedMesh, this asks the filter for its instantiated mesh, so the two properties may
    // answer with different objects.
    return Scripting::GetOrCreateScriptingWrapper(filter.GetInstantiatedMesh()).Get();
}

void MeshFilter_set_mesh(osk::Object* self, osk::Object* mesh)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    filter.SetInstantiatedMesh(ScriptingObjectArgument<Mesh>(mesh).GetNativeObject());
}
