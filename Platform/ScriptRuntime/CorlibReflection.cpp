// The class library's reflection: methods found through their type and invoked with boxed
// arguments, custom attributes of types, and stack traces of script frames.
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassLibraryParts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace osk
{
namespace
{
// Script calls enter through the invokers that DefineCorlibReflection registers, and native code
// uses the exported functions outside the unnamed namespace. Method and constructor objects are
// thin wrappers around a runtime Method pointer, and their getters read that method on demand.
// Lookups walk from a class to its parents, and both MethodInfo.Invoke and Type.InvokeMember end
// in InvokeReflected. A stack trace instead copies the script stack into managed frame objects
// when it is created. The class pointers below are shared by the allocating functions, so
// DefineCorlibReflection must run before any of these objects is made.
constexpr uint16_t kInstance = kMethodAttributePublic;
constexpr uint16_t kVirtual = kMethodAttributePublic | kMethodAttributeVirtual;
constexpr uint16_t kPublicStatic = kMethodAttributePublic | kMethodAttributeStatic;

Class* s_MethodInfo;
Class* s_ConstructorInfo;
Class* s_ParameterInfo;
Class* s_StackFrame;

// MethodInfo and ConstructorInfo objects share this layout, which lets the same name, declaring
// type and parameter functions serve both. The pointer refers to runtime metadata and not to a
// managed object, so it is assigned without StoreReference and both classes are registered as
// PointerFree.
struct MethodInfoObject : Object
{
    const Method* method;
};
OSK_SCRIPT_CLASS(MethodInfoObject);

// A parameter is identified by its method and zero-based position, and its name and type are
// looked up when asked for. MethodInfo_GetParameters takes the position from a loop over the
// parameter count, which keeps it a valid index into method->parameters.
struct ParameterInfoObject : Object
{
    const Method* method;
    int32_t position;
};
OSK_SCRIPT_CLASS(ParameterInfoObject);

// The method here is a managed reference, unlike the raw pointer in MethodInfoObject, so it is
// written with StoreReference and declared as a field at registration. It is null for a frame
// whose method is unknown.
struct StackFrameObject : Object
{
    MethodInfoObject* method;
};
OSK_SCRIPT_CLASS(StackFrameObject);

// Readers treat a null frames array as an empty trace.
struct StackTraceObject : Object
{
    Array* frames;
};
OSK_SCRIPT_CLASS(StackTraceObject);

// Null in gives null out, so lookups can pass their result straight through and a missing method
// reaches the script as null. Each call allocates a new wrapper, even for the same method.
MethodInfoObject* NewMethodInfo(const Method* method)
{
    if (method == nullptr)
        return nullptr;
    MethodInfoObject* info = static_cast<MethodInfoObject*>(AllocateObject(s_MethodInfo));
    info->method = method;
    return info;
}

// Matches on the name alone, from the most derived class upwards, so an override is found before
// the method it replaces. Among overloads in one class the first in the methods list wins, and
// neither access nor static is considered. No match gives null.
MethodInfoObject* Type_GetMethod(ReflectionType* self, String* name)
{
    if (name == nullptr)
        RaiseArgumentNullException("name");
    const std::string wanted = ToUtf8(name);
    for (const Class* current = self->klass; current != nullptr; current = current->parent)
    {
        for (const Method* method : current->methods)
        {
            if (wanted == method->name)
                return NewMethodInfo(method);
        }
    }
    return nullptr;
}

// The usage that governs an attribute class: the AttributeUsageAttribute of the class or of its
// nearest base carrying one; without one, inherited and single.
struct AttributeUsage
{
    bool allowMultiple = false;
    bool inherited = true;
};

// The nearest class with a usage record decides alone; records further up are not merged with it.
// The two flags are copied out, so the caller does not depend on the temporary attribute object.
AttributeUsage GetAttributeUsage(const Class* attributeClass)
{
    for (const Class* current = attributeClass; current != nullptr; current = current->parent)
    {
        for (const CustomAttribute& entry : current->customAttributes.entries)
        {
            if (entry.klass != Corlib().attributeUsageAttribute)
                continue;
            // The flags exist only after the record's initializer has run, so an attribute object
            // has to be built in order to read them.
            const AttributeUsageAttribute* usage = static_cast<AttributeUsageAttribute*>(NewCustomAttribute(entry));
            return {usage->m_allowMultiple, usage->m_inherited};
        }
    }
    return {};
}

// The attribute records of the class (and with inherit, of its bases) that are of the attribute
// class: a base's record counts when its class is inherited, and, for a class that allows one
// instance only, when no class below already carried one.
std::vector<const CustomAttribute*> FindCustomAttributes(const Class* klass, const Class* attributeClass, bool inherit)
{
    // Suppose C derives from B and B from A, and each carries the same inherited, single-instance
    // attribute. C's record is kept and those of B and A are hidden, giving one result; with
    // allowMultiple all three are returned. If C has none, B's record is kept and hides A's.
    std::vector<const CustomAttribute*> found;
    std::vector<const Class*> seenSingle;
    // Without inherit the loop ends after the class itself.
    for (const Class* current = klass; current != nullptr; current = inherit ? current->parent : nullptr)
    {
        const bool base = current != klass;
        // Collected apart from seenSingle and merged after the class is done, so that several
        // records on one class never hide each other; only records from classes further down can
        // hide.
        std::vector<const Class*> seenHere;
        for (const CustomAttribute& entry : current->customAttributes.entries)
        {
            if (!IsSubclassOf(entry.klass, attributeClass, false))
                continue;
            // The usage is consulted for bases only. Records on the class asked about count
            // whatever their usage says.
            if (base)
            {
                const AttributeUsage usage = GetAttributeUsage(entry.klass);
                if (!usage.inherited)
                    continue;
                if (!usage.allowMultiple)
                {
                    bool hidden = false;
                    // Hiding compares the exact class of the record and not the class asked for.
                    // When a common base attribute is requested, two different attributes derived
                    // from it do not hide each other.
                    for (const Class* seen : seenSingle)
                        hidden = hidden || seen == entry.klass;
                    if (hidden)
                        continue;
                }
            }
            // These are addresses inside the class's own entries, so the result stays valid only
            // while those entries are not moved.
            found.push_back(&entry);
            seenHere.push_back(entry.klass);
        }
        seenSingle.insert(seenSingle.end(), seenHere.begin(), seenHere.end());
    }
    return found;
}

Class* AttributeClassArgument(ReflectionType* attributeType)
{
    if (attributeType == nullptr)
        RaiseArgumentNullException("attributeType");
    return attributeType->klass;
}

Array* Type_GetCustomAttributes(ReflectionType* self, ReflectionType* attributeType, bool inherit)
{
    return GetCustomAttributes(self->klass, AttributeClassArgument(attributeType), inherit);
}

bool Type_IsDefined(ReflectionType* self, ReflectionType* attributeType, bool inherit)
{
    return IsAttributeDefined(self->klass, AttributeClassArgument(attributeType), inherit);
}

// The classes of a Type[] argument; a null element raises ArgumentNullException.
std::vector<Class*> ClassesOf(Array* types)
{
    if (types == nullptr)
        RaiseArgumentNullException("types");
    // The order of the array is kept, since callers match these classes to parameters or type
    // arguments by position. An empty array gives an empty list.
    std::vector<Class*> classes;
    for (uintptr_t i = 0; i < types->length; ++i)
    {
        Class* klass = GetClassFromTypeObject(ArrayElements<Object*>(types)[i]);
        if (klass == nullptr)
            RaiseArgumentNullException("types");
        classes.push_back(klass);
    }
    return classes;
}

// The unnamed parameters, binder and modifiers, are accepted for the signature and ignored. The
// flags go to FindMethod unchanged, and the selection is made there from the name, the flags and
// the exact list of classes.
MethodInfoObject* Type_GetMethodWithTypes(ReflectionType* self, String* name, int32_t flags, Object*, Array* types,
                                          Array*)
{
    if (name == nullptr)
        RaiseArgumentNullException("name");
    const std::vector<Class*> classes = ClassesOf(types);
    return NewMethodInfo(FindMethod(self->klass, ToUtf8(name), flags, &classes));
}

ReflectionType* Type_GetType(String* name, bool throwOnError)
{
    if (name == nullptr)
        RaiseArgumentNullException("typeName");
    Class* klass = FindClassByName(ToUtf8(name));
    // An unknown name raises only when throwOnError is set; otherwise the null class is passed on
    // to GetTypeObject.
    if (klass == nullptr && throwOnError)
        Raise(CreateException(nullptr, "System", "TypeLoadException",
                              ("Could not load type '" + ToUtf8(name) + "'.").c_str()));
    return GetTypeObject(klass);
}

ReflectionType* Type_MakeGenericType(ReflectionType* self, Array* arguments)
{
    // Checked here so that a null array is reported under this method's own parameter name;
    // ClassesOf would call it types.
    if (arguments == nullptr)
        RaiseArgumentNullException("typeArguments");
    return GetTypeObject(MakeGenericClass(self->klass, ClassesOf(arguments)));
}

Object* Type_GetConstructor(ReflectionType* self, Array* types)
{
    return NewConstructorInfoObject(FindConstructor(self->klass, ClassesOf(types)));
}

bool Type_get_IsPrimitive(ReflectionType* self)
{
    return IsPrimitiveClass(self->klass);
}

Object* ConstructorInfo_Invoke(MethodInfoObject* self, Array* parameters)
{
    // A null array stands for no arguments, so the element pointer and the count must be chosen
    // together: null goes with 0.
    return InvokeConstructor(self->method, parameters != nullptr ? ArrayElements<Object*>(parameters) : nullptr,
                             parameters != nullptr ? static_cast<int32_t>(parameters->length) : 0);
}

// Builds new ParameterInfo objects on each call, in declaration order. The method pointer and
// position are plain data, but the array slot holds a managed reference and so needs
// StoreReference.
Array* MethodInfo_GetParameters(MethodInfoObject* self)
{
    const int32_t count = self->method->GetParameterCount();
    Array* parameters = NewArray(s_ParameterInfo, count);
    for (int32_t i = 0; i < count; ++i)
    {
        ParameterInfoObject* parameter = static_cast<ParameterInfoObject*>(AllocateObject(s_ParameterInfo));
        parameter->method = self->method;
        parameter->position = i;
        StoreReference(&ArrayElements<Object*>(parameters)[i], static_cast<Object*>(parameter));
    }
    return parameters;
}

// Two lookups of one method give two wrappers, so equality compares the Method pointers they hold.
// The class test comes first because it is what makes the cast valid; it also keeps a MethodInfo
// and a ConstructorInfo unequal.
bool MethodInfo_Equals(MethodInfoObject* self, Object* other)
{
    return other != nullptr && other->klass == self->klass &&
           static_cast<MethodInfoObject*>(other)->method == self->method;
}

// Hashes the same pointer that MethodInfo_Equals compares, so equal wrappers have equal hashes;
// change the two together.
int32_t MethodInfo_GetHashCode(MethodInfoObject* self)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(self->method);
    // Drops the low three bits, which alignment tends to leave zero, and folds the upper address
    // bits into the 32 that survive the cast. Address 0x800000040 gives 0x100000008 ^ 1 =
    // 0x100000009, which is cut to 9. The shift by 35 relies on 64-bit addresses.
    return static_cast<int32_t>((address >> 3) ^ (address >> 35));
}

ReflectionType* ParameterInfo_get_ParameterType(ParameterInfoObject* self)
{
    // Only the class is reported, so a by-reference parameter shows the same type as a by-value
    // one.
    return GetTypeObject(self->method->parameters[static_cast<size_t>(self->position)].type->klass);
}

String* ParameterInfo_get_Name(ParameterInfoObject* self)
{
    return NewString(self->method->parameters[static_cast<size_t>(self->position)].name);
}

// Only the type and the method are required here; the target is passed on as it is, null included.
Delegate* Delegate_CreateDelegate(ReflectionType* type, Object* target, MethodInfoObject* method)
{
    if (type == nullptr)
        RaiseArgumentNullException("type");
    if (method == nullptr)
        RaiseArgumentNullException("method");
    return CreateDelegate(type->klass, target, method->method);
}

Delegate* Delegate_Remove(Delegate* source, Delegate* value)
{
    return RemoveDelegate(source, value);
}

MethodInfoObject* Delegate_get_Method(Delegate* self)
{
    return NewMethodInfo(self->method);
}

String* MethodInfo_get_Name(MethodInfoObject* self)
{
    return NewString(self->method->name);
}
ReflectionType* MethodInfo_get_DeclaringType(MethodInfoObject* self)
{
    return GetTypeObject(self->method->klass);
}
// Runs a method found by reflection: virtual dispatch on the target, boxed arguments converted,
// and what the method raised wrapped in TargetInvocationException.
Object* InvokeReflected(const Method* method, Object* target, Array* parameters)
{
    // For a static method the target is neither checked nor dispatched on; it is passed along
    // unchanged.
    void* receiver = target;
    if (!method->IsStatic())
    {
        if (target == nullptr)
            Raise(CreateException(nullptr, "System.Reflection", "TargetException",
                                  "Non-static method requires a target."));
        // This must precede the virtual lookup, which is only meaningful for a target whose class
        // has the method.
        if (IsInstance(target, method->klass) == nullptr)
            Raise(
                CreateException(nullptr, "System.Reflection", "TargetException", "Object does not match target type."));
        // Dispatch has to come before the value type test, because the method found decides what
        // receiver it expects. If a struct overrides a method of object, the result belongs to the
        // struct and takes a pointer to the unboxed value; if it does not, the method still
        // belongs to a reference class and takes the box itself.
        method = GetVirtualMethod(target->klass, method);
        if (method->klass->valueType)
            receiver = Unbox(target);
    }
    const int32_t count = parameters != nullptr ? static_cast<int32_t>(parameters->length) : 0;
    // What the method raises comes back through this pointer, which gives the function the chance
    // to wrap it before the script sees it.
    Object* exception = nullptr;
    Object* result = InvokeConvertArgs(
        method, receiver, parameters != nullptr ? ArrayElements<Object*>(parameters) : nullptr, count, &exception);
    if (exception != nullptr)
        RaiseInvocationFailure(exception);
    return result;
}

Object* MethodInfo_Invoke(MethodInfoObject* self, Object* target, Array* parameters)
{
    return InvokeReflected(self->method, target, parameters);
}

// System.Reflection.BindingFlags bits that member invocation reads.
constexpr int32_t kBindingInstance = 4;
constexpr int32_t kBindingStatic = 8;
constexpr int32_t kBindingPublic = 16;
constexpr int32_t kBindingNonPublic = 32;
constexpr int32_t kBindingInvokeMethod = 256;
// Parallel to kBindingFlagNames, and its elements are the storage handed to the enumeration's
// static fields. FlattenHierarchy (64) is defined for scripts, but Type_InvokeMember does not read
// it and walks the bases in any case.
const int32_t kBindingFlagValues[] = {0,  kBindingInstance,    kBindingStatic, kBindingPublic, kBindingNonPublic,
                                      64, kBindingInvokeMethod};
const char* const kBindingFlagNames[] = {"Default",   "Instance",         "Static",      "Public",
                                         "NonPublic", "FlattenHierarchy", "InvokeMethod"};

bool IsPublicMethod(const Method* method)
{
    // The low three bits hold one access level as a number, not separate flags, so they are masked
    // and compared as a whole. Testing for shared bits could take another level for public.
    return (method->flags & 0x7) == kMethodAttributePublic;
}

// Whether each argument can be passed to its parameter, by the rules of InvokeConvertArgs: a
// value parameter takes a boxed value of its class (an enumeration and its underlying type stand
// for each other), a reference parameter null or an instance of its class.
bool ArgumentsFit(const Method* method, Array* args)
{
    // The array must be non-null and hold at least as many elements as the method has parameters.
    // Type_InvokeMember ensures this by comparing the counts first and skipping the call when
    // there are no arguments.
    for (int32_t i = 0; i < method->GetParameterCount(); ++i)
    {
        const Type* type = method->parameters[static_cast<size_t>(i)].type;
        const Class* parameterClass = type->klass;
        Object* argument = ArrayElements<Object*>(args)[i];
        // By-reference parameters are not judged here; any argument is let through to the
        // invocation.
        if (type->byRef)
            continue;
        if (!parameterClass->valueType)
        {
            // Null fits any reference parameter, and a parameter of type object takes every
            // argument without a class check.
            if (argument != nullptr && parameterClass != Corlib().object &&
                !IsSubclassOf(argument->klass, parameterClass, true))
                return false;
            continue;
        }
        if (argument == nullptr)
            return false;
        // A boxed int32 fits a SeekOrigin parameter and a boxed SeekOrigin fits an int32 one. A
        // SeekOrigin does not fit a BindingFlags parameter although both rest on int32, and
        // nothing is widened: a boxed int32 does not fit an int64.
        if (argument->klass != parameterClass &&
            !(parameterClass->enumType && argument->klass == parameterClass->elementClass) &&
            !(argument->klass->enumType && argument->klass->elementClass == parameterClass))
            return false;
    }
    return true;
}

// Type.InvokeMember for methods: the first method of the name, in the type and then its bases,
// that the binding flags admit (instance or static, public or non-public) and whose parameters
// take the arguments.
Object* Type_InvokeMember(ReflectionType* self, String* name, int32_t invokeAttr, Object* /*binder*/, Object* target,
                          Array* args, Array* /*modifiers*/, Object* /*culture*/, Array* /*namedParameters*/)
{
    if (name == nullptr)
        RaiseArgumentNullException("name");
    // The flag must be present even though methods are the only members handled, so a request for
    // another kind of member raises instead of finding a method of that name.
    if ((invokeAttr & kBindingInvokeMethod) == 0)
        RaiseArgumentException("Only method invocation is supported.", "invokeAttr");
    const std::string wanted = ToUtf8(name);
    const int32_t count = args != nullptr ? static_cast<int32_t>(args->length) : 0;
    for (const Class* current = self->klass; current != nullptr; current = current->parent)
    {
        for (const Method* method : current->methods)
        {
            // Generic definitions are passed over because this call supplies no type arguments for
            // them. Comparing the counts here is also what allows ArgumentsFit to index the array.
            if (wanted != method->name || method->genericDefinition || method->GetParameterCount() != count)
                continue;
            // A method must be admitted by one bit of each pair. InvokeMethod, Public and Static
            // make 256 + 16 + 8 = 280, which admits public static methods only; leaving out both
            // Instance and Static admits nothing.
            if ((invokeAttr & (method->IsStatic() ? kBindingStatic : kBindingInstance)) == 0 ||
                (invokeAttr & (IsPublicMethod(method) ? kBindingPublic : kBindingNonPublic)) == 0)
                continue;
            // With a count of zero args may be null, so it must not be read.
            if (count != 0 && !ArgumentsFit(method, args))
                continue;
            // The first method that fits is taken, with no ranking of overloads: if F(object) is
            // listed before F(string), a string argument goes to F(object). A static method gets a
            // null target whatever the caller passed.
            return InvokeReflected(method, method->IsStatic() ? nullptr : target, args);
        }
    }
    Raise(
        CreateMissingMethodException(("Method '" + GetFullName(self->klass) + "." + wanted + "' not found.").c_str()));
}

// Copies the current script stack, leaving out the innermost skipFrames frames. With a depth of 5
// and 1 skipped, four frames are stored and element 0 describes stack frame 1. Skipping as many
// frames as there are, or more, gives an empty array.
void FillStackTrace(StackTraceObject* self, int32_t skipFrames)
{
    const int32_t depth = GetStackDepth();
    const int32_t count = depth > skipFrames ? depth - skipFrames : 0;
    Array* frames = NewArray(s_StackFrame, count);
    // Stored before the loop so that the array is reachable through self while the loop goes on
    // allocating.
    StoreReference(&self->frames, frames);
    for (int32_t i = 0; i < count; ++i)
    {
        StackFrameObject* frame = static_cast<StackFrameObject*>(AllocateObject(s_StackFrame));
        // A stack frame without a method leaves this reference null, and the readers below allow
        // for that.
        StoreReference(&frame->method, NewMethodInfo(GetStackFrame(i + skipFrames)));
        StoreReference(&ArrayElements<Object*>(frames)[i], static_cast<Object*>(frame));
    }
}

void StackTrace_ctor(StackTraceObject* self)
{
    // Frame 0 is this constructor's own frame.
    FillStackTrace(self, 1);
}
int32_t StackTrace_get_FrameCount(StackTraceObject* self)
{
    return self->frames != nullptr ? static_cast<int32_t>(self->frames->length) : 0;
}
// An index outside the trace, negative ones included, gives null and raises nothing.
StackFrameObject* StackTrace_GetFrame(StackTraceObject* self, int32_t index)
{
    if (self->frames == nullptr || index < 0 || static_cast<uintptr_t>(index) >= self->frames->length)
        return nullptr;
    return static_cast<StackFrameObject*>(ArrayElements<Object*>(self->frames)[index]);
}
// Writes one line per frame, each ending in a newline, so an empty trace gives an empty string.
// The frame itself needs no null check, since the index stays below the count and FillStackTrace
// fills every element.
String* StackTrace_ToString(StackTraceObject* self)
{
    std::string text;
    for (int32_t i = 0; i < StackTrace_get_FrameCount(self); ++i)
    {
        const MethodInfoObject* method = StackTrace_GetFrame(self, i)->method;
        text += "  at " + FormatMethod(method != nullptr ? method->method : nullptr) + "\n";
    }
    return NewString(text);
}
MethodInfoObject* StackFrame_GetMethod(StackFrameObject* self)
{
    return self->method;
}
} // namespace

