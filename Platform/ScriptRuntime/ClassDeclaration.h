#pragma once
// Script classes declared once. The struct says what the class holds and does, in plain C++;
// one declaration block in its source names the members the runtime sees. Everything else
// follows from the C++ declarations: the layout (sizes, offsets), the types of fields,
// parameters and results, the invoker thunks, the parent, the virtual slots (in the declared
// order), and the checks that keep the class fit for the collector's heap.
//
//   // Walker.h
//   struct Walker : TevraEngine::ScriptBehaviour
//   {
//       OSK_CLASS(TevraEngine::ScriptBehaviour);
//       float speed;                              // a serialized field
//       osk::Ref<TevraEngine::GameObject> target; // stores pass the write barrier
//       osk::Event<int32_t> landed;               // handlers called in subscription order
//
//       void Update();                            // a message the engine sends
//       osk::Routine Patrol(float pause);         // a coroutine (co_yield a wait instruction)
//       void Land(int32_t height);
//   };
//
//   // Walker.cpp
//   OSK_DEFINE_CLASS(Walker, "Game.dll", "Game")
//   {
//       OSK_FIELD(speed);
//       OSK_FIELD(target);
//       OSK_FIELD(landed);
//       OSK_MESSAGE(Update);
//       OSK_METHOD(Patrol, "pause");
//       OSK_METHOD(Land, "height", osk::kVirtual);
//   }
//
// Members:
//   OSK_FIELD(name, options...)             an instance field, or a static data member; an event
//                                           field also gets the methods add_name and remove_name
//                                           (taking the handler) that script code subscribes with
//   OSK_METHOD(name, options...)            a member function (instance), a static member
//                                           function (static); parameter names are strings
//                                           among the options, in order
//   OSK_METHOD_NAMED("script name", name, options...)  a method whose script name is no C++
//                                           name (".ctor", ".cctor")
//   OSK_OVERLOAD(name, type, options...)    one of several functions of that name: type is the
//                                           function pointer type, e.g. void (Walker::*)(float)
//   OSK_MESSAGE(name)                       a private method that the engine calls by name; its
//                                           signature is checked against what the engine sends
//   OSK_ABSTRACT(name, options...)          an abstract (virtual, bodiless) method
//   OSK_GENERIC_METHOD(name, R(A...), options...)  an open generic method compiled scripts
//                                           instantiate (no body here)
// Options: osk::kPrivate, osk::kNotSerialized, osk::kInitOnly, osk::kVirtual, osk::kReceiverFirst (a static
// function whose first parameter is the receiver is an instance method), osk::kOut (by-reference
// parameters are out parameters), osk::WithAttribute(getter), osk::TypeIs(getter) (a field's or
// result's type), osk::Param("name", getter) (a parameter's type); osk::IntPtrClass is the getter
// of System.IntPtr.
// Class options, as statements of the block: d.Abstract(), d.Sealed(), d.StaticClass(), d.Interface(),
// d.Serializable(), d.PointerFree(), d.NestedIn<Outer>(), d.Implements<I>(), d.Attribute(getter), d.Finalizer(function).
// Class-library classes have C++ names for this (LibraryClasses.h): a delegate class derives from
// osk::MulticastDelegate, an enumerator implements osk::IEnumerator, a stream parameter is an
// osk::Stream*.
//
// Value types (structs the runtime copies by value): OSK_STRUCT in the struct, the same
// OSK_DEFINE_CLASS block in the source. A class declared inside another script class says so
// with d.NestedIn<Outer>().
//
// Enumerations: a C++ enum with OSK_ENUM after it in the header, and in the source
//   OSK_DEFINE_ENUM(Mode, "Game.dll", "Game")
//   {
//       OSK_ENUM_VALUE(Idle);
//       OSK_ENUM_VALUE(Running);
//   }
// which gives the runtime an enum class over the C++ enum's underlying type, its values as the
// named constants. Fields, parameters and results of the enum's type then have that class.
//
// OSK_DEFINE_CLASS names the class unqualified, inside the class's namespace. Declared classes
// of an image are defined after its hand-built parts; a declared class used before that (as a
// parent, field type or parameter) is defined on first use.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/ClassOf.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/Routine.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"

namespace osk
{
// Where declared classes' parts run among an image's parts.
inline constexpr int kDeclaredClassesOrder = 1000;

// One declared class: its names, layout and the function that declares its members. Made by
// OSK_DEFINE_CLASS; defines the class when its image's part runs, or earlier on first use.
class ClassDeclaration
{
public:
    typedef void (*Body)(ClassBuilder& builder);
    ClassDeclaration(const char* imageName, const char* namespaze, const char* name, uint32_t instanceSize, Body body);
    ClassDeclaration(const ClassDeclaration&) = delete;
    ClassDeclaration& operator=(const ClassDeclaration&) = delete;

    // The class, defined now if its image is being defined and its part has not run yet; null
    // when its image is not compiled in.
    Class* Get()
    {
        Class* klass = m_Class.load(std::memory_order_acquire);
        return klass != nullptr ? klass : DefineOnFirstUse();
    }
    // The image part: defines the class unless its first use did.
    void Define(Image& image);

private:
    Class* DefineOnFirstUse();

