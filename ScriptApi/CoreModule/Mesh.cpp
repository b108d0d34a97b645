/*
 * Connects script meshes to the engine: vertex arrays, indices and recalculations go through
 * internal calls looked up by name, and no mesh data is held here. A channel property calls
 * SetArrayForChannel or GetAllocArrayFromChannel, which work out the component count, ask
 * get_canAccess and only then reach the Impl wrapper. Triangles and the two recalculations make
 * the same test themselves, while Clear and CombineMeshes go straight to the engine.
 * CombineInstance is a plain value whose setters fill in one entry of the array given to
 * CombineMeshes.
 */
#include "ScriptApi/CoreModule/Mesh.h"
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
namespace
{
// Each entry pairs a native signature with the script signature it is looked up by, so the text
// and the C++ parameter list must change together. Enums travel as int32_t and booleans as
// InternalBool; the wrappers below convert to and from bool.
InternalCall<void (*)(osk::Object*)> s_Create("TevraEngine.Mesh::Internal_Create(TevraEngine.Mesh)");
InternalCall<InternalBool (*)(osk::Object*)> s_CanAccess("TevraEngine.Mesh::get_canAccess()");
InternalCall<InternalBool (*)(osk::Object*, int32_t)>
    s_HasChannel("TevraEngine.Mesh::HasChannel(TevraEngine.Rendering.VertexAttribute)");
InternalCall<void (*)(osk::Object*, int32_t)>
    s_PrintError("TevraEngine.Mesh::PrintErrorCantAccessChannel(TevraEngine.Rendering.VertexAttribute)");
// After the mesh the arguments are channel, component format, dimension, array and element count.
// Four of them are int32_t, so a swapped pair would still compile.
InternalCall<void (*)(osk::Object*, int32_t, int32_t, int32_t, osk::Array*, int32_t)> s_SetArray(
    "TevraEngine.Mesh::SetArrayForChannelImpl(TevraEngine.Rendering.VertexAttribute,TevraEngine.Mesh/"
    "InternalVertexChannelType,System.Int32,System.Array,System.Int32)");
InternalCall<osk::Array* (*)(osk::Object*, int32_t, int32_t, int32_t)> s_GetArray(
    "TevraEngine.Mesh::GetAllocArrayFromChannelImpl(TevraEngine.Rendering.VertexAttribute,TevraEngine.Mesh/"
    "InternalVertexChannelType,System.Int32)");
InternalCall<InternalBool (*)(osk::Object*, int32_t, int32_t, osk::Array*, int32_t, InternalBool, int32_t)>
    s_SetIndices("TevraEngine.Mesh::SetIndicesImpl(System.Int32,TevraEngine.MeshTopology,System.Array,System.Int32,"
                 "System.Boolean,System.Int32)");
InternalCall<void (*)(osk::Object*, InternalBool)> s_Clear("TevraEngine.Mesh::ClearImpl(System.Boolean)");
InternalCall<void (*)(osk::Object*)> s_RecalculateBounds("TevraEngine.Mesh::RecalculateBoundsImpl()");
InternalCall<void (*)(osk::Object*)> s_RecalculateNormals("TevraEngine.Mesh::RecalculateNormalsImpl()");
InternalCall<void (*)(osk::Object*, osk::Array*, InternalBool, InternalBool, InternalBool)> s_Combine(
    "TevraEngine.Mesh::CombineMeshesImpl(TevraEngine.CombineInstance[],System.Boolean,System.Boolean,System.Boolean)");

// A null array counts as 0 elements. The setters pass the null on together with that count instead
// of raising.
int32_t SafeLength(osk::Array* array)
{
    return array != nullptr ? static_cast<int32_t>(array->length) : 0;
}

// This and the next five functions give the registration at the end of the file the exact array
// types, which osk::Array* alone does not carry.
osk::Class* Vector3ArrayClass()
{
    return osk::GetArrayClass(Vector3::GetClass(), 1);
}

osk::Class* Vector2ArrayClass()
{
    return osk::GetArrayClass(Vector2::GetClass(), 1);
}

osk::Class* ColorArrayClass()
{
    return osk::GetArrayClass(Color::GetClass(), 1);
}

osk::Class* IntArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}

osk::Class* SystemArrayClass()
{
    return osk::Corlib().array;
}