Object* NewMethodInfoObject(const Method* method)
{
    return NewMethodInfo(method);
}

// The counterpart of NewMethodInfo for constructors, differing only in the class of the wrapper.
// That class is what gives scripts the Invoke that creates an object instead of the one that takes
// a target.
Object* NewConstructorInfoObject(const Method* constructor)
{
    if (constructor == nullptr)
        return nullptr;
    MethodInfoObject* info = static_cast<MethodInfoObject*>(AllocateObject(s_ConstructorInfo));
    info->method = constructor;
    return info;
}

Class* GetConstructorInfoClass()
{
    return s_ConstructorInfo;
}

// Works for MethodInfo and ConstructorInfo objects alike because of their shared layout. The cast
// is not checked, so the caller must pass one of these two or null.
const Method* GetMethodOfMethodInfo(Object* methodInfo)
{
    return methodInfo != nullptr ? static_cast<MethodInfoObject*>(methodInfo)->method : nullptr;
}

Class* GetMethodInfoClass()
{
    return s_MethodInfo;
}

// Builds a new attribute on each call. No script constructor is invoked here; the record's
// initializer fills in the object, and without one it stays as allocated.
Object* NewCustomAttribute(const CustomAttribute& entry)
{
    Object* attribute = AllocateObject(entry.klass);
    if (entry.initialize != nullptr)
        entry.initialize(attribute);
    return attribute;
}