    const char* m_ImageName;
    const char* m_Namespace;
    const char* m_Name;
    uint32_t m_InstanceSize;
    Body m_Body;
    std::atomic<Class*> m_Class{nullptr};
};

// What a member option may say.
struct MemberOption
{
    enum Kind : uint8_t
    {
        kPrivateAccess,
        kNotSerializedField,
        kInitOnlyField,
        kVirtualMethod,
        kReceiverFirstMethod,
        kOutParameters,
        kCustomAttribute,
        kExplicitType,
        kTypedParameter,
    };
    Kind kind;
    Class* (*klass)() = nullptr;           // the attribute's class, or the member's or parameter's type
    void (*initialize)(Object*) = nullptr; // fills a new attribute instance
    const char* name = nullptr;            // a parameter's name
};

inline constexpr MemberOption kPrivate{MemberOption::kPrivateAccess};
inline constexpr MemberOption kNotSerialized{MemberOption::kNotSerializedField};
// A field set only by constructors (readonly).
inline constexpr MemberOption kInitOnly{MemberOption::kInitOnlyField};
inline constexpr MemberOption kVirtual{MemberOption::kVirtualMethod};
inline constexpr MemberOption kReceiverFirst{MemberOption::kReceiverFirstMethod};
inline constexpr MemberOption kOut{MemberOption::kOutParameters};
constexpr MemberOption WithAttribute(Class* (*attributeClass)(), void (*initialize)(Object*) = nullptr)
{
    return MemberOption{MemberOption::kCustomAttribute, attributeClass, initialize};
}
// The member's type (a field's, a method's result) when the C++ type does not say it: an
// osk::Array or a list of some element, an osk::Object* that is a System.Type, ...
constexpr MemberOption TypeIs(Class* (*klass)())
{
    return MemberOption{MemberOption::kExplicitType, klass, nullptr};
}
// System.IntPtr, for a field, result or parameter held as intptr_t (which C++ does not tell
// from int64_t): osk::TypeIs(osk::IntPtrClass), osk::Param("handle", osk::IntPtrClass).
inline Class* IntPtrClass()
{
    return Corlib().intptr;
}
// System.Type, for a type object held as an osk::Object*.
inline Class* TypeClass()
{
    return Corlib().type;
}
// object[], for the argument arrays of reflection calls and listeners.
inline Class* ObjectArrayClass()
{
    return GetArrayClass(Corlib().object, 1);
}
// A parameter whose type the C++ type does not say, in its place among the names.
constexpr MemberOption Param(const char* name, Class* (*klass)())
{
    return MemberOption{MemberOption::kTypedParameter, klass, nullptr, name};
}

// Generic classes: one declaration block serves the open definition and every instance the
// runtime constructs. The block runs again for each instance, with that instance's type
// arguments; on the open definition it gives the class options only (members name the type
// parameters, which only an instance knows).
//
// The type arguments of the instance being declared (empty outside one).
const std::vector<Class*>& TypeArgumentsBeingDeclared();
// The I-th of them, as a member's type: osk::TypeIs(osk::TypeArgument<0>),
// osk::Param("value", osk::TypeArgument<1>).
template <size_t I>
Class* TypeArgument()
{
    const std::vector<Class*>& arguments = TypeArgumentsBeingDeclared();
    if (I >= arguments.size())
        RaiseSystemException("TypeLoadException", "a member names a type parameter the class does not have");
    return arguments[I];
}
// A method's last parameter standing for one parameter per type argument (named arg0, arg1, ...
// unless the options name them): the function receives the runtime's argument pointers, the object for a reference, the value's
// address otherwise.
struct TypeArguments
{
    void** values;
};
// A parameter the runtime does not see: the method the call was made as (a static method of a
// generic instance finds its class's type arguments there).
struct CalledAs
{
    const Method* method;
};

namespace detail
{
// Sets the type arguments members are declared with, for one instance.
class TypeArgumentScope
{
public:
    explicit TypeArgumentScope(const std::vector<Class*>* arguments);
    ~TypeArgumentScope();
    TypeArgumentScope(const TypeArgumentScope&) = delete;
    TypeArgumentScope& operator=(const TypeArgumentScope&) = delete;

private:
    const std::vector<Class*>* m_Outer;
};

struct MemberSpec
{
    uint16_t access = kFieldAttributePublic; // one value for fields and methods
    bool notSerialized = false;
    bool initOnly = false;
    bool isVirtual = false;
    bool receiverFirst = false;
    bool out = false;
    Class* (*type)() = nullptr;
    std::vector<const char*> names;
    std::vector<Class* (*)()> parameterTypes; // null where the C++ type says it
    std::vector<MemberOption> attributes;

    void Add(const char* name)
    {
        names.push_back(name);
        parameterTypes.push_back(nullptr);
    }
    void Add(const MemberOption& option);
    const char* NameAt(size_t index) const { return index < names.size() ? names[index] : ""; }
    Class* (*TypeAt(size_t index) const)() { return index < parameterTypes.size() ? parameterTypes[index] : nullptr; }
    void ApplyAttributes(ClassBuilder& builder, bool toMethod) const;
};

template <class... O>
MemberSpec MakeSpec(const O&... options)
{
    MemberSpec spec;
    (spec.Add(options), ...);
    return spec;
}

// Function signatures: result, parameters, and whether it is a member function.
template <class F>
struct Signature;
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)>
{
    using Owner = C;
    using Result = R;
    using Parameters = std::tuple<A...>;
    static constexpr bool kMember = true;
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)>
{
};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)>
{
};
template <class R, class... A>
struct Signature<R (*)(A...)>
{
    using Owner = void;
    using Result = R;
    using Parameters = std::tuple<A...>;
    static constexpr bool kMember = false;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)>
{
};

// A value type declared with OSK_STRUCT.
template <class T>
concept IsDeclaredValue = requires { typename T::OskParent; } && std::is_void_v<typename T::OskParent>;

// A static function can take the receiver first when its first parameter is a script object, or
// a declared value (which an instance method of a value type receives by address).
template <class F>
constexpr bool CanTakeReceiverFirst()
{
    using P = typename Signature<F>::Parameters;
    if constexpr (Signature<F>::kMember || std::tuple_size_v<P> == 0)
        return false;
    else
    {
        using First = std::tuple_element_t<0, P>;
        if constexpr (!std::is_pointer_v<First>)
            return false;
        else
            return std::is_base_of_v<Object, std::remove_pointer_t<First>> ||
                   IsDeclaredValue<std::remove_cv_t<std::remove_pointer_t<First>>>;
    }
}

