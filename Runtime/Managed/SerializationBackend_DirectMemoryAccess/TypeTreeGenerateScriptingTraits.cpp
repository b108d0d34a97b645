// The type-tree routines of script fields: the nodes that describe each field of a script class
// in a stored type tree. They depend only on the class: values are never looked at, except that
// a class-typed nested field holding null receives a default instance.
#include <cstdio>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/NestedObjectContext.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingArrayAccessor.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingTraitsBuilders.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
typedef void (*NodeEmitter)(TypeTreeGenerate& generate, const char* name, const void* address, uint32_t metaFlags);

TypeTreeGenerate& Generator(const SerializationCommandContext& context)
{
    return *static_cast<TypeTreeGenerate*>(context.visitor);
}

const void* FieldAddressOrNull(const SerializationCommand& command, const SerializationCommandContext& context)
{
    return context.object ? GetFieldAddress(command, context) : nullptr;
}

void Leaf(TypeTreeGenerate& generate, const char* name, const char* type, int32_t size, uint32_t metaFlags = 0)
{
    generate.BeginTransfer(name, type, metaFlags);
    generate.SetCurrentByteSize(size);
    generate.EndTransfer();
}

void Leaves(TypeTreeGenerate& generate, std::initializer_list<const char*> names, const char* type, int32_t size,
            uint32_t metaFlags = 0)
{
    for (const char* name : names)
        Leaf(generate, name, type, size, metaFlags);
}

template <const char* kType, int32_t kSize, bool kAlign>
void EmitPrimitive(TypeTreeGenerate& generate, const char* name, const void* address, uint32_t metaFlags)
{
    generate.BeginTransfer(name, kType, address, metaFlags);
    generate.SetCurrentByteSize(kSize);
    generate.EndTransfer();
    if constexpr (kAlign)
        generate.Align();
}

constexpr char kInt[] = "int";
constexpr char kUInt8[] = "UInt8";
constexpr char kFloat[] = "float";
constexpr char kSInt16[] = "SInt16";
constexpr char kSInt64[] = "SInt64";
constexpr char kUInt16[] = "UInt16";
constexpr char kSInt8[] = "SInt8";
constexpr char kUInt32[] = "unsigned int";
constexpr char kUInt64[] = "UInt64";
constexpr char kDouble[] = "double";

void EmitString(TypeTreeGenerate& generate, const char* name, const void* address, uint32_t metaFlags)
{
    generate.BeginTransfer(name, "string", address, metaFlags);
    int32_t size = 0;
    generate.BeginArrayTransfer("Array", "Array", size, kMetaHideInEditor);
    Leaf(generate, "data", "char", 1);
    generate.EndArrayTransfer();
    generate.Align();
    generate.EndTransfer();
}

// A struct of members of one type; vectors are flagged 0x200000.
void Compound(TypeTreeGenerate& generate, const char* name, const char* type, const void* address, uint32_t metaFlags,
              std::initializer_list<const char*> members, const char* memberType, uint32_t addFlags = 0,
              int16_t version = 1, uint32_t memberFlags = 0)
{
    generate.BeginTransfer(name, type, address, metaFlags);
    if (addFlags != 0)
        generate.AddMetaFlag(addFlags);
    if (version != 1)
        generate.SetVersion(version);
    Leaves(generate, members, memberType, 4, memberFlags);
    generate.EndTransfer();
}

constexpr uint32_t kVectorFlag = 0x200000;

