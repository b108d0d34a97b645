/*
 * Builds a small set of classes in one script image out of plain C++ structs and functions, giving
 * tests known types to allocate, invoke and finalise. A static registration object holds
 * DefineImage, which describes the classes through ClassBuilder and keeps the resulting pointers
 * in file-level variables. The getters at the end return those variables, so they give null until
 * DefineImage has run. Two pieces of state are left for tests to read: the record that Finalize
 * fills, and the run count and value that the static constructor of Counter writes.
 */
#include "Platform/ScriptRuntime/Tests/RuntimeTestImage.h"
#include <cstring>
#include <pthread.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace rt
{
namespace
{
FinalizerRecord s_Finalizer;
int32_t s_CounterRuns = 0;
int32_t s_CounterValue = 0;
osk::Class* s_Node;
osk::Class* s_Finalizable;
osk::Class* s_Shape;
osk::Class* s_Square;
osk::Class* s_Named;
osk::Class* s_Thrower;
osk::Class* s_Counter;
osk::Class* s_Level;
// These need static storage because the image keeps their addresses as the fields of Level.
const int32_t kLow = 1;
const int32_t kHigh = 7;

// Stores the id and thread name first and raises the run count last, so a test that has seen the
// new count also sees the values belonging to that run.
void Finalize(osk::Object* object)
{
    s_Finalizer.lastId.store(static_cast<Finalizable*>(object)->id);
    pthread_getname_np(pthread_self(), s_Finalizer.threadName, sizeof(s_Finalizer.threadName));
    s_Finalizer.runs.fetch_add(1);
}

// The base result differs from the override for a non-zero side: a Square with side 3 gives 9, so
// a 0 shows that the call did not reach Square_Area.
float Shape_Area(osk::Object*)
{
    return 0.0f;
}
float Square_Area(Square* self)
{
    return self->side * self->side;
}
osk::String* Square_GetName(Square*)
{
    return osk::NewString("square");
}

void Thrower_Inner(osk::String* message)
{
    osk::RaiseInvalidOperationException(osk::ToUtf8(message).c_str());
}
// Set at the end of Thrower's definition in DefineImage; Thrower_Outer must not run before that.
const osk::Method* s_InnerMethod;
void Thrower_Outer(osk::String* message)
{
    // A compiled method calling another keeps the shadow stack as the invoke path does.
    osk::FrameScope frame(s_InnerMethod);
    Thrower_Inner(message);
}

void Counter_StaticConstructor()
{
    ++s_CounterRuns;
    // The value is 0 until this runs, so a 42 from Counter_Get shows that the static constructor
    // ran first.
    s_CounterValue = 42;
}
int32_t Counter_Get()
{
    return s_CounterValue;
}

void DefineImage(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder node(image, "RT", "Node", sizeof(Node));
    // The class pointer is taken before the fields are added because the field "next" has Node
    // itself as its type.
    s_Node = node.GetClass();
    node.Field("next", osk::ByVal(s_Node), osk::OffsetOf(&Node::next))
        .Field("label", osk::ByVal(c.string), osk::OffsetOf(&Node::label))
        .Field("value", osk::ByVal(c.int32), osk::OffsetOf(&Node::value))
        .Done();
    // PointerFree fits because the only field is an int32; a reference added here would have to
    // take that mark away.
    s_Finalizable = osk::ClassBuilder(image, "RT", "Finalizable", sizeof(Finalizable))
                        .PointerFree()
                        .Field("id", osk::ByVal(c.int32), osk::OffsetOf(&Finalizable::id))
                        .Finalizer(&Finalize)
                        .Done();
    // Has to be defined before Square, which names it in Implements. GetName is abstract and
    // therefore has no invoker.
    s_Named = osk::ClassBuilder(image, "RT", "INamed", sizeof(osk::Object))
                  .Interface()
                  .Method("GetName", nullptr, osk::ByVal(c.string), {},
                          osk::kMethodAttributePublic | osk::kMethodAttributeVirtual | osk::kMethodAttributeAbstract)
                  .Done();
    s_Shape = osk::ClassBuilder(image, "RT", "Shape", sizeof(osk::Object))
                  .Abstract()
                  .Method("Area", &osk::InstanceInvoker<&Shape_Area>::Invoke, osk::ByVal(c.single), {},
                          osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
                  .Done();
    // Parent and Implements use s_Shape and s_Named, so both must be set by now. Area repeats the
    // name and signature of the method in Shape to override it, and GetName does the same for the
    // interface.
    s_Square = osk::ClassBuilder(image, "RT", "Square", sizeof(Square))
                   .Parent(s_Shape)
                   .Implements(s_Named)
                   .PointerFree()
                   .Field("side", osk::ByVal(c.single), osk::OffsetOf(&Square::side))
                   .Method("Area", &osk::InstanceInvoker<&Square_Area>::Invoke, osk::ByVal(c.single), {},
                           osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
                   .Method("GetName", &osk::InstanceInvoker<&Square_GetName>::Invoke, osk::ByVal(c.string), {},
                           osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
                   .Done();
    osk::ClassBuilder thrower(image, "RT", "Thrower", sizeof(osk::Object));
    thrower
        .Method("Inner", &osk::StaticInvoker<&Thrower_Inner>::Invoke, osk::ByVal(c.voidClass),
                {{"message", osk::ByVal(c.string)}}, osk::kMethodAttributePublic | osk::kMethodAttributeStatic)
        .Method("Outer", &osk::StaticInvoker<&Thrower_Outer>::Invoke, osk::ByVal(c.voidClass),
                {{"message", osk::ByVal(c.string)}}, osk::kMethodAttributePublic | osk::kMethodAttributeStatic);
    s_Thrower = thrower.Done();
    // Relies on Inner being the first method added above; putting another before it would make
    // Thrower_Outer push the wrong frame.
    s_InnerMethod = s_Thrower->methods[0];
    // The instance size is the object header plus the four bytes of the underlying int32. As with
    // Node, the class pointer is needed early, since the enum's values have the enum as their
    // type.
    osk::ClassBuilder level(image, "RT", "Level", sizeof(osk::Object) + 4);
    s_Level = level.GetClass();
    level.Enum(c.int32)
        .StaticField("Low", osk::ByVal(s_Level), const_cast<int32_t*>(&kLow), osk::kEnumValueAttributes)
        .StaticField("High", osk::ByVal(s_Level), const_cast<int32_t*>(&kHigh), osk::kEnumValueAttributes)
        .Done();
    s_Counter = osk::ClassBuilder(image, "RT", "Counter", sizeof(osk::Object))
                    .StaticField("value", osk::ByVal(c.int32), &s_CounterValue)
                    .ClassConstructor(&Counter_StaticConstructor)
                    .Method("Get", &osk::StaticInvoker<&Counter_Get>::Invoke, osk::ByVal(c.int32), {},
                            osk::kMethodAttributePublic | osk::kMethodAttributeStatic)
                    .Done();
}

osk::ImageRegistration s_Image(kImageName, &DefineImage);
} // namespace

FinalizerRecord& GetFinalizerRecord()
{
    return s_Finalizer;
}
int32_t GetCounterConstructorRuns()
{
    return s_CounterRuns;
}
osk::Class* NodeClass()
{
    return s_Node;
}
osk::Class* FinalizableClass()
{
    return s_Finalizable;
}
osk::Class* ShapeClass()
{
    return s_Shape;
}
osk::Class* SquareClass()
{
    return s_Square;
}
osk::Class* NamedInterface()
{
    return s_Named;
}
osk::Class* ThrowerClass()
{
    return s_Thrower;
}
osk::Class* CounterClass()
{
    return s_Counter;
}
osk::Class* LevelEnum()
{
    return s_Level;
}
} // namespace rt