template <class T>
struct TupleTail
{
    using Type = std::tuple<>;
};
template <class H, class... R>
struct TupleTail<std::tuple<H, R...>>
{
    using Type = std::tuple<R...>;
};

// The parameters the runtime sees: a receiver-first static function's receiver is not one.
// (kReceiverFirst means nothing to a member function.)
template <class F, bool ReceiverFirst>
using ScriptParameters =
    std::conditional_t<ReceiverFirst && CanTakeReceiverFirst<F>(), typename TupleTail<typename Signature<F>::Parameters>::Type,
                       typename Signature<F>::Parameters>;

template <class P>
const Type* TypeOfParameter(bool out, Class* (*explicitType)())
{
    Class* klass = explicitType != nullptr ? explicitType() : ClassOf<P>();
    if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
        return out ? Out(klass) : ByRef(klass);
    else
        return ByVal(klass);
}

template <class R>
Object* ResultObject(const Method* method, R&& value)
{
    using Plain = std::remove_cv_t<std::remove_reference_t<R>>;
    if constexpr (std::is_same_v<Plain, Routine>)
        return value.GetEnumerator();
    else
        return ResultOf<R>(method, std::forward<R>(value));
}

template <class P>
inline constexpr bool kIsCalledAs = std::is_same_v<std::remove_cv_t<std::remove_reference_t<P>>, CalledAs>;

// The place among the parameters the runtime sees (and the names) of the function's I-th.
template <class Parameters, size_t... J>
constexpr size_t CountScriptParameters(std::index_sequence<J...>)
{
    return (size_t{0} + ... + (kIsCalledAs<std::tuple_element_t<J, Parameters>> ? 0 : 1));
}
template <class Parameters, size_t I>
inline constexpr size_t kScriptIndex = CountScriptParameters<Parameters>(std::make_index_sequence<I>());

// One argument of a declared method's call: an osk::TypeArguments parameter takes the runtime's
// pointers from its place on.
template <class P>
decltype(auto) ArgumentAt(const Method* method, void** args, size_t index)
{
    if constexpr (std::is_same_v<std::remove_cv_t<std::remove_reference_t<P>>, CalledAs>)
        return CalledAs{method};
    else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_reference_t<P>>, TypeArguments>)
        return TypeArguments{args + index};
    else
        return ArgumentFrom<P>(args[index]);
}

// The invoker thunk of a declared method: the runtime's uniform call to the C++ function.
template <auto F, bool ReceiverFirstAsked>
struct DeclaredInvoker
{
    using S = Signature<decltype(F)>;
    static constexpr bool ReceiverFirst = ReceiverFirstAsked && CanTakeReceiverFirst<decltype(F)>();
    using Parameters = ScriptParameters<decltype(F), ReceiverFirst>;
    static constexpr bool kInstance = S::kMember || ReceiverFirst;

    template <size_t... I>
    static decltype(auto) Call(const Method* method, void* self, void** args, std::index_sequence<I...>)
    {
        if constexpr (S::kMember)
            return std::invoke(F, static_cast<typename S::Owner*>(self),
                               ArgumentAt<std::tuple_element_t<I, Parameters>>(method, args, kScriptIndex<Parameters, I>)...);
        else if constexpr (ReceiverFirst)
            return std::invoke(F, static_cast<std::tuple_element_t<0, typename S::Parameters>>(self),
                               ArgumentAt<std::tuple_element_t<I, Parameters>>(method, args, kScriptIndex<Parameters, I>)...);
        else
            return std::invoke(F, ArgumentAt<std::tuple_element_t<I, Parameters>>(method, args, kScriptIndex<Parameters, I>)...);
    }

    static Object* Invoke(const Method* method, void* self, void** args)
    {
        constexpr auto indices = std::make_index_sequence<std::tuple_size_v<Parameters>>();
        if constexpr (std::is_void_v<typename S::Result>)
        {
            Call(method, self, args, indices);
            return nullptr;
        }
        else
            return ResultObject<typename S::Result>(method, Call(method, self, args, indices));
    }
};

// The typed entry of a declared method, for virtual calls from C++: the receiver as a plain
// pointer, then the C++ parameters.
template <auto F, class Parameters>
struct DirectEntry;
template <auto F, class... A>
struct DirectEntry<F, std::tuple<A...>>
{
    using S = Signature<decltype(F)>;
    static typename S::Result Call(void* self, A... args)
    {
        if constexpr (S::kMember)
            return std::invoke(F, static_cast<typename S::Owner*>(self), std::forward<A>(args)...);
        else if constexpr (CanTakeReceiverFirst<decltype(F)>())
            return std::invoke(F, static_cast<std::tuple_element_t<0, typename S::Parameters>>(self),
                               std::forward<A>(args)...);
        else
            static_assert(AlwaysFalse<S>::value, "only instance methods have a direct entry");
    }
};

template <class P>
inline constexpr bool kIsTypeArguments = std::is_same_v<std::remove_cv_t<std::remove_reference_t<P>>, TypeArguments>;

// The parameters of the instance being declared that an osk::TypeArguments parameter stands for,
// named from the member's option names from index on, where it has them, else arg0, arg1, ...
void AppendTypeArgumentParameters(std::vector<Parameter>& parameters, const MemberSpec& spec, size_t index);

template <class P>
void AppendParameter(std::vector<Parameter>& parameters, const MemberSpec& spec, size_t index)
{
    if constexpr (kIsCalledAs<P>)
        return;
    else if constexpr (kIsTypeArguments<P>)
        AppendTypeArgumentParameters(parameters, spec, index);
    else
        parameters.push_back(Parameter{spec.NameAt(index), TypeOfParameter<P>(spec.out, spec.TypeAt(index))});
}

