// The core of the class library: the root classes, primitives, strings, arrays, types,
// attributes, delegates and exceptions.
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace osk
{
namespace
{
// The table behind Corlib(). Its members are null until DefineCorlibCoreClasses assigns them one
// by one, so a definition may name only classes assigned above it.
CorlibClasses s_Corlib = {};

constexpr uint16_t kPublicStatic = kMethodAttributePublic | kMethodAttributeStatic;
constexpr uint16_t kPublicVirtual = kMethodAttributePublic | kMethodAttributeVirtual;

// System.Object
void Object_ctor(Object*) {}
String* Object_ToString(Object* self)
{
    return NewString(GetFullName(self->klass));
}
// Reference objects are equal only to themselves. Boxed values are equal when class and bytes
// match: two boxes of the Int32 7 are equal, an Int32 7 and an Int64 7 are not, because the class
// test fails before any bytes are compared.
bool Object_Equals(Object* self, Object* other)
{
    if (self == other)
        return true;
    if (other == nullptr || self->klass != other->klass || !self->klass->valueType)
        return false;
    return memcmp(Unbox(self), Unbox(other), self->klass->valueSize) == 0;
}
int32_t Object_GetHashCode(Object* self)
{
    // Objects never move, so the address is a stable identity.
    const uintptr_t address = reinterpret_cast<uintptr_t>(self);
    // Drops the low four bits, which alignment leaves with little information, and folds the bits
    // from 36 up into the low part, since the cast keeps 32 bits. Address 0x7F0000001230 gives
    // 0x7F000000123 ^ 0x7F0, and its low 32 bits are 0x6D3.
    return static_cast<int32_t>((address >> 4) ^ (address >> 36));
}
ReflectionType* Object_GetType(Object* self)
{
    return GetTypeObject(self->klass);
}
// A shallow copy: references inside it point at the same objects as in the original. The size has
// to be worked out per kind, because instanceSize does not cover the variable part of arrays and
// strings. An Int32 array of length 3 takes kArrayElementsOffset + 12 bytes; the string "abc"
// takes kStringCharsOffset + 8, with its terminator.
Object* Object_MemberwiseClone(Object* self)
{
    const size_t size = self->klass->IsArray() ? kArrayElementsOffset + static_cast<Array*>(self)->length *
                                                                            (self->klass->elementClass->valueType
                                                                                 ? self->klass->elementClass->valueSize
                                                                                 : sizeof(void*))
                        : self->klass == s_Corlib.string
                            ? kStringCharsOffset + (static_cast<String*>(self)->length + 1) * sizeof(char16_t)
                            : self->klass->instanceSize;
    // The copy takes the scanning mode of its class; with pointerFree wrongly set, references held
    // only by the copy would not keep their objects alive.
    Object* copy = static_cast<Object*>(AllocateMemory(size, self->klass->pointerFree));
    memcpy(static_cast<void*>(copy), self, size);
    // The copied header carries the source's monitor. Cleared, so that the two objects do not
    // share one lock.
    copy->monitor = 0;
    // The memcpy stored references without going through StoreReference, so the barrier is raised
    // here for the copy itself.
    WriteBarrier(copy, copy);
    return copy;
}

// System.String
int32_t String_get_Length(String* self)
{
    return self->length;
}
// Index counts UTF-16 units, so a character outside the basic plane takes two positions. The
// terminator at position length is out of range too.
char16_t String_get_Chars(String* self, int32_t index)
{
    if (index < 0 || index >= self->length)
        RaiseIndexOutOfRangeException();
    return StringChars(self)[index];
}
String* String_ToString(String* self)
{
    return self;
}
bool String_Equals(String* self, Object* other)
{
    // The class test comes first because the cast to String is valid only after it; null and
    // objects of other classes compare unequal.
    return other != nullptr && other->klass == s_Corlib.string && StringEquals(self, static_cast<String*>(other));
}
// FNV-1a over the low byte and then the high byte of each unit, so the result depends on the text
// alone and equal strings hash alike. Overflow wraps, which is why the sum is unsigned. The empty
// string runs no step and gives the start value 2166136261, which is -2128831035 as Int32.
int32_t String_GetHashCode(String* self)
{
    uint32_t hash = 2166136261u;
    for (char16_t unit : ToView(self))
    {
        hash = (hash ^ (unit & 0xFF)) * 16777619u;
        hash = (hash ^ (unit >> 8)) * 16777619u;
    }
    return static_cast<int32_t>(hash);
}

// System.Array
int32_t Array_get_Length(Array* self)
{
    // The native length is wider than the Int32 returned. A length of 2147483647 still passes; one
    // more raises instead of coming back negative.
    if (self->length > static_cast<uintptr_t>(INT32_MAX))
        RaiseOverflowException();
    return static_cast<int32_t>(self->length);
}
int32_t Array_get_Rank(Array* self)
{
    return self->klass->rank;
}

// System.Type
String* Type_get_Name(ReflectionType* self)
{
    return NewString(self->klass->name);
}
String* Type_get_Namespace(ReflectionType* self)
{
    return NewString(self->klass->namespaze);
}
String* Type_get_FullName(ReflectionType* self)
{
    return NewString(GetFullName(self->klass));
}
ReflectionType* Type_get_BaseType(ReflectionType* self)
{
    // A class without a parent, such as System.Object, reports null here.
    return self->klass->parent != nullptr ? GetTypeObject(self->klass->parent) : nullptr;
}
bool Type_get_IsValueType(ReflectionType* self)
{
    return self->klass->valueType;
}
bool Type_get_IsEnum(ReflectionType* self)
{
    return self->klass->enumType;
}
bool Type_IsAssignableFrom(ReflectionType* self, ReflectionType* other)
{
    // The roles swap in the call: other is the candidate subclass and self the base. Asked of
    // Exception with ArgumentException the answer is true, the other way round false; a null type
    // gives false.
    return other != nullptr && IsSubclassOf(other->klass, self->klass, true);
}
bool Type_IsInstanceOfType(ReflectionType* self, Object* object)
{
    return IsInstance(object, self->klass) != nullptr;
}

// System.Exception
void Exception_ctor(Exception*) {}
void Exception_ctor_Message(Exception* self, String* message)
{
    StoreReference(&self->message, message);
}
void Exception_ctor_MessageInner(Exception* self, String* message, Object* inner)
{
    StoreReference(&self->message, message);
    StoreReference(&self->innerException, inner);
}
// Falls back to a text built from the class name when no message was stored, for example
// "Exception of type 'System.FormatException' was thrown." That text is made anew on each call and
// not saved in the object. An empty message is not null and is returned as it is.
String* Exception_get_Message(Exception* self)
{
    if (self->message != nullptr)
        return self->message;
    return NewString("Exception of type '" + GetFullName(self->klass) + "' was thrown.");
}
String* Exception_get_StackTrace(Exception* self)
{
    return self->stackTrace;
}
Object* Exception_get_InnerException(Exception* self)
{
    return self->innerException;
}
// Joins class name, message and stack trace, giving for instance "System.FormatException: bad
// input" with the trace on the next line. A null message still yields the default text, so the
// colon is left out only for an empty one. The text is built in UTF-8 and converted back at the
// end.
String* Exception_ToString(Exception* self)
{
    std::string text = GetFullName(self->klass);
    const std::string message = ToUtf8(Exception_get_Message(self));
    if (!message.empty())
        text += ": " + message;
    if (self->stackTrace != nullptr)
        text += "\n" + ToUtf8(self->stackTrace);
    return NewString(text);
}
void ArgumentException_ctor_MessageParam(ArgumentException* self, String* message, String* paramName)
{
    // The message sits in the part inherited from Exception, so Exception_get_Message finds it
    // without knowing this class. Either argument may be null: the store happens and the barrier
    // does nothing.
    StoreReference(&self->message, message);
    StoreReference(&self->paramName, paramName);
}
// The single string is the parameter's name, unlike the one-string constructor of Exception, where
// it is the message. The message here is fixed.
void ArgumentNullException_ctor_Param(ArgumentException* self, String* paramName)
{
    StoreReference(&self->message, NewString("Value cannot be null."));
    StoreReference(&self->paramName, paramName);
}
// Leaves the fields as allocation made them: a null message and error false.
void ObsoleteAttribute_ctor(ObsoleteAttribute*) {}
void ObsoleteAttribute_ctor_Message(ObsoleteAttribute* self, String* message)
{
    StoreReference(&self->_message, message);
}
void ObsoleteAttribute_ctor_MessageError(ObsoleteAttribute* self, String* message, bool error)
{
    StoreReference(&self->_message, message);
    // A plain store is enough, as the barrier concerns references only.
    self->_error = error;
}
String* ObsoleteAttribute_get_Message(ObsoleteAttribute* self)
{
    return self->_message;
}
bool ObsoleteAttribute_get_IsError(ObsoleteAttribute* self)
{
    return self->_error;
}
String* ArgumentException_get_ParamName(ArgumentException* self)
{
    return self->paramName;
}

// System.Delegate
Object* Delegate_get_Target(Delegate* self)
{
    return self->target;
}
Delegate* Delegate_Combine(Delegate* a, Delegate* b)
{
    return CombineDelegates(a, b);
}

// Builds a value type without methods of its own. The size goes in twice: with the object header
// added it is the size of a boxed instance, and alone it is the size of the raw value, which
// Object_Equals compares. Char, for example, has 2 value bytes and a box of header plus 2. Done is
// called at once, so Primitive cannot serve classes whose record is needed before System.Object is
// finished.
Class* Primitive(Image& image, const char* name, uint32_t size, TypeCode code)
{
    return ClassBuilder(image, "System", name, static_cast<uint32_t>(kObjectHeaderSize) + size)
        .ValueType(size)
        .PointerFree()
        .TypeCodeOf(code)
        .Done();
}

// Defines an exception class that adds no members and relies on what it inherits. The size must
// cover the native struct of the parent, because inherited methods read its fields: a child of
// ArgumentException needs sizeof(ArgumentException), or get_ParamName would read past the end of
// the object. The default fits parents that use the plain Exception layout.
Class* ExceptionClass(Image& image, const char* namespaze, const char* name, Class* parent,
                      uint32_t size = sizeof(Exception))
{
    return ClassBuilder(image, namespaze, name, size).Parent(parent).Done();
}

// Reads voidClass, string, boolean, int32 and type from s_Corlib, so it may run only once those
// records exist. Each entry pairs a native function with an invoker made for it; return and
// parameter classes are written out by hand and must agree with the C++ signature. The virtual
// entries are the ones String and Exception replace under the same name.
void DefineObjectMethods(ClassBuilder& builder)
{
    Class* object = s_Corlib.object;
    builder.TypeCodeOf(kTypeObject)
        .Method(".ctor", &InstanceInvoker<&Object_ctor>::Invoke, ByVal(s_Corlib.voidClass), {})
        .Method("ToString", &InstanceInvoker<&Object_ToString>::Invoke, ByVal(s_Corlib.string), {}, kPublicVirtual)
        .Method("Equals", &InstanceInvoker<&Object_Equals>::Invoke, ByVal(s_Corlib.boolean), {{"obj", ByVal(object)}},
                kPublicVirtual)
        .Method("GetHashCode", &InstanceInvoker<&Object_GetHashCode>::Invoke, ByVal(s_Corlib.int32), {}, kPublicVirtual)
        .Method("GetType", &InstanceInvoker<&Object_GetType>::Invoke, ByVal(s_Corlib.type), {})
        .Method("MemberwiseClone", &InstanceInvoker<&Object_MemberwiseClone>::Invoke, ByVal(object), {});
}
} // namespace

const CorlibClasses& Corlib()
{
    return s_Corlib;
}

// Makes the type object on first request and hands out the same one afterwards, so two type
// objects can be compared by address. Null gives null. The class stores a handle number rather
// than a pointer, and the strong handle behind it keeps the object alive.
ReflectionType* GetTypeObject(Class* klass)
{
    if (klass == nullptr)
        return nullptr;
    uint32_t handle = klass->typeObjectHandle.load(std::memory_order_acquire);
    if (handle != kNoHandle)
        return static_cast<ReflectionType*>(GetHandleTarget(handle));
    ReflectionType* type = static_cast<ReflectionType*>(AllocateObject(s_Corlib.type));
    // Through ReflectionType, klass is the class being described; through Object, it is the class
    // of the type object itself, which AllocateObject has set. No barrier is needed, since Type is
    // pointer-free and a Class is not a script object.
    type->klass = klass;
    const uint32_t created = NewStrongHandle(type);
    // Two threads may both find kNoHandle and each create an object. The exchange lets one win;
    // for the other it fails and loads the winner's number into handle, so the loser frees its own
    // handle and returns the winner's object. Its own object is then left for the collector.
    if (!klass->typeObjectHandle.compare_exchange_strong(handle, created))
    {
        FreeHandle(created);
        return static_cast<ReflectionType*>(GetHandleTarget(handle));
    }
    return type;
}

// The reverse of GetTypeObject. The check reads the object's own class, so null or an object that
// is not a Type gives null instead of a misread field.
Class* GetClassFromTypeObject(Object* typeObject)
{
    if (typeObject == nullptr || !IsSubclassOf(typeObject->klass, s_Corlib.type, false))
        return nullptr;
    return static_cast<ReflectionType*>(typeObject)->klass;
}

// Fills s_Corlib and registers the classes in image. The order of statements matters throughout: a
// parent or a class in a signature is read from the table at that moment, so using one before its
// assignment would pass null. GetTypeObject depends on the type member and the string methods on
// the string member.
void DefineCorlibCoreClasses(Image& image)
{
    CorlibClasses& c = s_Corlib;
    // The root names classes that come after it (String, Boolean, Int32, Type): their records
    // exist from their builders on, and the root is done first so that every class inherits
    // its virtual methods.
    ClassBuilder objectBuilder(image, "System", "Object", sizeof(Object));
    objectBuilder.Parent(nullptr).TypeCodeOf(kTypeObject);
    c.object = objectBuilder.GetClass();
    ClassBuilder valueTypeBuilder(image, "System", "ValueType", sizeof(Object));
    valueTypeBuilder.Parent(c.object).Abstract();
    c.valueType = valueTypeBuilder.GetClass();
    // A value type of size 0: it serves as the return class of methods that return nothing.
    ClassBuilder voidBuilder(image, "System", "Void", sizeof(Object));
    voidBuilder.ValueType(0).PointerFree().TypeCodeOf(kTypeVoid);
    c.voidClass = voidBuilder.GetClass();
    // Boolean and Int32 are spelled out instead of going through Primitive, because the methods of
    // System.Object name them while the root is still unfinished.
    ClassBuilder booleanBuilder(image, "System", "Boolean", sizeof(Object) + 1);
    booleanBuilder.ValueType(1).PointerFree().TypeCodeOf(kTypeBoolean);
    c.boolean = booleanBuilder.GetClass();
    ClassBuilder int32Builder(image, "System", "Int32", sizeof(Object) + 4);
    int32Builder.ValueType(4).PointerFree().TypeCodeOf(kTypeI4);
    c.int32 = int32Builder.GetClass();
    // The declared size ends where the characters begin; the real size depends on each string's
    // length, as Object_MemberwiseClone works out.
    ClassBuilder stringBuilder(image, "System", "String", static_cast<uint32_t>(kStringCharsOffset));
    stringBuilder.Sealed().PointerFree().TypeCodeOf(kTypeString);
    c.string = stringBuilder.GetClass();
    ClassBuilder typeBuilder(image, "System", "Type", sizeof(ReflectionType));
    // Lets the collector skip type objects. It holds only while ReflectionType has no reference to
    // a script object; adding one would need this call removed, or the referenced object could be
    // freed.
    typeBuilder.PointerFree();
    c.type = typeBuilder.GetClass();

    DefineObjectMethods(objectBuilder);
    // From here on classes can be finished. The steps above only made records and set their
    // traits.
    objectBuilder.Done();
    valueTypeBuilder.Done();
    voidBuilder.Done();
    booleanBuilder.Done();
    int32Builder.Done();
    // Needed before the string methods, since get_Chars names Char as its return class.
    c.charClass = Primitive(image, "Char", 2, kTypeChar);
    // Replaces three virtual methods of the root. Equals and GetHashCode go together: both work on
    // the characters, so equal strings have equal hashes even when they are separate objects.
    stringBuilder
        .Method("get_Chars", &InstanceInvoker<&String_get_Chars>::Invoke, ByVal(c.charClass),
                {{"index", ByVal(c.int32)}})
        .Method("get_Length", &InstanceInvoker<&String_get_Length>::Invoke, ByVal(c.int32), {})
        .Method("ToString", &InstanceInvoker<&String_ToString>::Invoke, ByVal(c.string), {}, kPublicVirtual)
        .Method("Equals", &InstanceInvoker<&String_Equals>::Invoke, ByVal(c.boolean), {{"obj", ByVal(c.object)}},
                kPublicVirtual)
        .Method("GetHashCode", &InstanceInvoker<&String_GetHashCode>::Invoke, ByVal(c.int32), {}, kPublicVirtual)
        .Done();
    typeBuilder.Method("get_Name", &InstanceInvoker<&Type_get_Name>::Invoke, ByVal(c.string), {}, kPublicVirtual)
        .Method("get_Namespace", &InstanceInvoker<&Type_get_Namespace>::Invoke, ByVal(c.string), {}, kPublicVirtual)
        .Method("get_FullName", &InstanceInvoker<&Type_get_FullName>::Invoke, ByVal(c.string), {}, kPublicVirtual)
        .Method("get_BaseType", &InstanceInvoker<&Type_get_BaseType>::Invoke, ByVal(c.type), {}, kPublicVirtual)
        .Method("get_IsValueType", &InstanceInvoker<&Type_get_IsValueType>::Invoke, ByVal(c.boolean), {})
        .Method("get_IsEnum", &InstanceInvoker<&Type_get_IsEnum>::Invoke, ByVal(c.boolean), {})
        .Method("IsAssignableFrom", &InstanceInvoker<&Type_IsAssignableFrom>::Invoke, ByVal(c.boolean),
                {{"c", ByVal(c.type)}}, kPublicVirtual)
        .Method("IsInstanceOfType", &InstanceInvoker<&Type_IsInstanceOfType>::Invoke, ByVal(c.boolean),
                {{"o", ByVal(c.object)}}, kPublicVirtual)
        .Done();
    c.enumClass = ClassBuilder(image, "System", "Enum", sizeof(Object)).Parent(c.valueType).Abstract().Done();
    c.sbyte = Primitive(image, "SByte", 1, kTypeI1);
    c.byte = Primitive(image, "Byte", 1, kTypeU1);
    c.int16 = Primitive(image, "Int16", 2, kTypeI2);
    c.uint16 = Primitive(image, "UInt16", 2, kTypeU2);
    c.uint32 = Primitive(image, "UInt32", 4, kTypeU4);
    c.int64 = Primitive(image, "Int64", 8, kTypeI8);
    c.uint64 = Primitive(image, "UInt64", 8, kTypeU8);
    // The native integers are fixed at 8 bytes, which ties this table to 64-bit platforms.
    c.intptr = Primitive(image, "IntPtr", 8, kTypeI);
    c.uintptr = Primitive(image, "UIntPtr", 8, kTypeU);
    c.single = Primitive(image, "Single", 4, kTypeR4);
    c.doubleClass = Primitive(image, "Double", 8, kTypeR8);
    // Length and rank come from the instance and its class, so these two methods serve arrays of
    // every element type.
    c.array = ClassBuilder(image, "System", "Array", sizeof(Array))
                  .Abstract()
                  .Method("get_Length", &InstanceInvoker<&Array_get_Length>::Invoke, ByVal(c.int32), {})
                  .Method("get_Rank", &InstanceInvoker<&Array_get_Rank>::Invoke, ByVal(c.int32), {})
                  .Done();
    c.attribute = ClassBuilder(image, "System", "Attribute", sizeof(Object)).Abstract().Done();
    // Fields are described by name, class and the offset of the native member. Moving a member in
    // the struct carries over by itself, but changing its type needs the class here changed too,
    // or reads through the field would use the wrong width.
    c.attributeUsageAttribute =
        ClassBuilder(image, "System", "AttributeUsageAttribute", sizeof(AttributeUsageAttribute))
            .Parent(c.attribute)
            .Sealed()
            .Field("m_attributeTarget", ByVal(c.int32), OffsetOf(&AttributeUsageAttribute::m_attributeTarget),
                   kFieldAttributePrivate)
            .Field("m_allowMultiple", ByVal(c.boolean), OffsetOf(&AttributeUsageAttribute::m_allowMultiple),
                   kFieldAttributePrivate)
            .Field("m_inherited", ByVal(c.boolean), OffsetOf(&AttributeUsageAttribute::m_inherited),
                   kFieldAttributePrivate)
            .Done();
    // The three constructors share the name .ctor and differ in their parameters alone: none, a
    // message, or a message with the error flag.
    c.obsoleteAttribute =
        ClassBuilder(image, "System", "ObsoleteAttribute", sizeof(ObsoleteAttribute))
            .Parent(c.attribute)
            .Sealed()
            .Field("_message", ByVal(c.string), OffsetOf(&ObsoleteAttribute::_message), kFieldAttributePrivate)
            .Field("_error", ByVal(c.boolean), OffsetOf(&ObsoleteAttribute::_error), kFieldAttributePrivate)
            .Method(".ctor", &InstanceInvoker<&ObsoleteAttribute_ctor>::Invoke, ByVal(c.voidClass), {})
            .Method(".ctor", &InstanceInvoker<&ObsoleteAttribute_ctor_Message>::Invoke, ByVal(c.voidClass),
                    {{"message", ByVal(c.string)}})
            .Method(".ctor", &InstanceInvoker<&ObsoleteAttribute_ctor_MessageError>::Invoke, ByVal(c.voidClass),
                    {{"message", ByVal(c.string)}, {"error", ByVal(c.boolean)}})
            .Method("get_Message", &InstanceInvoker<&ObsoleteAttribute_get_Message>::Invoke, ByVal(c.string), {})
            .Method("get_IsError", &InstanceInvoker<&ObsoleteAttribute_get_IsError>::Invoke, ByVal(c.boolean), {})
            .Done();
    // Named by the engine's table of class-library classes; nothing in the runtime uses them.
    ClassBuilder(image, "System.Runtime.CompilerServices", "FixedBufferAttribute", sizeof(Object))
        .Parent(c.attribute)
        .Sealed()
        .Done();
    ClassBuilder(image, "System", "DateTime", static_cast<uint32_t>(kObjectHeaderSize) + 8)
        .ValueType(8)
        .PointerFree()
        .Done();
    ClassBuilder delegateBuilder(image, "System", "Delegate", sizeof(Delegate));
    // Assigned before the methods are added, because Combine names Delegate as both its parameters
    // and its result. In a single chain ending in Done the member would still be null at that
    // point.
    c.delegate = delegateBuilder.GetClass();
    delegateBuilder.Abstract()
        .Method("get_Target", &InstanceInvoker<&Delegate_get_Target>::Invoke, ByVal(c.object), {})
        .Method("Combine", &StaticInvoker<&Delegate_Combine>::Invoke, ByVal(c.delegate),
                {{"a", ByVal(c.delegate)}, {"b", ByVal(c.delegate)}}, kPublicStatic)
        .Done();
    // Adds no state: it and the event handler below use the same native Delegate layout.
    c.multicastDelegate =
        ClassBuilder(image, "System", "MulticastDelegate", sizeof(Delegate)).Parent(c.delegate).Abstract().Done();
    c.unhandledExceptionEventHandler = ClassBuilder(image, "System", "UnhandledExceptionEventHandler", sizeof(Delegate))
                                           .Parent(c.multicastDelegate)
                                           .Sealed()
                                           .Done();

    // The exception member is still null while this chain runs, and the inner exception is
    // declared as System.Object in the constructor and the getter alike. ToString takes the place
    // of the root's version, which gives the class name only.
    c.exception =
        ClassBuilder(image, "System", "Exception", sizeof(Exception))
            .Method(".ctor", &InstanceInvoker<&Exception_ctor>::Invoke, ByVal(c.voidClass), {})
            .Method(".ctor", &InstanceInvoker<&Exception_ctor_Message>::Invoke, ByVal(c.voidClass),
                    {{"message", ByVal(c.string)}})
            .Method(".ctor", &InstanceInvoker<&Exception_ctor_MessageInner>::Invoke, ByVal(c.voidClass),
                    {{"message", ByVal(c.string)}, {"innerException", ByVal(c.object)}})
            .Method("get_Message", &InstanceInvoker<&Exception_get_Message>::Invoke, ByVal(c.string), {},
                    kPublicVirtual)
            .Method("get_StackTrace", &InstanceInvoker<&Exception_get_StackTrace>::Invoke, ByVal(c.string), {},
                    kPublicVirtual)
            .Method("get_InnerException", &InstanceInvoker<&Exception_get_InnerException>::Invoke, ByVal(c.object), {})
            .Method("ToString", &InstanceInvoker<&Exception_ToString>::Invoke, ByVal(c.string), {}, kPublicVirtual)
            .Done();
    c.systemException = ExceptionClass(image, "System", "SystemException", c.exception);
    c.argumentException =
        ClassBuilder(image, "System", "ArgumentException", sizeof(ArgumentException))
            .Parent(c.systemException)
            .Method(".ctor", &InstanceInvoker<&ArgumentException_ctor_MessageParam>::Invoke, ByVal(c.voidClass),
                    {{"message", ByVal(c.string)}, {"paramName", ByVal(c.string)}})
            .Method("get_ParamName", &InstanceInvoker<&ArgumentException_get_ParamName>::Invoke, ByVal(c.string), {},
                    kPublicVirtual)
            .Done();
    // Shares the native layout of ArgumentException, which is why its constructor function takes
    // that type and get_ParamName works unchanged.
    c.argumentNullException = ClassBuilder(image, "System", "ArgumentNullException", sizeof(ArgumentException))
                                  .Parent(c.argumentException)
                                  .Method(".ctor", &InstanceInvoker<&ArgumentNullException_ctor_Param>::Invoke,
                                          ByVal(c.voidClass), {{"paramName", ByVal(c.string)}})
                                  .Done();
    // Passes the larger size because the inherited paramName lies beyond the plain Exception part.
    c.argumentOutOfRangeException =
        ExceptionClass(image, "System", "ArgumentOutOfRangeException", c.argumentException, sizeof(ArgumentException));
    c.nullReferenceException = ExceptionClass(image, "System", "NullReferenceException", c.systemException);
    c.invalidCastException = ExceptionClass(image, "System", "InvalidCastException", c.systemException);
    c.indexOutOfRangeException = ExceptionClass(image, "System", "IndexOutOfRangeException", c.systemException);
    c.invalidOperationException = ExceptionClass(image, "System", "InvalidOperationException", c.systemException);
    c.notSupportedException = ExceptionClass(image, "System", "NotSupportedException", c.systemException);
    c.formatException = ExceptionClass(image, "System", "FormatException", c.systemException);
    c.overflowException = ExceptionClass(image, "System", "OverflowException", c.systemException);
    c.outOfMemoryException = ExceptionClass(image, "System", "OutOfMemoryException", c.systemException);
    // This and the next class are kept in locals, as they are needed here only as links:
    // MissingMethodException derives from MissingMemberException, that from MemberAccessException,
    // and that from SystemException.
    Class* memberAccess = ExceptionClass(image, "System", "MemberAccessException", c.systemException);
    Class* missingMember = ExceptionClass(image, "System", "MissingMemberException", memberAccess);
    c.missingMethodException = ExceptionClass(image, "System", "MissingMethodException", missingMember);
    // The result is dropped, so Corlib() has no member for this class; the same goes for the three
    // below it.
    ExceptionClass(image, "System", "ArrayTypeMismatchException", c.systemException);
    ExceptionClass(image, "System", "DivideByZeroException", c.systemException);
    // Derives from InvalidOperationException, so a handler for that class catches this one too.
    ExceptionClass(image, "System", "ObjectDisposedException", c.invalidOperationException);
    ExceptionClass(image, "System", "NotImplementedException", c.systemException);
    c.keyNotFoundException =
        ExceptionClass(image, "System.Collections.Generic", "KeyNotFoundException", c.systemException);
    // Derives from Exception directly, as does TargetInvocationException; a handler for
    // SystemException catches neither.
    c.targetParameterCountException =
        ExceptionClass(image, "System.Reflection", "TargetParameterCountException", c.exception);
    ExceptionClass(image, "System.Reflection", "TargetInvocationException", c.exception);
    c.synchronizationLockException =
        ExceptionClass(image, "System.Threading", "SynchronizationLockException", c.systemException);
}
} // namespace osk
