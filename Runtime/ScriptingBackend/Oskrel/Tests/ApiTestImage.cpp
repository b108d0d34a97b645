/*
 * Builds a small script image out of native structs and free functions, so the scripting API layer
 * can be tested against classes with known contents. DefineImage is handed to a static
 * registration under kImageName; it declares the classes through ClassBuilder and binds each
 * script method to a native function through an invoker template. Classes that others refer to are
 * built first, because their pointers are passed on as parents, attributes and parameter types.
 * Everything copies its arguments into one shared record, which a test reads through GetReceived
 * after the call.
 */
#include "Runtime/ScriptingBackend/Oskrel/Tests/ApiTestImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace api
{
namespace
{
// Overwritten by each call of Everything and not reset in between, so it describes the latest call
// only.
Received s_Received;

// Methods declared with kStatic are bound through StaticInvoker; the others use InstanceInvoker,
// whose functions take the object as their first parameter.
constexpr uint16_t kStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
constexpr uint16_t kVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;

// Bound as the constructor of both Animal and Dog, so a Dog's m_Good stays as allocation left it.
// The 4 legs tell a constructed object from one that was only allocated, where the count is 0.
void Animal_ctor(Animal* self)
{
    self->m_Legs = 4;
    // Uses StoreReference instead of a plain assignment because the target is a field of a
    // collected object. The liveness test looks for this very string.
    osk::StoreReference(&self->m_Name, osk::NewString("animal"));
}
osk::String* Animal_Speak(Animal*)
{
    return osk::NewString("...");
}
void Animal_Sleep(Animal*) {}
osk::String* Dog_Speak(Dog*)
{
    return osk::NewString("Woof");
}
// A constructed dog with times 3 gives 4 * 3 = 12; without the constructor the result would be 0.
int32_t Dog_Fetch(Dog* self, int32_t times)
{
    return self->m_Legs * times;
}
int32_t Dog_Fetch2(Dog*, int32_t a, int32_t b)
{
    return a + b;
}
// Stands behind both Count and Generic. The tests only look these two up, so the returned value
// matters to neither.
int32_t Dog_Count()
{
    return 1;
}
// Fills in the marker attached to the Dog class; a test reads the 3 back through the attribute
// object.
void Marker_Initialize(osk::Object* attribute)
{
    static_cast<Marker*>(attribute)->value = 3;
}

// The parameters must keep the order and types of the list given to the builder below. They mix
// narrow and wide integers, a float, references, a struct by value and a by-reference result, so a
// misplaced argument shows up in the record.
int32_t Everything(bool boolean, int32_t integer, float single, osk::String* text, osk::Object* object, Vector3 vector,
                   osk::Array* array, int32_t color, int64_t int64, intptr_t pointer, uint64_t uint64, int32_t& out)
{
    Received& r = s_Received;
    r.boolean = boolean;
    r.integer = integer;
    r.single = single;
    // The record keeps a converted copy of the text, and below the class and the length instead of
    // the objects, so it holds no reference to anything the collector may free. A null object is
    // recorded as a null class, a null array as length 0.
    r.text = osk::ToUtf8(text);
    r.objectClass = object != nullptr ? object->klass : nullptr;
    r.vector = vector;
    r.arrayLength = array != nullptr ? array->length : 0;
    r.color = color;
    r.int64 = int64;
    r.pointer = pointer;
    r.uint64 = uint64;
    // Two separate ways back to the caller: for integer 21 it finds 99 in its own variable and
    // gets 42 as the result.
    out = 99;
    return integer * 2;
}

void Fail(osk::String* message)
{
    osk::RaiseInvalidOperationException(osk::ToUtf8(message).c_str());
}

void DefineImage(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    // An int32 is all the marker adds, which is what allows PointerFree; a reference field would
    // make that declaration wrong.
    osk::Class* marker = osk::ClassBuilder(image, "Api", "MarkerAttribute", sizeof(Marker))
                             .Parent(c.attribute)
                             .PointerFree()
                             .Field("value", osk::ByVal(c.int32), osk::OffsetOf(&Marker::value))
                             .Done();
    // Sizes and offsets are taken from the native struct, so the declared layout follows it when
    // fields move.
    osk::Class* animal =
        osk::ClassBuilder(image, "Api", "Animal", sizeof(Animal))
            .Field("m_Name", osk::ByVal(c.string), osk::OffsetOf(&Animal::m_Name))
            .Field("m_Legs", osk::ByVal(c.int32), osk::OffsetOf(&Animal::m_Legs))
            .Method(".ctor", &osk::InstanceInvoker<&Animal_ctor>::Invoke, osk::ByVal(c.voidClass), {})
            .Method("Speak", &osk::InstanceInvoker<&Animal_Speak>::Invoke, osk::ByVal(c.string), {}, kVirtual)
            .Method("Sleep", &osk::InstanceInvoker<&Animal_Sleep>::Invoke, osk::ByVal(c.voidClass), {})
            .Done();
    // The one nested type of Animal; a test expects exactly one.
    osk::ClassBuilder(image, "Api", "Kennel", sizeof(osk::Object)).NestedIn(animal).Done();
    // FieldAttribute and MethodAttribute apply to the entry declared just before them, here m_Good
    // and Speak. The one-argument Fetch comes first, and a lookup for any count is expected to
    // return it. Sleep is left to Animal so that lookups have to climb to find it.
    osk::ClassBuilder(image, "Api", "Dog", sizeof(Dog))
        .Parent(animal)
        .Attribute(marker, &Marker_Initialize)
        .Field("m_Good", osk::ByVal(c.boolean), osk::OffsetOf(&Dog::m_Good))
        .FieldAttribute(marker)
        .Method(".ctor", &osk::InstanceInvoker<&Animal_ctor>::Invoke, osk::ByVal(c.voidClass), {})
        .Method("Speak", &osk::InstanceInvoker<&Dog_Speak>::Invoke, osk::ByVal(c.string), {}, kVirtual)
        .MethodAttribute(marker)
        .Method("Fetch", &osk::InstanceInvoker<&Dog_Fetch>::Invoke, osk::ByVal(c.int32),
                {{"times", osk::ByVal(c.int32)}})
        .Method("Fetch", &osk::InstanceInvoker<&Dog_Fetch2>::Invoke, osk::ByVal(c.int32),
                {{"a", osk::ByVal(c.int32)}, {"b", osk::ByVal(c.int32)}})
        .Method("Count", &osk::StaticInvoker<&Dog_Count>::Invoke, osk::ByVal(c.int32), {}, kStatic)
        .Method("Generic", &osk::StaticInvoker<&Dog_Count>::Invoke, osk::ByVal(c.int32), {}, kStatic)
        .GenericMethod()
        .Done();
    osk::Class* color = osk::ClassBuilder(image, "Api", "Color", sizeof(osk::Object) + 4).Enum(c.int32).Done();
    // The instance size covers the object header plus the value, as in a boxed vector; ValueType
    // gets the bare 12 bytes.
    osk::Class* vector = osk::ClassBuilder(image, "Api", "Vector3", sizeof(osk::Object) + sizeof(Vector3))
                             .ValueType(sizeof(Vector3))
                             .PointerFree()
                             .Done();
    osk::ClassBuilder(image, "Api", "Calls", sizeof(osk::Object))
        .Method("Everything", &osk::StaticInvoker<&Everything>::Invoke, osk::ByVal(c.int32),
                {{"boolean", osk::ByVal(c.boolean)},
                 {"integer", osk::ByVal(c.int32)},
                 {"single", osk::ByVal(c.single)},
                 {"text", osk::ByVal(c.string)},
                 {"object", osk::ByVal(c.object)},
                 {"vector", osk::ByVal(vector)},
                 {"array", osk::ByVal(osk::GetArrayClass(c.int32, 1))},
                 {"color", osk::ByVal(color)},
                 {"int64", osk::ByVal(c.int64)},
                 {"pointer", osk::ByVal(c.intptr)},
                 {"uint64", osk::ByVal(c.uint64)},
                 {"result", osk::Out(c.int32)}},
                kStatic)
        .Method("Fail", &osk::StaticInvoker<&Fail>::Invoke, osk::ByVal(c.voidClass),
                {{"message", osk::ByVal(c.string)}}, kStatic)
        .Done();
    // Derived has the generic definition itself as its parent, not an instance of it, which gives
    // SkipGenericDefinitions both cases to tell apart.
    osk::Class* generic =
        osk::ClassBuilder(image, "Api", "GenericBase`1", sizeof(osk::Object)).GenericDefinition().Done();
    osk::ClassBuilder(image, "Api", "Derived", sizeof(osk::Object)).Parent(generic).Done();
}

// Constructed during static initialisation, so the image is registered under its name before the
// tests run.
osk::ImageRegistration s_Image(kImageName, &DefineImage);
} // namespace

Received& GetReceived()
{
    return s_Received;
}
} // namespace api