template <class Parameters, size_t... I>
const Method* AddMethod(ClassBuilder& builder, const char* name, InvokerFunction invoker, const Type* result,
                        const MemberSpec& spec, uint16_t flags, void* code, std::index_sequence<I...>)
{
    static_assert(((!kIsTypeArguments<std::tuple_element_t<I, Parameters>> || I + 1 == sizeof...(I)) && ...),
                  "osk::TypeArguments stands for the last parameters");
    std::vector<Parameter> parameters;
    (AppendParameter<std::tuple_element_t<I, Parameters>>(parameters, spec, kScriptIndex<Parameters, I>), ...);
    builder.Method(name, invoker, result, {}, flags, code);
    Method* method = builder.GetClass()->methods.back();
    method->parameters = std::move(parameters);
    spec.ApplyAttributes(builder, true);
    return method;
}

// A name made at definition time, kept for the process.
const char* KeepName(std::string name);

// Script code subscribes to an event through add_Name and remove_Name, each taking the handler.
template <class E, bool ValueType>
struct EventAccessor
{
    static E& EventOf(const Method* method, void* self)
    {
        // The field named after the accessor ("add_" and "remove_" are 4 and 7 characters).
        const char* fieldName = method->name + (method->name[0] == 'a' ? 4 : 7);
        for (const osk::Field* field : method->klass->fields)
        {
            if (std::strcmp(field->name, fieldName) == 0)
            {
                const int32_t offset = field->offset - (ValueType ? static_cast<int32_t>(kObjectHeaderSize) : 0);
                return *reinterpret_cast<E*>(static_cast<char*>(self) + offset);
            }
        }
        RaiseSystemException("MissingFieldException", fieldName);
    }
    static Object* Add(const Method* method, void* self, void** args)
    {
        EventOf(method, self).Subscribe(static_cast<Delegate*>(args[0]));
        return nullptr;
    }
    static Object* Remove(const Method* method, void* self, void** args)
    {
        EventOf(method, self).Unsubscribe(static_cast<Delegate*>(args[0]));
        return nullptr;
    }
};

template <class E, bool ValueType>
void AddEventAccessors(ClassBuilder& builder, const char* name, uint16_t access)
{
    const Type* voidType = ByVal(Corlib().voidClass);
    const Type* handler = ByVal(Corlib().multicastDelegate);
    builder.Method(KeepName(std::string("add_") + name), &EventAccessor<E, ValueType>::Add, voidType,
                   {Parameter{"value", handler}}, access);
    builder.Method(KeepName(std::string("remove_") + name), &EventAccessor<E, ValueType>::Remove, voidType,
                   {Parameter{"value", handler}}, access);
}

// What a field may be in the collector's heap.
template <class M>
inline constexpr bool kFieldFitsTheHeap = std::is_trivially_destructible_v<M> && !std::is_polymorphic_v<M>;
template <class M>
inline constexpr bool kFieldIsPlainReference = std::is_pointer_v<M> && kIsScriptObject<std::remove_pointer_t<M>>;

// The messages the engine sends by name, and the signatures it calls them with.
enum class MessageShape
{
    kNone,     // not a member function of the class (or an unknown signature)
    kVoid,     // void Name()
    kVoidBool, // void Name(bool)
    kRoutine,  // osk::Routine Name()
};

template <class F>
constexpr MessageShape ShapeOf()
{
    using S = Signature<F>;
    if constexpr (!S::kMember)
        return MessageShape::kNone;
    else if constexpr (std::is_void_v<typename S::Result> && std::tuple_size_v<typename S::Parameters> == 0)
        return MessageShape::kVoid;
    else if constexpr (std::is_same_v<typename S::Result, Routine> && std::tuple_size_v<typename S::Parameters> == 0)
        return MessageShape::kRoutine;
    else if constexpr (std::is_void_v<typename S::Result> && std::tuple_size_v<typename S::Parameters> == 1)
        return std::is_same_v<std::tuple_element_t<0, typename S::Parameters>, bool> ? MessageShape::kVoidBool
                                                                                      : MessageShape::kNone;
    else
        return MessageShape::kNone;
}

constexpr bool SameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool IsAnyOf(const char* name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names)
    {
        if (SameText(name, candidate))
            return true;
    }
    return false;
}

// Start and Main may run as coroutines.
constexpr bool MayBeRoutine(const char* name)
{
    return IsAnyOf(name, {"Start", "Main"});
}
constexpr bool TakesBool(const char* name)
{
    return IsAnyOf(name, {"OnApplicationPause", "OnApplicationFocus"});
}
constexpr bool TakesNothing(const char* name)
{
    return IsAnyOf(name, {"Awake", "Update", "LateUpdate", "FixedUpdate", "OnEnable", "OnDisable", "OnDestroy",
                          "OnValidate", "Reset", "OnGUI", "OnRenderObject", "OnDrawGizmos", "OnApplicationQuit",
                          "OnBecameVisible", "OnBecameInvisible", "OnTransformParentChanged",
                          "OnTransformChildrenChanged", "OnDidApplyAnimationProperties"});
}
constexpr bool IsMessage(const char* name)
{
    return MayBeRoutine(name) || TakesBool(name) || TakesNothing(name);
}
} // namespace detail

// The members of a declared class, as its declaration block names them (`d` in the block).
template <class T>
class Declaration
{
public:
    using Self = T;
    static constexpr bool kValueType = !std::is_base_of_v<Object, T>;

    // open: the open definition of a generic class, which takes the class options and no members.
    explicit Declaration(ClassBuilder& builder, bool open = false) : m_Builder(builder), m_Open(open) {}

