#include "Runtime/Export/MeshBindings.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh.h"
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
constexpr int32_t kInternalChannelFloat = 0;

Mesh& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<Mesh>(self).GetNativeObjectOrThrow();
}

// The number of elements to read from a script array: the count asked for, never more than the
// array holds.
uint32_t Readable(ScriptingArrayPtr array, int32_t count)
{
    if (array.Get() == nullptr || count <= 0)
        return 0;
    const uint32_t length = Scripting::GetArrayLength(array);
    return static_cast<uint32_t>(count) < length ? static_cast<uint32_t>(count) : length;
}

const char* ElementClassName(int32_t channel, int32_t dimension)
{
    if (channel == kShaderChannelColor)
        return "Color";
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
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    Scripting::ConnectScriptingWrapperToObject(self, mesh);
}

ScriptingBool Mesh_SetIndicesImpl(osk::Object* self, int32_t subMesh, int32_t topology, osk::Array* indices,
                                  int32_t count, ScriptingBool calculateBounds, int32_t baseVertex)
{
    Mesh& mesh = Self(self);
    if (topology != 0)
    {
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Mesh topology %d is not supported; only triangles are", topology);
        return 0;
    }
    ScriptingArrayPtr array(indices);
    const uint32_t n = Readable(array, count);
    dynamic_array<uint32_t> values(n, kMemTempAlloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        int32_t index;
        std::memcpy(&index, Scripting::GetArrayElementPtr(array, static_cast<int32_t>(i), sizeof(int32_t)), sizeof(index));
        if (index < 0)
        {
            TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Failed setting triangles. Some indices are negative.");
            return 0;
        }
        values[i] = static_cast<uint32_t>(index);
    }
    return mesh.SetIndices(subMesh, values.data(), static_cast<int>(n), calculateBounds != 0, baseVertex) ? 1 : 0;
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
    return channel != -1 && mesh.HasChannel(channel) ? 1 : 0;
}

void Mesh_SetArrayForChannelImpl(osk::Object* self, int32_t channel, int32_t format, int32_t dimension,
                                 osk::Array* values, int32_t count)
{
    Mesh& mesh = Self(self);
    if (format != kInternalChannelFloat)
    {
        TEVRA_LOG_ERROR_OBJECT(mesh.GetInstanceID(), "Mesh component setting not implemented");
        return;
    }
    ScriptingArrayPtr array(values);
    const uint32_t n = Readable(array, count);
    const float* data =
        n > 0 ? static_cast<const float*>(Scripting::GetArrayElementPtr(array, 0, dimension * sizeof(float))) : nullptr;
    mesh.SetChannel(channel, data, dimension, static_cast<int>(n));
}

osk::Array* Mesh_GetAllocArrayFromChannelImpl(osk::Object* self, int32_t channel, int32_t format, int32_t dimension)
{
    Mesh& mesh = Self(self);
    const char* className = ElementClassName(channel, dimension);
    if (format != kInternalChannelFloat || className == nullptr)
        return nullptr;
    dynamic_array<float> values(kMemTempAlloc);
    if (!mesh.GetChannel(channel, dimension, values))
        values.clear();
    ScriptingClassPtr elementClass = Scripting::GetRequiredClass(kCoreModuleAssembly, "TevraEngine", className);
    if (elementClass == nullptr)
        osk::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    const int32_t elementSize = dimension * static_cast<int32_t>(sizeof(float));
    const int32_t length = static_cast<int32_t>(values.size() / static_cast<size_t>(dimension));
    ScriptingArrayPtr array = Scripting::NewArray(elementClass, elementSize, length);
    if (length > 0)
        std::memcpy(Scripting::GetArrayElementPtr(array, 0, elementSize), values.data(), values.size() * sizeof(float));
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
    Self(self).RecalculateBounds();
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
    dynamic_array<CombineInstance> instances(kMemTempAlloc);
    for (uint32_t i = 0; i < length; ++i)
    {
        ScriptCombineInstance record;
        std::memcpy(&record, Scripting::GetArrayElementPtr(array, static_cast<int32_t>(i), sizeof(record)),
                    sizeof(record));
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
    filter.SetSharedMesh(PPtr<Mesh>(ScriptingObjectArgument<Mesh>(mesh).GetNativeObject()));
}

osk::Object* MeshFilter_get_mesh(osk::Object* self)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    return Scripting::GetOrCreateScriptingWrapper(filter.GetInstantiatedMesh()).Get();
}

void MeshFilter_set_mesh(osk::Object* self, osk::Object* mesh)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    filter.SetInstantiatedMesh(ScriptingObjectArgument<Mesh>(mesh).GetNativeObject());
}