osk::Class* CombineInstanceArrayClass()
{
    return osk::GetArrayClass(CombineInstance::GetClass(), 1);
}

// Completes the sentence "Not allowed to ... on mesh 'name'", so the text passed in must begin
// with a verb, as in "call RecalculateNormals()". It logs and returns; the caller then simply
// skips its work.
void LogUnreadable(Mesh* self, const char* what)
{
    const std::string name = osk::ToUtf8(Object::get_name(self));
    const std::string message = std::string("Not allowed to ") + what + " on mesh '" + name +
                                "' (isReadable is false; Read/Write must be enabled in import settings)";
    Debug::LogError(osk::NewString(message));
}

// Common path of the channel setters. On an unreadable mesh the array is dropped and the engine
// prints the error, so script code sees no exception.
void SetArrayForChannel(Mesh* self, int32_t channel, osk::Array* values)
{
    // Worked out before the null test, so a bad channel raises ArgumentException even when the
    // mesh is null.
    const int32_t dimension = Mesh::DefaultDimensionForChannel(channel);
    const int32_t count = SafeLength(values);
    if (self == nullptr)
        osk::RaiseNullReferenceException();
    // The 0 is the component format, the same one the getter asks for; format and dimension
    // together describe one element, such as three components for a position.
    if (Mesh::get_canAccess(self))
        Mesh::SetArrayForChannelImpl(self, channel, 0, dimension, values, count);
    else
        Mesh::PrintErrorCantAccessChannel(self, channel);
}

// Common path of the channel getters. An unreadable mesh and a missing channel both give an empty
// array of the element class, but only the first also prints an error.
osk::Array* GetAllocArrayFromChannel(Mesh* self, int32_t channel, osk::Class* elementClass)
{
    const int32_t dimension = Mesh::DefaultDimensionForChannel(channel);
    if (self == nullptr)
        osk::RaiseNullReferenceException();
    if (!Mesh::get_canAccess(self))
    {
        Mesh::PrintErrorCantAccessChannel(self, channel);
        return osk::NewArray(elementClass, 0);
    }
    // A mesh without this channel, such as one with no colours, is a normal case, so it is
    // answered here without asking the engine for an array.
    if (Mesh::HasChannel(self, channel))
        return Mesh::GetAllocArrayFromChannelImpl(self, channel, 0, dimension);
    return osk::NewArray(elementClass, 0);
}
} // namespace

// Keeps the mesh's instance ID, not a reference, so the entry by itself does not hold on to the
// mesh object. A mesh that equals null under Object::op_Equality is stored as 0, and GetInstanceID
// is not called on it.
void CombineInstance::set_mesh(CombineInstance* self, Mesh* mesh)
{
    self->m_MeshInstanceID = Object::op_Equality(mesh, nullptr) ? 0 : Object::GetInstanceID(mesh);
}

void CombineInstance::set_subMeshIndex(CombineInstance* self, int32_t value)
{
    self->m_SubMeshIndex = value;
}

void CombineInstance::set_transform(CombineInstance* self, Matrix4x4 value)
{
    self->m_Transform = value;
}

// The base constructor runs first; the object is then handed to the engine's Internal_Create. The
// class check on Object comes before both, so that its static state is ready when its constructor
// runs.
void Mesh::Ctor(Mesh* self)
{
    RunClassConstructorCheck(Object::GetClass());
    Object::Ctor(self);
    s_Create.Resolve()(self);
}

// The gate for the channel properties, triangles and recalculations. It asks the engine at each
// call and caches nothing.
bool Mesh::get_canAccess(Mesh* self)
{
    return s_CanAccess.Resolve()(self) != 0;
}

bool Mesh::HasChannel(Mesh* self, int32_t channel)
{
    return s_HasChannel.Resolve()(self, channel) != 0;
}

void Mesh::PrintErrorCantAccessChannel(Mesh* self, int32_t channel)
{
    s_PrintError.Resolve()(self, channel);
}

// Makes no readability test of its own; SetArrayForChannel does that first. The array size is
// given separately because the array may be null.
void Mesh::SetArrayForChannelImpl(Mesh* self, int32_t channel, int32_t format, int32_t dim, osk::Array* values,
                                  int32_t arraySize)
{
    s_SetArray.Resolve()(self, channel, format, dim, values, arraySize);
}