    template <class M, class... O>
    Declaration& Field(const char* name, M T::*member, const O&... options)
    {
        CheckField<M>();
        if (m_Open)
            return *this;
        const detail::MemberSpec spec = detail::MakeSpec(options...);
        uint16_t attributes = spec.access;
        if (spec.notSerialized || detail::IsEvent<M>::value)
            attributes |= kFieldAttributeNotSerialized;
        if (spec.initOnly)
            attributes |= kFieldAttributeInitOnly;
        const int32_t offset = (kValueType ? static_cast<int32_t>(kObjectHeaderSize) : 0) + OffsetOf(member);
        m_Builder.Field(name, ByVal(spec.type != nullptr ? spec.type() : ClassOf<M>()), offset, attributes);
        spec.ApplyAttributes(m_Builder, false);
        if constexpr (detail::IsEvent<M>::value)
            detail::AddEventAccessors<M, kValueType>(m_Builder, name, spec.access);
        return *this;
    }

    // Static fields are roots the collector scans whole: plain pointers are fine there.
    template <class M, class... O>
    Declaration& Field(const char* name, M* staticMember, const O&... options)
    {
        static_assert(detail::kFieldFitsTheHeap<M>, "a static field's type must be trivially destructible");
        if (m_Open)
            return *this;
        const detail::MemberSpec spec = detail::MakeSpec(options...);
        m_Builder.StaticField(name, ByVal(spec.type != nullptr ? spec.type() : ClassOf<M>()), staticMember,
                              static_cast<uint16_t>(spec.access | kFieldAttributeStatic |
                                                    (spec.initOnly ? kFieldAttributeInitOnly : 0)));
        spec.ApplyAttributes(m_Builder, false);
        return *this;
    }

    template <auto F, class... O>
    Declaration& Method(const char* name, const O&... options)
    {
        const detail::MemberSpec spec = detail::MakeSpec(options...);
        if (spec.receiverFirst)
            return AddMethod<F, true>(name, spec);
        return AddMethod<F, false>(name, spec);
    }

    // A virtual method without a body: F is its C++ declaration, which needs no definition;
    // C++ callers reach the overrides with osk::CallVirtual<F>.
    template <auto F, class... O>
    Declaration& AbstractMethod(const char* name, const O&... options)
    {
        const detail::MemberSpec spec = detail::MakeSpec(options...);
        if (spec.receiverFirst)
            return AddAbstractMethod<F, true>(name, spec);
        return AddAbstractMethod<F, false>(name, spec);
    }
    // The same by the function's type alone, for a declaration C++ calls never reach.
    template <class F, class... O>
    Declaration& AbstractMethod(const char* name, const O&... options)
    {
        if (m_Open)
            return *this;
        const detail::MemberSpec spec = detail::MakeSpec(options...);
        using Parameters = detail::ScriptParameters<F, false>;
        detail::AddMethod<Parameters>(m_Builder, name, nullptr, ByVal(ClassOf<typename detail::Signature<F>::Result>()),
                                      spec, spec.access | kMethodAttributeVirtual | kMethodAttributeAbstract, nullptr,
                                      std::make_index_sequence<std::tuple_size_v<Parameters>>());
        return *this;
    }

    // An open generic method, which compiled scripts instantiate: it has no body here. F is its
    // signature as a function type, R(A...); static unless osk::kReceiverFirst.
    template <class F, class... O>
    Declaration& GenericMethod(const char* name, const O&... options)
    {
        static_assert(std::is_function_v<F>, "a generic method's signature is a function type, R(A...)");
        const detail::MemberSpec spec = detail::MakeSpec(options...);
        if (spec.receiverFirst)
            return AddGenericMethod<F*, true>(name, spec);
        return AddGenericMethod<F*, false>(name, spec);
    }

    template <class I>
    Declaration& Implements()
    {
        m_Builder.Implements(ClassOf<I*>());
        return *this;
    }
    Declaration& Abstract()
    {
        m_Builder.Abstract();
        return *this;
    }
    Declaration& Sealed()
    {
        m_Builder.Sealed();
        return *this;
    }
    // A static class: sealed and abstract, never instantiated.
    Declaration& StaticClass()
    {
        m_Builder.Sealed().Abstract();
        return *this;
    }
    Declaration& Interface()
    {
        m_Builder.Interface();
        return *this;
    }
    // Instances hold no references: the collector allocates them unscanned.
    Declaration& PointerFree()
    {
        m_Builder.PointerFree();
        return *this;
    }
    Declaration& Serializable()
    {
        m_Builder.GetClass()->flags |= kTypeAttributeSerializable;
        return *this;
    }
    Declaration& Attribute(Class* (*attributeClass)(), void (*initialize)(Object*) = nullptr)
    {
        // A generic instance has its definition's attributes already.
        if (m_Builder.GetClass()->genericClass == nullptr)
            m_Builder.Attribute(attributeClass(), initialize);
        return *this;
    }
    // A class declared inside another: its full name is the outer class's, then its own.
    template <class Outer>
    Declaration& NestedIn()
    {
        m_Builder.NestedIn(ClassOf<Outer*>());
        return *this;
    }
    Declaration& Finalizer(void (*finalizer)(Object*))
    {
        m_Builder.Finalizer(finalizer);
        return *this;
    }
    Declaration& ClassConstructor(void (*constructor)())
    {
        m_Builder.ClassConstructor(constructor);
        return *this;
    }
    ClassBuilder& Builder() { return m_Builder; }

private:
    template <class M>
    static constexpr void CheckField()
    {
        static_assert(!detail::kFieldIsPlainReference<M>,
                      "a reference field is declared osk::Ref<T>: a plain pointer's stores skip the collector's "
                      "write barrier");
        static_assert(detail::kFieldFitsTheHeap<M>,
                      "this field's type needs a destructor or is polymorphic: script objects live in the "
                      "collector's heap, which runs no destructors (use osk::String, osk::Array, osk::Ref)");
    }