void EmitVector3(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "Vector3f", a, m, {"x", "y", "z"}, "float", kVectorFlag);
}
void EmitVector3Int(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "int3_storage", a, m, {"x", "y", "z"}, "int", kVectorFlag);
}
void EmitVector2(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "Vector2f", a, m, {"x", "y"}, "float", kVectorFlag);
}
void EmitVector2Int(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "int2_storage", a, m, {"x", "y"}, "int", kVectorFlag);
}
void EmitQuaternion(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "Quaternionf", a, m, {"x", "y", "z", "w"}, "float", kVectorFlag);
}
void EmitColor(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "ColorRGBA", a, m, {"r", "g", "b", "a"}, "float", kVectorFlag, 1, kMetaHideInEditor);
}
void EmitBounds(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    g.BeginTransfer(n, "AABB", a, m);
    EmitVector3(g, "m_Center", nullptr, 0);
    EmitVector3(g, "m_Extent", nullptr, 0);
    g.EndTransfer();
}
void EmitBoundsInt(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    g.BeginTransfer(n, "BoundsInt", a, m);
    EmitVector3Int(g, "m_Position", nullptr, 0);
    EmitVector3Int(g, "m_Size", nullptr, 0);
    g.EndTransfer();
}
void EmitVector4(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "Vector4f", a, m, {"x", "y", "z", "w"}, "float", kVectorFlag);
}
void EmitRect(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "Rectf", a, m, {"x", "y", "width", "height"}, "float", 0, 2);
}
void EmitRectInt(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "RectInt", a, m, {"x", "y", "width", "height"}, "int");
}
void EmitMatrix(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "Matrix4x4f", a, m,
             {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30", "e31", "e32",
              "e33"},
             "float");
}
void EmitColor32(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    g.BeginTransfer(n, "ColorRGBA", a, m);
    g.SetVersion(2);
    Leaf(g, "rgba", "unsigned int", 4, kMetaHideInEditor);
    g.EndTransfer();
}
void EmitLayerMask(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    g.BeginTransfer(n, "BitField", a, m);
    g.SetVersion(2);
    Leaf(g, "m_Bits", "unsigned int", 4, 0x400001);
    g.EndTransfer();
}
void EmitPropertyName(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    g.BeginTransfer(n, "string", a, m);
    Leaf(g, "id", "int", 4);
    g.Align();
    g.EndTransfer();
}
void EmitSphericalHarmonics(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    g.BeginTransfer(n, "SphericalHarmonicsL2", a, m);
    for (int i = 0; i < kSphericalHarmonicsCoefficients; ++i)
        Leaf(g, GetSphericalHarmonicsCoefficientName(i), "float", 4);
    g.EndTransfer();
}
void EmitCurve(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    AnimationCurve curve(kMemTempAlloc);
    curve.AddKey(Keyframe(0.0f, 0.0f));
    g.BeginTransfer(n, "AnimationCurve", a, m);
    SerializeTraits<AnimationCurve>::Transfer(curve, g);
    g.EndTransfer();
}
void EmitGradient(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Gradient gradient;
    g.BeginTransfer(n, "Gradient", a, m);
    SerializeTraits<Gradient>::Transfer(gradient, g);
    g.EndTransfer();
}
void EmitRectOffset(TypeTreeGenerate& g, const char* n, const void* a, uint32_t m)
{
    Compound(g, n, "RectOffset", a, m, {"m_Left", "m_Right", "m_Top", "m_Bottom"}, "int");
}

template <NodeEmitter kEmit>
void EmitField(const SerializationCommand& command, SerializationCommandContext& context)
{
    kEmit(Generator(context), command.name, FieldAddressOrNull(command, context), command.metaFlags);
}

// «field» "vector" { "Array" { "size", "data" } } with an align after the array, and one
// more after «field» for elements of one or two bytes.
template <NodeEmitter kEmit, bool kSmall>
void EmitVector(const SerializationCommand& command, SerializationCommandContext& context)
{
    TypeTreeGenerate& generate = Generator(context);
    generate.BeginTransfer(command.name, "vector", FieldAddressOrNull(command, context), command.metaFlags);
    int32_t size = 0;
    generate.BeginArrayTransfer("Array", "Array", size, 0);
    kEmit(generate, "data", nullptr, 0);
    generate.EndArrayTransfer();
    generate.Align();
    generate.EndTransfer();
    if constexpr (kSmall)
        generate.Align();
}