osk::Array* Mesh::GetAllocArrayFromChannelImpl(Mesh* self, int32_t channel, int32_t format, int32_t dim)
{
    return s_GetArray.Resolve()(self, channel, format, dim);
}

// Returns the engine's success flag, which set_triangles does not look at.
bool Mesh::SetIndicesImpl(Mesh* self, int32_t submesh, int32_t topology, osk::Array* indices, int32_t arraySize,
                          bool calculateBounds, int32_t baseVertex)
{
    return s_SetIndices.Resolve()(self, submesh, topology, indices, arraySize, ToInternalBool(calculateBounds),
                                  baseVertex) != 0;
}

void Mesh::ClearImpl(Mesh* self, bool keepVertexLayout)
{
    s_Clear.Resolve()(self, ToInternalBool(keepVertexLayout));
}

// Keeps the vertex layout. Unlike the recalculations it does not ask get_canAccess first.
void Mesh::Clear(Mesh* self)
{
    ClearImpl(self, true);
}

void Mesh::RecalculateBoundsImpl(Mesh* self)
{
    s_RecalculateBounds.Resolve()(self);
}

void Mesh::RecalculateNormalsImpl(Mesh* self)
{
    s_RecalculateNormals.Resolve()(self);
}

// An unreadable mesh keeps its old bounds and gets a log entry naming this call;
// RecalculateNormals below follows the same pattern.
void Mesh::RecalculateBounds(Mesh* self)
{
    if (get_canAccess(self))
        RecalculateBoundsImpl(self);
    else
        LogUnreadable(self, "call RecalculateBounds()");
}

void Mesh::RecalculateNormals(Mesh* self)
{
    if (get_canAccess(self))
        RecalculateNormalsImpl(self);
    else
        LogUnreadable(self, "call RecalculateNormals()");
}

void Mesh::CombineMeshesImpl(Mesh* self, osk::Array* combine, bool mergeSubMeshes, bool useMatrices,
                             bool hasLightmapData)
{
    s_Combine.Resolve()(self, combine, ToInternalBool(mergeSubMeshes), ToInternalBool(useMatrices),
                        ToInternalBool(hasLightmapData));
}

// Fixes the options to merged submeshes, matrices applied and no lightmap data, so the transform
// set on each CombineInstance is meant to count. The array is passed on without a null or length
// test.
void Mesh::CombineMeshes(Mesh* self, osk::Array* combine)
{
    CombineMeshesImpl(self, combine, true, true, false);
}

// The result is the number of components per vertex handed to the engine, so it has to agree with
// the element type of the property: Vector3 for 3, Color for 4, Vector2 for 2.
int32_t Mesh::DefaultDimensionForChannel(int32_t channel)
{
    if (channel == 0 || channel == 1)
        return 3;
    if (channel == 2 || channel == 3)
        return 4;
    // The upper bound is exclusive: channel 11 gives 2, while 12 and negative numbers fall through
    // to the exception.
    if (channel >= 4 && channel < 12)
        return 2;
    osk::RaiseArgumentException("DefaultDimensionForChannel called for bad channel", "channel");
}

// Returns whatever array the engine allocates for this call, so changing its elements does not
// change the mesh until it is assigned back through set_vertices.
osk::Array* Mesh::get_vertices(Mesh* self)
{
    return GetAllocArrayFromChannel(self, kVertices, Vector3::GetClass());
}

void Mesh::set_vertices(Mesh* self, osk::Array* value)
{
    SetArrayForChannel(self, kVertices, value);
}

void Mesh::set_normals(Mesh* self, osk::Array* value)
{
    SetArrayForChannel(self, kNormals, value);
}

osk::Array* Mesh::get_colors(Mesh* self)
{
    return GetAllocArrayFromChannel(self, kColors, Color::GetClass());
}

void Mesh::set_colors(Mesh* self, osk::Array* value)
{
    SetArrayForChannel(self, kColors, value);
}

osk::Array* Mesh::get_uv(Mesh* self)
{
    return GetAllocArrayFromChannel(self, kTexCoord0, Vector2::GetClass());
}

void Mesh::set_uv(Mesh* self, osk::Array* value)
{
    SetArrayForChannel(self, kTexCoord0, value);
}