    template <auto F, bool ReceiverFirst>
    Declaration& AddMethod(const char* name, const detail::MemberSpec& spec)
    {
        if (m_Open)
            return *this;
        using S = detail::Signature<decltype(F)>;
        using Parameters = detail::ScriptParameters<decltype(F), ReceiverFirst>;
        using Invoker = detail::DeclaredInvoker<F, ReceiverFirst>;
        uint16_t flags = spec.access;
        if (!Invoker::kInstance)
            flags |= kMethodAttributeStatic;
        if (spec.isVirtual)
            flags |= kMethodAttributeVirtual;
        void* code = nullptr;
        if constexpr (Invoker::kInstance)
            code = reinterpret_cast<void*>(&detail::DirectEntry<F, Parameters>::Call);
        detail::g_DeclaredMethod<F> =
            detail::AddMethod<Parameters>(m_Builder, name, &Invoker::Invoke,
                                          ByVal(spec.type != nullptr ? spec.type() : ClassOf<typename S::Result>()),
                                          spec, flags, code, std::make_index_sequence<std::tuple_size_v<Parameters>>());
        return *this;
    }

    template <auto F, bool ReceiverFirst>
    Declaration& AddAbstractMethod(const char* name, const detail::MemberSpec& spec)
    {
        if (m_Open)
            return *this;
        using Parameters = detail::ScriptParameters<decltype(F), ReceiverFirst>;
        detail::g_DeclaredMethod<F> = detail::AddMethod<Parameters>(
            m_Builder, name, nullptr,
            ByVal(spec.type != nullptr ? spec.type() : ClassOf<typename detail::Signature<decltype(F)>::Result>()),
            spec, spec.access | kMethodAttributeVirtual | kMethodAttributeAbstract, nullptr,
            std::make_index_sequence<std::tuple_size_v<Parameters>>());
        return *this;
    }

    template <class F, bool ReceiverFirst>
    Declaration& AddGenericMethod(const char* name, const detail::MemberSpec& spec)
    {
        if (m_Open)
            return *this;
        using Parameters = detail::ScriptParameters<F, ReceiverFirst>;
        const uint16_t flags = spec.access | (ReceiverFirst ? 0 : kMethodAttributeStatic);
        detail::AddMethod<Parameters>(
            m_Builder, name, nullptr,
            ByVal(spec.type != nullptr ? spec.type() : ClassOf<typename detail::Signature<F>::Result>()), spec,
            static_cast<uint16_t>(flags), nullptr, std::make_index_sequence<std::tuple_size_v<Parameters>>());
        m_Builder.GenericMethod();
        return *this;
    }

    ClassBuilder& m_Builder;
    bool m_Open;
};

namespace detail
{
// Where an enum value's constant lives: the runtime reads the value through the static field.
template <class E, E V>
inline constexpr std::underlying_type_t<E> kEnumConstant = static_cast<std::underlying_type_t<E>>(V);
} // namespace detail

// The values of a declared enum, as its declaration block names them (`d` in the block).
template <class E>
class EnumDeclaration
{
public:
    using Self = E;
    using Underlying = std::underlying_type_t<E>;

    explicit EnumDeclaration(ClassBuilder& builder) : m_Builder(builder) {}

    template <E V>
    EnumDeclaration& Value(const char* name)
    {
        m_Builder.StaticField(name, ByVal(m_Builder.GetClass()),
                              const_cast<Underlying*>(&detail::kEnumConstant<E, V>), kEnumValueAttributes);
        return *this;
    }
    template <class Outer>
    EnumDeclaration& NestedIn()
    {
        m_Builder.NestedIn(ClassOf<Outer*>());
        return *this;
    }
    EnumDeclaration& Attribute(Class* (*attributeClass)(), void (*initialize)(Object*) = nullptr)
    {
        m_Builder.Attribute(attributeClass(), initialize);
        return *this;
    }
    ClassBuilder& Builder() { return m_Builder; }

private:
    ClassBuilder& m_Builder;
};

namespace detail
{
template <class T>
Class* ParentOf()
{
    using P = typename T::OskParent;
    if constexpr (std::is_void_v<P>)
        return Corlib().valueType;
    else
        return ClassOf<P*>();
}

// The class-wide part of a declaration, and its checks.
template <class T, void (*Members)(Declaration<T>&)>
void DefineDeclared(ClassBuilder& builder)
{
    static_assert(!std::is_polymorphic_v<T>,
                  "a script class has no C++ virtual functions (the runtime's slot table dispatches: declare "
                  "the method with osk::kVirtual)");
    static_assert(std::is_trivially_destructible_v<T>,
                  "a script class must be trivially destructible: a member needs a destructor, and the "
                  "collector's heap runs none (use osk::String, osk::Array, osk::Ref)");
    if constexpr (Declaration<T>::kValueType)
    {
        static_assert(std::is_void_v<typename T::OskParent>, "a value type is declared with OSK_STRUCT");
        builder.ValueType(static_cast<uint32_t>(sizeof(T)));
    }
    else
    {
        static_assert(std::is_base_of_v<typename T::OskParent, T>, "OSK_CLASS names a base the class does not have");
        builder.Parent(ParentOf<T>());
    }
    // A class defined on first use while a generic instance is declared sees no type arguments.
    TypeArgumentScope scope(nullptr);
    Declaration<T> declaration(builder);
    Members(declaration);
    if constexpr (Declaration<T>::kValueType)
    {
        // A value holding no references is copied and stored without scanning.
        bool references = false;
        // Static fields are not in the value (one may be of the value's own type, still being built).
        for (const osk::Field* field : builder.GetClass()->fields)
            references = references || (!field->IsStatic() && (!field->type->klass->valueType ||
                                                                 !field->type->klass->pointerFree));
        if (!references)
            builder.PointerFree();
    }
}

template <class E, void (*Values)(EnumDeclaration<E>&)>
void DefineDeclaredEnum(ClassBuilder& builder)
{
    static_assert(std::is_enum_v<E>, "OSK_DEFINE_ENUM declares an enum");
    builder.Enum(ClassOf<std::underlying_type_t<E>>()).Sealed();
    EnumDeclaration<E> declaration(builder);
    Values(declaration);
}

template <class T>
constexpr uint32_t InstanceSizeOf()
{
    if constexpr (std::is_base_of_v<Object, T> || std::is_enum_v<T>)
        return static_cast<uint32_t>(std::is_enum_v<T> ? kObjectHeaderSize + sizeof(T) : sizeof(T));
    else
        return static_cast<uint32_t>(kObjectHeaderSize + sizeof(T));
}

// The largest number of type parameters of a declared generic class.
inline constexpr size_t kMaximumGenericArity = 8;

// The open definitions declared for a C++ type, by number of type parameters.
template <class T>
inline ClassDeclaration* g_GenericDefinitions[kMaximumGenericArity + 1] = {};

template <class T>
struct GenericRegistration
{
    GenericRegistration(size_t arity, ClassDeclaration* declaration) { g_GenericDefinitions<T>[arity] = declaration; }
};

// A generic class's C++ parent may be a generic class too: then the parent is its definition of
// the same arity, or its instance of the same type arguments.
template <class T>
concept IsGenericClass = requires { typename T::OskGeneric; };
} // namespace detail

