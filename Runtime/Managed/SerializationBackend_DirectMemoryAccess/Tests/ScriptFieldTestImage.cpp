/*
 * Defines the script classes that the field serialization tests work on, each laid out over a
 * native struct so that C++ test code and the script runtime see the same memory. Two static
 * registrations tie a define function to an image name: one adds core module classes that are not
 * there yet, the other builds the test image and looks those core classes up by name. Within the
 * test image a class is built before another names it as a field type, parent or enclosing class.
 * Engine-side curves are tracked in a shared set under a mutex, so the finaliser and the
 * end-of-test release do not free the same curve twice.
 */
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestImage.h"
#include <mutex>
#include <set>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace fieldtests
{
namespace
{
constexpr uint16_t kPublic = osk::kFieldAttributePublic;
constexpr uint16_t kPrivate = osk::kFieldAttributePrivate;
// Flags for interface methods: they are registered with a null invoker, having no body of their
// own to run.
constexpr uint16_t kVirtualAbstract =
    osk::kMethodAttributePublic | osk::kMethodAttributeVirtual | osk::kMethodAttributeAbstract;
// Given to the data classes and structs in DefineFieldTests; IPayload, Node, the enumerations and
// the two buffer structs go without it.
constexpr uint32_t kSerializable = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;

// Counts constructor runs, not live curves: neither the finaliser nor ReleaseTestCurves lowers it.
int s_CurveConstructions = 0;
// Storage behind Holder's m_Static. A static field is registered with an address instead of an
// offset, so its value lives here and not in the object.
int32_t s_StaticValue = 0;

// Native layout of a Node instance. m_CachedPtr takes the slot ahead of m_Other, so with a 16-byte
// object header and 8-byte pointers m_Other lies at 24, not 16. Node registers only m_Other.
struct EngineObjectValue : osk::Object
{
    void* m_CachedPtr;
    osk::Object* m_Other;
};
OSK_SCRIPT_CLASS(EngineObjectValue);

// The engine-side curves of live test objects. The collector may keep an object past the end of
// a test (it scans conservatively), so the curves left over are freed when the test ends, and a
// finaliser that runs later finds nothing to free.
std::mutex s_CurvesMutex;
// Guarded by s_CurvesMutex. A curve in the set is still to be freed, and whoever takes it out
// deletes it.
std::set<AnimationCurve*> s_Curves;

// Runs as the script constructor. The pointer goes both into the object, for the engine side to
// use, and into s_Curves, which lets the curve be freed even if the object is never finalised.
void Curve_ctor(CurveObject* self)
{
    self->m_Ptr = TEVRA_NEW(AnimationCurve, kMemDefault)();
    std::lock_guard<std::mutex> lock(s_CurvesMutex);
    s_Curves.insert(self->m_Ptr);
    ++s_CurveConstructions;
}

// The result of erase decides ownership: 1 means the curve was still tracked and is deleted here,
// 0 means ReleaseTestCurves has already dealt with it or m_Ptr was never set to a tracked curve.
void Curve_Finalize(osk::Object* object)
{
    AnimationCurve* curve = static_cast<CurveObject*>(object)->m_Ptr;
    std::lock_guard<std::mutex> lock(s_CurvesMutex);
    if (s_Curves.erase(curve) != 0)
        TEVRA_DELETE(curve, kMemDefault);
}

// The counter sits in the object itself, so each instance reports its own calls.
void Callbacks_OnBeforeSerialize(CallbacksObject* self)
{
    ++self->m_Before;
}

void Callbacks_OnAfterDeserialize(CallbacksObject* self)
{
    ++self->m_After;
}

// Gives null when the core module has no such class, so classes must be in that image before
// DefineFieldTests asks for them. The test fixture lists the core module ahead of the test image.
osk::Class* Core(const char* namespaze, const char* name)
{
    return osk::FindClass(osk::FindImage(kCoreModule), namespaze, name);
}

// The core module's classes that the serialization of script fields names; a part of the
// image defined elsewhere may have added them already.
void DefineCoreModuleParts(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    if (osk::FindClass(&image, "TevraEngine", "Vector3") == nullptr)
    {
        // Field offsets of a value type count from the start of its boxed form, header included.
        // With a 16-byte header x is at 16, y at 16 + 4 = 20 and z at 16 + 8 = 24, while ValueType
        // takes the bare size of 12.
        osk::ClassBuilder(image, "TevraEngine", "Vector3", sizeof(osk::Object) + sizeof(Vector3Value))
            .ValueType(sizeof(Vector3Value))
            .PointerFree()
            .Field("x", osk::ByVal(c.single), 16)
            .Field("y", osk::ByVal(c.single), 20)
            .Field("z", osk::ByVal(c.single), 24)
            .Done();
    }
    if (osk::FindClass(&image, "TevraEngine", "AnimationCurve") == nullptr)
    {
        osk::ClassBuilder(image, "TevraEngine", "AnimationCurve", sizeof(CurveObject))
            .Sealed()
            .Field("m_Ptr", osk::ByVal(c.intptr), osk::OffsetOf(&CurveObject::m_Ptr), kPrivate)
            .Method(".ctor", &osk::InstanceInvoker<&Curve_ctor>::Invoke, osk::ByVal(c.voidClass), {})
            .Finalizer(&Curve_Finalize)
            .Done();
    }
    // Plain marker classes without fields; deriving from the corlib attribute class is what makes
    // them attributes.
    for (const char* attribute : {"SerializeField", "SerializeReference", "SerializePrivateVariables"})
    {
        if (osk::FindClass(&image, "TevraEngine", attribute) == nullptr)
            osk::ClassBuilder(image, "TevraEngine", attribute, sizeof(osk::Object)).Parent(c.attribute).Done();
    }
    if (osk::FindClass(&image, "TevraEngine", "ISerializationCallbackReceiver") == nullptr)
    {
        osk::ClassBuilder(image, "TevraEngine", "ISerializationCallbackReceiver", sizeof(osk::Object))
            .Interface()
            .Method("OnBeforeSerialize", nullptr, osk::ByVal(c.voidClass), {}, kVirtualAbstract)
            .Method("OnAfterDeserialize", nullptr, osk::ByVal(c.voidClass), {}, kVirtualAbstract)
            .Done();
    }
}

void DefineFieldTests(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* serializeField = Core("TevraEngine", "SerializeField");
    osk::Class* serializeReference = Core("TevraEngine", "SerializeReference");
    osk::Class* serializePrivate = Core("TevraEngine", "SerializePrivateVariables");
    osk::Class* receiver = Core("TevraEngine", "ISerializationCallbackReceiver");
    osk::Class* vector3 = Core("TevraEngine", "Vector3");
    osk::Class* curve = Core("TevraEngine", "AnimationCurve");
    // GameObject and Object are not added by DefineCoreModuleParts, so they have to come from
    // another part of the core module image.
    osk::Class* gameObject = Core("TevraEngine", "GameObject");
    osk::Class* engineObject = Core("TevraEngine", "Object");

    // Offsets include the 16-byte header, as for Vector3. PointerFree holds only while no field is
    // a reference: adding a string here would mean dropping it.
    osk::Class* inner = osk::ClassBuilder(image, kNamespace, "Inner", sizeof(osk::Object) + sizeof(InnerValue))
                            .ValueType(sizeof(InnerValue))
                            .Flags(kSerializable)
                            .PointerFree()
                            .Field("weight", osk::ByVal(c.single), 16)
                            .Field("count", osk::ByVal(c.int32), 20)
                            .Done();

    // m_Next is typed as this interface, so it can hold either a Payload or an Extra, and the
    // concrete type has to be known from the object and not from the field.
    osk::Class* payloadInterface =
        osk::ClassBuilder(image, kNamespace, "IPayload", sizeof(osk::Object)).Interface().Done();
    osk::ClassBuilder payloadBuilder(image, kNamespace, "Payload", sizeof(PayloadObject));
    osk::Class* payload = payloadBuilder.GetClass();
    // FieldAttribute applies to the field added just before it, so here only m_Next is held by
    // reference. The struct's m_Owner is left out because Payload does not declare it.
    payloadBuilder.Flags(kSerializable)
        .Implements(payloadInterface)
        .Field("m_Value", osk::ByVal(c.int32), osk::OffsetOf(&PayloadObject::m_Value))
        .Field("m_Label", osk::ByVal(c.string), osk::OffsetOf(&PayloadObject::m_Label))
        .Field("m_Next", osk::ByVal(payloadInterface), osk::OffsetOf(&PayloadObject::m_Next))
        .FieldAttribute(serializeReference)
        .Done();
    // A nested class, stored in type records as Payload/Extra.
    osk::ClassBuilder(image, kNamespace, "Extra", sizeof(PayloadObject))
        .Flags(kSerializable)
        .NestedIn(payload)
        .Implements(payloadInterface)
        .Field("m_Value", osk::ByVal(c.int32), osk::OffsetOf(&PayloadObject::m_Value))
        .Field("m_Owner", osk::ByVal(gameObject), osk::OffsetOf(&PayloadObject::m_Owner))
        .Done();

    // m_Reference, m_SameReference and m_Child all have the type Payload; only the attribute after
    // the first two separates a shared reference from a nested value. Likewise m_Private and
    // m_Kept differ only in SerializeField. Moving a FieldAttribute call to another place in the
    // chain therefore changes what is tested.
    osk::ClassBuilder(image, kNamespace, "Holder", sizeof(HolderObject))
        .Flags(kSerializable)
        .Field("m_Int", osk::ByVal(c.int32), osk::OffsetOf(&HolderObject::m_Int))
        .Field("m_Name", osk::ByVal(c.string), osk::OffsetOf(&HolderObject::m_Name))
        .Field("m_Floats", osk::ByVal(osk::GetArrayClass(c.single, 1)), osk::OffsetOf(&HolderObject::m_Floats))
        .Field("m_Points", osk::ByVal(osk::GetListClass(vector3)), osk::OffsetOf(&HolderObject::m_Points))
        .Field("m_Inner", osk::ByVal(inner), osk::OffsetOf(&HolderObject::m_Inner))
        .Field("m_Curve", osk::ByVal(curve), osk::OffsetOf(&HolderObject::m_Curve))
        .Field("m_Target", osk::ByVal(gameObject), osk::OffsetOf(&HolderObject::m_Target))
        .Field("m_Reference", osk::ByVal(payload), osk::OffsetOf(&HolderObject::m_Reference))
        .FieldAttribute(serializeReference)
        .Field("m_SameReference", osk::ByVal(payload), osk::OffsetOf(&HolderObject::m_SameReference))
        .FieldAttribute(serializeReference)
        .Field("m_References", osk::ByVal(osk::GetArrayClass(payload, 1)), osk::OffsetOf(&HolderObject::m_References))
        .FieldAttribute(serializeReference)
        .Field("m_Child", osk::ByVal(payload), osk::OffsetOf(&HolderObject::m_Child))
        .Field("m_Inners", osk::ByVal(osk::GetArrayClass(inner, 1)), osk::OffsetOf(&HolderObject::m_Inners))
        .Field("m_Private", osk::ByVal(c.int32), osk::OffsetOf(&HolderObject::m_Private), kPrivate)
        .Field("m_Kept", osk::ByVal(c.int32), osk::OffsetOf(&HolderObject::m_Kept), kPrivate)
        .FieldAttribute(serializeField)
        .StaticField("m_Static", osk::ByVal(c.int32), &s_StaticValue)
        .Field("m_ReadOnly", osk::ByVal(c.int32), osk::OffsetOf(&HolderObject::m_ReadOnly),
               kPublic | osk::kFieldAttributeInitOnly)
        .Field("IExplicit.m_Explicit", osk::ByVal(c.int32), osk::OffsetOf(&HolderObject::m_Explicit))
        .Done();

    // Borrows the layout of SimpleObject but registers m_Int alone. The field is private and has
    // no SerializeField; the attribute is on the class instead, in contrast to Holder's m_Private.
    osk::ClassBuilder(image, kNamespace, "PrivateHolder", sizeof(SimpleObject))
        .Flags(kSerializable)
        .Attribute(serializePrivate)
        .Field("m_Int", osk::ByVal(c.int32), osk::OffsetOf(&SimpleObject::m_Int), kPrivate)
        .Done();

    osk::ClassBuilder(image, kNamespace, "Simple", sizeof(SimpleObject))
        .Flags(kSerializable)
        .Field("m_Int", osk::ByVal(c.int32), osk::OffsetOf(&SimpleObject::m_Int))
        .Field("m_Flag", osk::ByVal(c.boolean), osk::OffsetOf(&SimpleObject::m_Flag))
        .Field("m_Text", osk::ByVal(c.string), osk::OffsetOf(&SimpleObject::m_Text))
        .Field("m_Ints", osk::ByVal(osk::GetArrayClass(c.int32, 1)), osk::OffsetOf(&SimpleObject::m_Ints))
        .Done();

    // Of the fields shared with Simple, only m_Text keeps both its name and its type. The C++
    // types in EvolvedObject must change together with the ones registered here.
    osk::ClassBuilder(image, kNamespace, "Evolved", sizeof(EvolvedObject))
        .Flags(kSerializable)
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&EvolvedObject::m_Count))
        .Field("m_Flag", osk::ByVal(c.int32), osk::OffsetOf(&EvolvedObject::m_Flag))
        .Field("m_Text", osk::ByVal(c.string), osk::OffsetOf(&EvolvedObject::m_Text))
        .Field("m_Ints", osk::ByVal(osk::GetArrayClass(c.single, 1)), osk::OffsetOf(&EvolvedObject::m_Ints))
        .Field("m_Added", osk::ByVal(c.int32), osk::OffsetOf(&EvolvedObject::m_Added))
        .Done();

    // Fixed buffers: a compiler-made struct holding the first element, flagged on the field.
    osk::Class* fixedBufferAttribute = osk::FindClass(osk::FindImage(osk::kCorlibImageName),
                                                      "System.Runtime.CompilerServices", "FixedBufferAttribute");
    // Only the first element is declared, so the length shows in the size alone: 16 bytes / 4 per
    // Int32 = 4 elements.
    osk::Class* intBuffer = osk::ClassBuilder(image, kNamespace, "IntBuffer", sizeof(osk::Object) + 16)
                                .ValueType(16)
                                .PointerFree()
                                .Field("FixedElementField", osk::ByVal(c.int32), 16)
                                .Done();
    // Here 10 bytes / 2 per Int16 = 5 elements. The size has no padding, which would otherwise
    // read as a sixth element.
    osk::Class* shortBuffer = osk::ClassBuilder(image, kNamespace, "ShortBuffer", sizeof(osk::Object) + 10)
                                  .ValueType(10)
                                  .PointerFree()
                                  .Field("FixedElementField", osk::ByVal(c.int16), 16)
                                  .Done();
    // m_Shorts starts at 16 for the header plus 16 for the four Int32, that is at 32. Its 10 bytes
    // end at 42, and the 2 padding bytes of PackedValue bring the bare size to 28, a multiple of
    // the 4-byte alignment.
    osk::Class* packed = osk::ClassBuilder(image, kNamespace, "Packed", sizeof(osk::Object) + sizeof(PackedValue))
                             .ValueType(sizeof(PackedValue))
                             .Flags(kSerializable)
                             .PointerFree()
                             .Field("m_Values", osk::ByVal(intBuffer), 16)
                             .FieldAttribute(fixedBufferAttribute)
                             .Field("m_Shorts", osk::ByVal(shortBuffer), 16 + 16)
                             .FieldAttribute(fixedBufferAttribute)
                             .Done();
    osk::ClassBuilder(image, kNamespace, "Buffers", sizeof(BuffersObject))
        .Flags(kSerializable)
        .Field("m_Packed", osk::ByVal(packed), osk::OffsetOf(&BuffersObject::m_Packed))
        .Done();

    // The two counters are private without SerializeField, which keeps them out of the stream, so
    // reading data back does not overwrite the counts. The methods carry the same names as those
    // of the receiver interface.
    osk::ClassBuilder(image, kNamespace, "Callbacks", sizeof(CallbacksObject))
        .Flags(kSerializable)
        .Implements(receiver)
        .Field("m_Value", osk::ByVal(c.int32), osk::OffsetOf(&CallbacksObject::m_Value))
        .Field("m_Before", osk::ByVal(c.int32), osk::OffsetOf(&CallbacksObject::m_Before), kPrivate)
        .Field("m_After", osk::ByVal(c.int32), osk::OffsetOf(&CallbacksObject::m_After), kPrivate)
        .Method("OnBeforeSerialize", &osk::InstanceInvoker<&Callbacks_OnBeforeSerialize>::Invoke,
                osk::ByVal(c.voidClass), {})
        .Method("OnAfterDeserialize", &osk::InstanceInvoker<&Callbacks_OnAfterDeserialize>::Invoke,
                osk::ByVal(c.voidClass), {})
        .Done();

    osk::Class* base = osk::ClassBuilder(image, kNamespace, "Base", sizeof(BaseObject))
                           .Flags(kSerializable)
                           .Field("m_BaseValue", osk::ByVal(c.int32), osk::OffsetOf(&BaseObject::m_BaseValue))
                           .Done();
    // Registers only its own field and gets m_BaseValue through Parent. The offset of
    // m_DerivedValue is right because DerivedObject extends BaseObject in C++ too.
    osk::ClassBuilder(image, kNamespace, "Derived", sizeof(DerivedObject))
        .Flags(kSerializable)
        .Parent(base)
        .Field("m_DerivedValue", osk::ByVal(c.int32), osk::OffsetOf(&DerivedObject::m_DerivedValue))
        .Done();

    // The boxed sizes are the header plus the underlying integer: 4 bytes for Int32, 8 for Int64.
    // They match the widths of m_Small and m_Large in ShapesObject.
    osk::Class* small = osk::ClassBuilder(image, kNamespace, "SmallKind", sizeof(osk::Object) + 4).Enum(c.int32).Done();
    osk::Class* large = osk::ClassBuilder(image, kNamespace, "LargeKind", sizeof(osk::Object) + 8).Enum(c.int64).Done();
    // The builder is a named variable because the class refers to itself: GetClass has to supply
    // the handle for m_Other before Done is called.
    osk::ClassBuilder nodeBuilder(image, kNamespace, "Node", sizeof(EngineObjectValue));
    nodeBuilder.Parent(engineObject)
        .Field("m_Other", osk::ByVal(nodeBuilder.GetClass()), osk::OffsetOf(&EngineObjectValue::m_Other))
        .Done();
    osk::ClassBuilder shapesBuilder(image, kNamespace, "Shapes", sizeof(ShapesObject));
    // m_Self needs the class's own handle, as in Node, while m_Node leads to a type that derives
    // from the engine's Object.
    shapesBuilder.Flags(kSerializable)
        .Field("m_Small", osk::ByVal(small), osk::OffsetOf(&ShapesObject::m_Small))
        .Field("m_Large", osk::ByVal(large), osk::OffsetOf(&ShapesObject::m_Large))
        .Field("m_List", osk::ByVal(osk::GetListClass(c.int32)), osk::OffsetOf(&ShapesObject::m_List))
        .Field("m_Array", osk::ByVal(osk::GetArrayClass(c.int32, 1)), osk::OffsetOf(&ShapesObject::m_Array))
        .Field("m_Self", osk::ByVal(shapesBuilder.GetClass()), osk::OffsetOf(&ShapesObject::m_Self))
        .Field("m_Node", osk::ByVal(nodeBuilder.GetClass()), osk::OffsetOf(&ShapesObject::m_Node))
        .Done();

    // Level9 first: each level holds the next.
    osk::Class* next = payload;
    // Counts down because a class must exist before it can be a field type. Level9 gets Payload as
    // its m_Next, Level8 gets Level9, and so on up to Level0. The fields have no
    // SerializeReference, so from Level0 the nesting runs through ten levels and then a Payload.
    for (int level = 9; level >= 0; --level)
    {
        // Static, so the characters passed as the class name outlive this function even if the
        // class keeps the pointer. The array has a fixed size, so filling one entry does not move
        // the others.
        static std::string s_Names[10];
        s_Names[level] = "Level" + std::to_string(level);
        next = osk::ClassBuilder(image, kNamespace, s_Names[level].c_str(), sizeof(LevelObject))
                   .Flags(kSerializable)
                   .Field("m_Next", osk::ByVal(next), osk::OffsetOf(&LevelObject::m_Next))
                   .Field("m_Value", osk::ByVal(c.int32), osk::OffsetOf(&LevelObject::m_Value))
                   .Done();
    }
}

// These objects register the define functions during static initialisation, before any test runs.
osk::ImageRegistration s_CoreModuleParts(kCoreModule, &DefineCoreModuleParts, 500);
osk::ImageRegistration s_FieldTests(kImage, &DefineFieldTests);
} // namespace

// Takes the name without its namespace, such as "Holder". The fixture's New hands the result
// straight to NewObject, so the name has to match a registered one exactly.
osk::Class* GetClass(const char* name)
{
    return osk::FindClass(osk::FindImage(kImage), kNamespace, name);
}

// The fixture calls this after collecting and waiting for finalisers, so only curves of objects
// that survived are left. Those objects keep their old m_Ptr and must not be used through it
// afterwards.
void ReleaseTestCurves()
{
    std::lock_guard<std::mutex> lock(s_CurvesMutex);
    for (AnimationCurve* curve : s_Curves)
        TEVRA_DELETE(curve, kMemDefault);
    // Without this a late finaliser would still find its curve in the set and delete it a second
    // time.
    s_Curves.clear();
}

// The count runs on from test to test, so a test should compare the values before and after its
// own steps: 3 before and 4 after means one construction.
int GetCurveConstructions()
{
    return s_CurveConstructions;
}
} // namespace fieldtests