// Does not go through the channel helpers, since indices are not a vertex channel. Bounds are
// recalculated as part of the call and the base vertex is 0, so the indices are used without an
// offset. A null array is sent with a count of 0.
void Mesh::set_triangles(Mesh* self, osk::Array* value)
{
    if (get_canAccess(self))
        SetIndicesImpl(self, -1, 0, value, SafeLength(value), true, 0);
    else
        LogUnreadable(self, "access triangles");
}

// The fields are declared in the order of the struct. The two lightmap values have no setter here
// but are still part of the value, so its size and layout include them.
OSK_DEFINE_CLASS(CombineInstance, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    OSK_FIELD(m_MeshInstanceID, kPrivate);
    OSK_FIELD(m_SubMeshIndex, kPrivate);
    OSK_FIELD(m_Transform, kPrivate);
    OSK_FIELD(m_LightmapScaleOffset, kPrivate);
    OSK_FIELD(m_RealtimeLightmapScaleOffset, kPrivate);
    OSK_METHOD(set_mesh, "value", kReceiverFirst);
    OSK_METHOD(set_subMeshIndex, "value", kReceiverFirst);
    OSK_METHOD(set_transform, "value", kReceiverFirst);
}

// Script code finds these methods by name and parameter list, so a renamed C++ function needs its
// registered name kept. The Impl wrappers are private; scripts come in through the public methods
// that choose their arguments.
OSK_DEFINE_CLASS(Mesh, kCoreModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    d.Sealed();
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    OSK_METHOD(get_canAccess, kReceiverFirst, kPrivate);
    OSK_METHOD(HasChannel, "ch", kReceiverFirst);
    OSK_METHOD(PrintErrorCantAccessChannel, "ch", kReceiverFirst, kPrivate);
    // Declared as System.Array, not as a typed array, because one call serves Vector3, Vector2 and
    // Color channels.
    OSK_METHOD(SetArrayForChannelImpl, "channel", "format", "dim", osk::Param("values", SystemArrayClass),
               "arraySize", kReceiverFirst, kPrivate);
    OSK_METHOD(GetAllocArrayFromChannelImpl, osk::TypeIs(SystemArrayClass), "channel", "format", "dim", kReceiverFirst,
               kPrivate);
    OSK_METHOD(SetIndicesImpl, "submesh", "topology", osk::Param("indices", SystemArrayClass), "arraySize",
               "calcBounds", "baseVertex", kReceiverFirst, kPrivate);
    OSK_METHOD(ClearImpl, "keepVertexLayout", kReceiverFirst, kPrivate);
    OSK_METHOD(Clear, kReceiverFirst);
    OSK_METHOD(RecalculateBoundsImpl, kReceiverFirst, kPrivate);
    OSK_METHOD(RecalculateNormalsImpl, kReceiverFirst, kPrivate);
    OSK_METHOD(RecalculateBounds, kReceiverFirst);
    OSK_METHOD(RecalculateNormals, kReceiverFirst);
    OSK_METHOD(CombineMeshesImpl, osk::Param("combine", CombineInstanceArrayClass), "mergeSubMeshes", "useMatrices",
               "hasLightmapData", kReceiverFirst, kPrivate);
    OSK_METHOD(CombineMeshes, osk::Param("combine", CombineInstanceArrayClass), kReceiverFirst);
    OSK_METHOD(DefaultDimensionForChannel, "channel", kPrivate);
    OSK_METHOD(get_vertices, osk::TypeIs(Vector3ArrayClass), kReceiverFirst);
    OSK_METHOD(set_vertices, osk::Param("value", Vector3ArrayClass), kReceiverFirst);
    OSK_METHOD(set_normals, osk::Param("value", Vector3ArrayClass), kReceiverFirst);
    OSK_METHOD(get_colors, osk::TypeIs(ColorArrayClass), kReceiverFirst);
    OSK_METHOD(set_colors, osk::Param("value", ColorArrayClass), kReceiverFirst);
    OSK_METHOD(get_uv, osk::TypeIs(Vector2ArrayClass), kReceiverFirst);
    OSK_METHOD(set_uv, osk::Param("value", Vector2ArrayClass), kReceiverFirst);
    OSK_METHOD(set_triangles, osk::Param("value", IntArrayClass), kReceiverFirst);
}
} // namespace TevraEngine