// The open definition declared for T with that many type parameters; null when there is none.
template <class T>
Class* GenericDefinitionOf(size_t arity)
{
    ClassDeclaration* declaration =
        arity <= detail::kMaximumGenericArity ? detail::g_GenericDefinitions<T>[arity] : nullptr;
    return declaration != nullptr ? declaration->Get() : nullptr;
}
// The instance of T's definition for the type arguments (MakeGenericClass's checks apply).
template <class T>
Class* GenericClassOf(const std::vector<Class*>& arguments)
{
    return MakeGenericClass(GenericDefinitionOf<T>(arguments.size()), arguments);
}

namespace detail
{
template <class T>
Class* GenericParentOf(size_t arity, const std::vector<Class*>* arguments)
{
    using P = typename T::OskParent;
    if constexpr (IsGenericClass<P>)
        return arguments != nullptr ? GenericClassOf<P>(*arguments) : GenericDefinitionOf<P>(arity);
    else
        return ClassOf<P*>();
}

// An instance of a declared generic class: the definition's block again, with the arguments.
template <class T, void (*Members)(Declaration<T>&)>
Class* DefineGenericInstance(Class* definition, const std::vector<Class*>& arguments)
{
    ClassBuilder builder(*definition->image, "", "", InstanceSizeOf<T>());
    builder.GenericInstanceOf(definition, arguments);
    TypeArgumentScope scope(&arguments);
    builder.Parent(GenericParentOf<T>(arguments.size(), &arguments));
    Declaration<T> declaration(builder);
    Members(declaration);
    return builder.Done();
}

template <class T, void (*Members)(Declaration<T>&), size_t Arity>
void DefineGenericDefinition(ClassBuilder& builder)
{
    static_assert(Arity >= 1 && Arity <= kMaximumGenericArity, "a generic class has one to eight type parameters");
    static_assert(!Declaration<T>::kValueType, "generic value types are not declared");
    static_assert(!std::is_polymorphic_v<T> && std::is_trivially_destructible_v<T>,
                  "a script class is trivially destructible and has no C++ virtual functions");
    static_assert(std::is_base_of_v<typename T::OskParent, T>, "the class does not derive from its declared parent");
    builder.Parent(GenericParentOf<T>(Arity, nullptr));
    TypeArgumentScope scope(nullptr);
    Declaration<T> declaration(builder, true);
    Members(declaration);
    builder.GenericDefinition(&DefineGenericInstance<T, Members>);
}
} // namespace detail

// A table of empty value types, each outer type with the types nested in it: marker types that
// identify things by type alone (the phases of a loop and their systems), too many to declare
// one by one. See OSK_DEFINE_EMPTY_VALUE_TYPES.
struct EmptyValueTypeGroup
{
    const char* name;
    std::initializer_list<const char*> nested;
};
void DefineEmptyValueTypes(Image& image, const char* namespaze, const EmptyValueTypeGroup* groups, size_t count);

// Calls a virtual method declared with osk::kVirtual on the receiver's own override:
//   osk::CallVirtual<&Unit::TakeDamage>(unit, 25.0f);
template <auto F, class Receiver, class... A>
decltype(auto) CallVirtual(Receiver* self, A&&... args)
{
    // A static function taking the receiver first is an instance method here.
    using Entry = detail::DirectEntry<F, detail::ScriptParameters<decltype(F), true>>;
    const Method* target = GetVirtualMethod(self->klass, detail::g_DeclaredMethod<F>);
    auto* call = reinterpret_cast<decltype(&Entry::Call)>(target != nullptr ? target->code : nullptr);
    if (call == nullptr)
        RaiseSystemException("MissingMethodException", "no override to call");
    return call(self, std::forward<A>(args)...);
}
} // namespace osk

// The registration both definitions share: the declaration, its image part, and the class getter
// (Getter, the function's head) returning the declared class.
#define OSK_DETAIL_REGISTER(Id, name, imageName, namespaze, size, define, Getter) \
    static ::osk::ClassDeclaration s_OskDeclaration_##Id(imageName, namespaze, name, size, define); \
    static void OskDefinePart_##Id(::osk::Image& image) \
    { \
        s_OskDeclaration_##Id.Define(image); \
    } \
    static ::osk::ImageRegistration s_OskPart_##Id(imageName, &OskDefinePart_##Id, ::osk::kDeclaredClassesOrder); \
    Getter \
    { \
        return s_OskDeclaration_##Id.Get(); \
    }