Array* GetCustomAttributes(const Class* klass, Class* attributeClass, bool inherit)
{
    const std::vector<const CustomAttribute*> found = FindCustomAttributes(klass, attributeClass, inherit);
    // The elements have the attribute class as their declared type, so although scripts see the
    // result as object[], it can be cast to an array of that attribute.
    Array* attributes = NewArray(attributeClass, static_cast<int64_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetArrayElement(attributes, static_cast<int64_t>(i), NewCustomAttribute(*found[i]));
    return attributes;
}

// Uses the same search as GetCustomAttributes, so the two agree on inheritance and hiding, but
// does not build the attributes it finds.
bool IsAttributeDefined(const Class* klass, const Class* attributeClass, bool inherit)
{
    return !FindCustomAttributes(klass, attributeClass, inherit).empty();
}

void DefineCorlibReflection(Image& image)
{
    const CorlibClasses& c = Corlib();
    Class* memberInfo = ClassBuilder(image, "System.Reflection", "MemberInfo", sizeof(Object)).Abstract().Done();
    Class* methodBase =
        ClassBuilder(image, "System.Reflection", "MethodBase", sizeof(Object)).Parent(memberInfo).Abstract().Done();
    // This builder stays open while ParameterInfo is defined, because the signature of
    // GetParameters needs an array of that class.
    ClassBuilder methodInfo(image, "System.Reflection", "MethodInfo", sizeof(MethodInfoObject));
    s_MethodInfo = methodInfo.GetClass();
    s_ParameterInfo =
        ClassBuilder(image, "System.Reflection", "ParameterInfo", sizeof(ParameterInfoObject))
            .PointerFree()
            .Method("get_ParameterType", &InstanceInvoker<&ParameterInfo_get_ParameterType>::Invoke, ByVal(c.type), {},
                    kVirtual)
            .Method("get_Name", &InstanceInvoker<&ParameterInfo_get_Name>::Invoke, ByVal(c.string), {}, kVirtual)
            .Done();
    methodInfo.Parent(methodBase)
        .PointerFree()
        .Method("get_Name", &InstanceInvoker<&MethodInfo_get_Name>::Invoke, ByVal(c.string), {}, kVirtual)
        .Method("get_DeclaringType", &InstanceInvoker<&MethodInfo_get_DeclaringType>::Invoke, ByVal(c.type), {},
                kVirtual)
        .Method("Invoke", &InstanceInvoker<&MethodInfo_Invoke>::Invoke, ByVal(c.object),
                {{"obj", ByVal(c.object)}, {"parameters", ByVal(GetArrayClass(c.object, 1))}}, kVirtual)
        .Method("GetParameters", &InstanceInvoker<&MethodInfo_GetParameters>::Invoke,
                ByVal(GetArrayClass(s_ParameterInfo, 1)), {}, kVirtual)
        .Method("Equals", &InstanceInvoker<&MethodInfo_Equals>::Invoke, ByVal(c.boolean), {{"obj", ByVal(c.object)}},
                kVirtual)
        .Method("GetHashCode", &InstanceInvoker<&MethodInfo_GetHashCode>::Invoke, ByVal(c.int32), {}, kVirtual)
        .Done();
    // The enumeration's class is needed before its fields are added, since each field has the
    // enumeration itself as its type.
    ClassBuilder bindingFlags(image, "System.Reflection", "BindingFlags", sizeof(Object) + 4);
    bindingFlags.Enum(c.int32).Sealed();
    const Type* bindingFlagsType = ByVal(bindingFlags.GetClass());
    for (size_t i = 0; i < sizeof(kBindingFlagValues) / sizeof(kBindingFlagValues[0]); ++i)
        bindingFlags.StaticField(kBindingFlagNames[i], bindingFlagsType, const_cast<int32_t*>(&kBindingFlagValues[i]),
                                 kEnumValueAttributes);
    bindingFlags.Done();
    const Type* objectArray = ByVal(GetArrayClass(c.object, 1));
    // Passing an existing class adds methods to it. Type is extended here and again below, because
    // the second group's signatures need ConstructorInfo, Binder and ParameterModifier, which are
    // defined in between.
    ClassBuilder(c.type)
        .Method("GetMethod", &InstanceInvoker<&Type_GetMethod>::Invoke, ByVal(s_MethodInfo),
                {{"name", ByVal(c.string)}}, kInstance)
        .Method("InvokeMember", &InstanceInvoker<&Type_InvokeMember>::Invoke, ByVal(c.object),
                {{"name", ByVal(c.string)},
                 {"invokeAttr", bindingFlagsType},
                 {"binder", ByVal(c.object)},
                 {"target", ByVal(c.object)},
                 {"args", objectArray},
                 {"modifiers", objectArray},
                 {"culture", ByVal(c.object)},
                 {"namedParameters", ByVal(GetArrayClass(c.string, 1))}},
                kInstance)
        .Method("GetCustomAttributes", &InstanceInvoker<&Type_GetCustomAttributes>::Invoke,
                ByVal(GetArrayClass(c.object, 1)), {{"attributeType", ByVal(c.type)}, {"inherit", ByVal(c.boolean)}},
                kVirtual)
        .Method("IsDefined", &InstanceInvoker<&Type_IsDefined>::Invoke, ByVal(c.boolean),
                {{"attributeType", ByVal(c.type)}, {"inherit", ByVal(c.boolean)}}, kVirtual)
        .Done();
    // Registered with the size of MethodInfoObject and bound to the MethodInfo functions, except
    // for Invoke, which takes no target.
    s_ConstructorInfo =
        ClassBuilder(image, "System.Reflection", "ConstructorInfo", sizeof(MethodInfoObject))
            .Parent(methodBase)
            .PointerFree()
            .Method("get_Name", &InstanceInvoker<&MethodInfo_get_Name>::Invoke, ByVal(c.string), {}, kVirtual)
            .Method("get_DeclaringType", &InstanceInvoker<&MethodInfo_get_DeclaringType>::Invoke, ByVal(c.type), {},
                    kVirtual)
            .Method("Invoke", &InstanceInvoker<&ConstructorInfo_Invoke>::Invoke, ByVal(c.object),
                    {{"parameters", ByVal(GetArrayClass(c.object, 1))}}, kInstance)
            .Method("GetParameters", &InstanceInvoker<&MethodInfo_GetParameters>::Invoke,
                    ByVal(GetArrayClass(s_ParameterInfo, 1)), {}, kVirtual)
            .Done();
    // Binder and ParameterModifier serve to give GetMethod its full signature; the native function
    // ignores both arguments.
    Class* binder = ClassBuilder(image, "System.Reflection", "Binder", sizeof(Object)).Abstract().Done();
    Class* parameterModifier = ClassBuilder(image, "System.Reflection", "ParameterModifier",
                                            static_cast<uint32_t>(kObjectHeaderSize) + sizeof(void*))
                                   .ValueType(sizeof(void*))
                                   .Done();
    const Type* types = ByVal(GetArrayClass(c.type, 1));
    ClassBuilder(c.type)
        .Method("GetMethod", &InstanceInvoker<&Type_GetMethodWithTypes>::Invoke, ByVal(s_MethodInfo),
                {{"name", ByVal(c.string)},
                 {"bindingAttr", ByVal(c.int32)},
                 {"binder", ByVal(binder)},
                 {"types", types},
                 {"modifiers", ByVal(GetArrayClass(parameterModifier, 1))}},
                kInstance)
        .Method("GetType", &StaticInvoker<&Type_GetType>::Invoke, ByVal(c.type),
                {{"typeName", ByVal(c.string)}, {"throwOnError", ByVal(c.boolean)}}, kPublicStatic)
        .Method("MakeGenericType", &InstanceInvoker<&Type_MakeGenericType>::Invoke, ByVal(c.type),
                {{"typeArguments", types}}, kInstance)
        .Method("GetConstructor", &InstanceInvoker<&Type_GetConstructor>::Invoke, ByVal(s_ConstructorInfo),
                {{"types", types}}, kInstance)
        .Method("get_IsPrimitive", &InstanceInvoker<&Type_get_IsPrimitive>::Invoke, ByVal(c.boolean), {}, kInstance)
        .Done();
    ClassBuilder(c.delegate)
        .Method("CreateDelegate", &StaticInvoker<&Delegate_CreateDelegate>::Invoke, ByVal(c.delegate),
                {{"type", ByVal(c.type)}, {"firstArgument", ByVal(c.object)}, {"method", ByVal(s_MethodInfo)}},
                kPublicStatic)
        .Method("Remove", &StaticInvoker<&Delegate_Remove>::Invoke, ByVal(c.delegate),
                {{"source", ByVal(c.delegate)}, {"value", ByVal(c.delegate)}}, kPublicStatic)
        .Method("get_Method", &InstanceInvoker<&Delegate_get_Method>::Invoke, ByVal(s_MethodInfo), {}, kInstance)
        .Done();
    // InvokeReflected raises TargetException and Type_GetType raises TypeLoadException.
    ExceptionClassFor(image, "System.Reflection", "TargetException");
    ExceptionClassFor(image, "System.Reflection", "AmbiguousMatchException");
    ExceptionClassFor(image, "System", "TypeLoadException");

    // StackFrame must come before StackTrace, whose frames field and GetFrame refer to it. Neither
    // is PointerFree: both hold managed references, declared as fields at their native offsets.
    ClassBuilder frame(image, "System.Diagnostics", "StackFrame", sizeof(StackFrameObject));
    s_StackFrame = frame.GetClass();
    frame.Field("method", ByVal(s_MethodInfo), OffsetOf(&StackFrameObject::method), kFieldAttributePrivate)
        .Method("GetMethod", &InstanceInvoker<&StackFrame_GetMethod>::Invoke, ByVal(s_MethodInfo), {}, kVirtual)
        .Done();
    ClassBuilder(image, "System.Diagnostics", "StackTrace", sizeof(StackTraceObject))
        .Field("frames", ByVal(GetArrayClass(s_StackFrame, 1)), OffsetOf(&StackTraceObject::frames),
               kFieldAttributePrivate)
        .Method(".ctor", &InstanceInvoker<&StackTrace_ctor>::Invoke, ByVal(c.voidClass), {}, kInstance)
        .Method("get_FrameCount", &InstanceInvoker<&StackTrace_get_FrameCount>::Invoke, ByVal(c.int32), {}, kVirtual)
        .Method("GetFrame", &InstanceInvoker<&StackTrace_GetFrame>::Invoke, ByVal(s_StackFrame),
                {{"index", ByVal(c.int32)}}, kVirtual)
        .Method("ToString", &InstanceInvoker<&StackTrace_ToString>::Invoke, ByVal(c.string), {}, kVirtual)
        .Done();
}

// Creates a trace from native code without running the script constructor. There is therefore no
// constructor frame to leave out, and 0 keeps the innermost script frame; negative values count as
// 0. The class is found by name, so it must already be registered.
Object* NewStackTrace(int32_t skipFrames)
{
    Class* const stackTraceClass = FindClass(FindImage(kCorlibImageName), "System.Diagnostics", "StackTrace");
    StackTraceObject* trace = static_cast<StackTraceObject*>(AllocateObject(stackTraceClass));
    FillStackTrace(trace, skipFrames > 0 ? skipFrames : 0);
    return trace;
}

int32_t GetStackTraceFrameCount(Object* stackTrace)
{
    return stackTrace != nullptr ? StackTrace_get_FrameCount(static_cast<StackTraceObject*>(stackTrace)) : 0;
}

// Gives null alike for a null trace, an index out of range and a frame without a method, so a
// caller that must tell them apart has to check the frame count first.
const Method* GetStackTraceFrameMethod(Object* stackTrace, int32_t index)
{
    if (stackTrace == nullptr)
        return nullptr;
    StackFrameObject* frame = StackTrace_GetFrame(static_cast<StackTraceObject*>(stackTrace), index);
    return frame != nullptr && frame->method != nullptr ? frame->method->method : nullptr;
}
} // namespace osk