void ReferenceNodes(TypeTreeGenerate& generate)
{
    Leaf(generate, "m_FileID", "int", 4, 0x800001);
    Leaf(generate, "m_PathID", "SInt64", 8, 0x800001);
}

void ObjectTypeName(ScriptingClassPtr klass, char (&buffer)[128])
{
    snprintf(buffer, sizeof(buffer), "PPtr<$%s>", klass != nullptr ? Scripting::GetClassName(klass) : "");
}

void EmitObjectReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    TypeTreeGenerate& generate = Generator(context);
    char type[128];
    ObjectTypeName(command.elementClass, type);
    generate.BeginTransfer(command.name, type, FieldAddressOrNull(command, context), command.metaFlags);
    ReferenceNodes(generate);
    generate.EndTransfer();
}

void EmitObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    TypeTreeGenerate& generate = Generator(context);
    char type[128];
    ObjectTypeName(command.elementClass, type);
    generate.BeginTransfer(command.name, "vector", FieldAddressOrNull(command, context), command.metaFlags);
    int32_t size = 0;
    generate.BeginArrayTransfer("Array", "Array", size, 0);
    generate.BeginTransfer("data", type, 0);
    ReferenceNodes(generate);
    generate.EndTransfer();
    generate.EndArrayTransfer();
    generate.EndTransfer();
}

void ManagedReferenceNode(TypeTreeGenerate& generate, const char* name, const void* address, uint32_t metaFlags)
{
    generate.BeginTransfer(name, "managedReference", address, metaFlags);
    generate.AddTypeFlags(TypeTreeNode::kFlagIsManagedReference);
    Leaf(generate, "id", "int", 4);
    generate.EndTransfer();
}

void EmitManagedReference(const SerializationCommand& command, SerializationCommandContext& context)
{
    const void* address = FieldAddressOrNull(command, context);
    // The held object is registered so that the tree gets the registry node.
    if (context.registry != nullptr)
        context.registry->GetOrAddID(address != nullptr ? *static_cast<osk::Object* const*>(address) : nullptr);
    ManagedReferenceNode(Generator(context), command.name, address, command.metaFlags);
}

void EmitManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    if (context.registry != nullptr && context.registry->GetCount() == 0)
        context.registry->GetOrAddID(SCRIPTING_NULL);
    TypeTreeGenerate& generate = Generator(context);
    generate.BeginTransfer(command.name, "vector", FieldAddressOrNull(command, context), command.metaFlags);
    generate.AddTypeFlags(TypeTreeNode::kFlagIsArrayOfRefs);
    int32_t size = 0;
    generate.BeginArrayTransfer("Array", "Array", size, 0);
    generate.BeginTransfer("data", "ManagedRefArrayItem", 0);
    ManagedReferenceNode(generate, "reference", nullptr, 0);
    generate.EndTransfer();
    generate.EndArrayTransfer();
    generate.EndTransfer();
}

void EmitNested(const SerializationCommand& command, SerializationCommandContext& context)
{
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    SerializationCommandContext child = MakeChildContext(context);
    child.klass = command.fieldClass;
    // Without an object, a struct is described from a new boxed one and a class from nothing.
    if (!ResolveNestedObject(command, context, child) && command.isValueType)
        child.object = Scripting::NewObject(command.fieldClass);
    TypeTreeGenerate& generate = Generator(context);
    generate.BeginTransfer(command.name, command.className, FieldAddressOrNull(command, context), command.metaFlags);
    RunSerializationCommands(children, child);
    generate.EndTransfer();
}

void EmitNestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    SerializationCommandIterator children = context.iterator->TakeChildren(command.childCount);
    TypeTreeGenerate& generate = Generator(context);
    generate.BeginTransfer(command.name, command.typeName, FieldAddressOrNull(command, context), command.metaFlags);
    int32_t size = 0;
    generate.BeginArrayTransfer("Array", "Array", size, 0);
    generate.BeginTransfer(
        "data", command.elementClass != nullptr ? Scripting::GetClassName(command.elementClass) : "Generic Managed", 0);
    // One element describes them all; it is read through no instance.
    SerializationCommandContext element = MakeChildContext(context);
    element.klass = command.elementClass;
    RunSerializationCommands(children, element);
    generate.EndTransfer();
    generate.EndArrayTransfer();
    generate.EndTransfer();
}

void ExecuteArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ScriptingArrayAccessor accessor(command, context);
    SerializationCommandContext arrayContext = context;
    arrayContext.holder = accessor.Read();
    command.elementRoutine(command, arrayContext);
}

void InvokeCallback(const SerializationCommand&, SerializationCommandContext&)
{
    // Every callback command is a before-serialize or after-deserialize one: describing a class
    // calls neither.
}

template <NodeEmitter kEmit>
constexpr TransferTypeRoutines Routines()
{
    return TransferTypeRoutines{&EmitField<kEmit>, &EmitVector<kEmit, false>, nullptr};
}

// A field of one or two bytes is followed by an align; its array elements are not.
template <const char* kType, int32_t kSize>
constexpr TransferTypeRoutines Primitive()
{
    constexpr bool kSmall = kSize < 4;
    return TransferTypeRoutines{&EmitField<&EmitPrimitive<kType, kSize, kSmall>>,
                                &EmitVector<&EmitPrimitive<kType, kSize, false>, kSmall>,
                                &EmitVector<&EmitPrimitive<kType, kSize, false>, kSmall>};
}
} // namespace

TransferFunctionScriptingTraits* CreateTypeTreeGenerateScriptingTraits()
{
    static const TransferTypeRoutines kRoutines[kSerializableTypeCount] = {
        Primitive<kInt, 4>(),       Primitive<kUInt8, 1>(),        Primitive<kFloat, 4>(),
        Routines<&EmitString>(),    Routines<&EmitVector3>(),      Routines<&EmitVector3Int>(),
        Routines<&EmitVector2>(),   Routines<&EmitVector2Int>(),   Routines<&EmitQuaternion>(),
        Routines<&EmitColor>(),     Routines<&EmitBounds>(),       Routines<&EmitBoundsInt>(),
        Primitive<kUInt8, 1>(),     Primitive<kSInt16, 2>(),       Primitive<kSInt64, 8>(),
        Primitive<kUInt16, 2>(),    Routines<&EmitVector4>(),      Routines<&EmitRect>(),
        Routines<&EmitRectInt>(),   Routines<&EmitMatrix>(),       Routines<&EmitColor32>(),
        Routines<&EmitLayerMask>(), Routines<&EmitPropertyName>(), Routines<&EmitSphericalHarmonics>(),
        Routines<&EmitCurve>(),     Routines<&EmitGradient>(),     Routines<&EmitRectOffset>(),
        Primitive<kSInt8, 1>(),     Primitive<kUInt16, 2>(),       Primitive<kUInt32, 4>(),
        Primitive<kUInt64, 8>(),    Primitive<kDouble, 8>(),
    };
    TransferFunctionScriptingTraits* traits = TEVRA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    traits->AppendTypeEntries(kRoutines);
    traits->invokeCallback = &InvokeCallback;
    traits->arrayExecutor = &ExecuteArray;
    traits->nestedEntry.transferField = &EmitNested;
    traits->nestedEntry.transferArray = &EmitNestedArray;
    traits->referenceEntry.transferField = &EmitManagedReference;
    traits->referenceEntry.transferArray = &EmitManagedReferenceArray;
    traits->objectEntry.transferField = &EmitObjectReference;
    traits->objectEntry.transferArray = &EmitObjectReferenceArray;
    return traits;
}