// In the source, inside the class's namespace, followed by the block of member declarations.
#define OSK_DEFINE_CLASS(T, imageName, namespaze) OSK_DEFINE_NAMED_CLASS(T, #T, imageName, namespaze)

// The same for a class whose script name is not its C++ name: a nested class, declared in C++
// outside its outer class (OSK_DEFINE_CLASS takes one identifier), or a name C++ has already.
#define OSK_DEFINE_NAMED_CLASS(T, name, imageName, namespaze) \
    static void OskDeclareMembers_##T([[maybe_unused]] ::osk::Declaration<T>& d); \
    OSK_DETAIL_REGISTER(T, name, imageName, namespaze, ::osk::detail::InstanceSizeOf<T>(), \
                        (&::osk::detail::DefineDeclared<T, &OskDeclareMembers_##T>), ::osk::Class* T::GetClass()) \
    static void OskDeclareMembers_##T([[maybe_unused]] ::osk::Declaration<T>& d)

// In the struct of a generic class, instead of OSK_CLASS: its parent (a class, or a generic class
// whose instance of the same type arguments is the parent). It has no GetClass: its classes are
// osk::GenericDefinitionOf<T>(arity) and osk::GenericClassOf<T>(arguments).
#define OSK_GENERIC_CLASS(ParentType) \
public: \
    using OskParent = ParentType; \
    using OskGeneric = void

// In the source, inside the class's namespace: the open generic class `name` (with its arity's
// suffix, "Pair`2") of T with arity type parameters, whose members the function members
// (void (osk::Declaration<T>& d)) declares. One C++ type may stand for definitions of several
// arities, each declared with its own line and the same block.
#define OSK_DEFINE_GENERIC_CLASS(T, arity, name, imageName, namespaze, members) \
    OSK_DETAIL_REGISTER(T##_##arity, name, imageName, namespaze, ::osk::detail::InstanceSizeOf<T>(), \
                        (&::osk::detail::DefineGenericDefinition<T, &members, arity>), \
                        [[maybe_unused]] static ::osk::Class* OskGenericDefinition_##T##_##arity()) \
    static ::osk::detail::GenericRegistration<T> s_OskGeneric_##T##_##arity(arity, &s_OskDeclaration_##T##_##arity);

// In the source, inside the enum's namespace, followed by the block of its values.
#define OSK_DEFINE_ENUM(E, imageName, namespaze) \
    static void OskDeclareValues_##E([[maybe_unused]] ::osk::EnumDeclaration<E>& d); \
    OSK_DETAIL_REGISTER(E, #E, imageName, namespaze, ::osk::detail::InstanceSizeOf<E>(), \
                        (&::osk::detail::DefineDeclaredEnum<E, &OskDeclareValues_##E>), ::osk::Class* OskEnumClass(E*)) \
    static void OskDeclareValues_##E([[maybe_unused]] ::osk::EnumDeclaration<E>& d)

// In the source: the empty value types of a table of EmptyValueTypeGroup, in one namespace.
#define OSK_DEFINE_EMPTY_VALUE_TYPES(table, imageName, namespaze) \
    static void OskDefineEmptyTypes_##table(::osk::Image& image) \
    { \
        ::osk::DefineEmptyValueTypes(image, namespaze, std::data(table), std::size(table)); \
    } \
    static ::osk::ImageRegistration s_OskPart_##table(imageName, &OskDefineEmptyTypes_##table, \
                                                      ::osk::kDeclaredClassesOrder);

#define OSK_ENUM_VALUE(name) d.template Value<OSK_SELF::name>(#name)
#define OSK_SELF std::remove_reference_t<decltype(d)>::Self
#define OSK_FIELD(name, ...) d.Field(#name, &OSK_SELF::name __VA_OPT__(, ) __VA_ARGS__)
#define OSK_METHOD(name, ...) d.Method<&OSK_SELF::name>(#name __VA_OPT__(, ) __VA_ARGS__)
#define OSK_METHOD_NAMED(scriptName, name, ...) d.Method<&OSK_SELF::name>(scriptName __VA_OPT__(, ) __VA_ARGS__)
#define OSK_OVERLOAD(name, type, ...) \
    d.Method<static_cast<type>(&OSK_SELF::name)>(#name __VA_OPT__(, ) __VA_ARGS__)
#define OSK_GENERIC_METHOD(name, signature, ...) \
    d.template GenericMethod<signature>(#name __VA_OPT__(, ) __VA_ARGS__)
#define OSK_ABSTRACT(name, ...) d.AbstractMethod<&OSK_SELF::name>(#name __VA_OPT__(, ) __VA_ARGS__)
#define OSK_MESSAGE(name) \
    static_assert(::osk::detail::IsMessage(#name), \
                  #name " is not a message the engine sends: declare it with OSK_METHOD"); \
    static_assert(::osk::detail::ShapeOf<decltype(&OSK_SELF::name)>() == ::osk::detail::MessageShape::kVoid || \
                      !::osk::detail::TakesNothing(#name), \
                  "the engine calls this message as a member function void " #name "()"); \
    static_assert(::osk::detail::ShapeOf<decltype(&OSK_SELF::name)>() == ::osk::detail::MessageShape::kVoidBool || \
                      !::osk::detail::TakesBool(#name), \
                  "the engine calls this message as a member function void " #name "(bool)"); \
    static_assert(::osk::detail::ShapeOf<decltype(&OSK_SELF::name)>() == ::osk::detail::MessageShape::kVoid || \
                      ::osk::detail::ShapeOf<decltype(&OSK_SELF::name)>() == ::osk::detail::MessageShape::kRoutine || \
                      !::osk::detail::MayBeRoutine(#name), \
                  "the engine calls this message as a member function void " #name "() or osk::Routine " #name \
                  "()"); \
    d.Method<&OSK_SELF::name>(#name, ::osk::kPrivate)
