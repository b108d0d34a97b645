#pragma once
// The runtime class a C++ type stands for, as fields, parameters and results name it:
//
//   int32_t -> System.Int32      float -> System.Single      osk::String* -> System.String
//   osk::ReflectionType* -> System.Type
//   Walker* / osk::Ref<Walker> -> Walker's class (Walker::GetClass())
//   a value struct with GetClass() or s_Class -> that class
//   an enum declared with OSK_ENUM -> its enum class; any other enum -> its underlying type
//
// Declarations (ClassDeclaration.h) deduce every field's, parameter's and result's type with it.
#include <cstdint>
#include <type_traits>
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/DeclaredEnum.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace osk
{
class Routine;
template <class... A>
class Event;

namespace detail
{
template <class T>
struct IsEvent : std::false_type
{
};
template <class... A>
struct IsEvent<Event<A...>> : std::true_type
{
};

template <class T>
concept HasGetClass = requires { { T::GetClass() } -> std::convertible_to<Class*>; };
template <class T>
concept IsDeclaredEnum = std::is_enum_v<T> && requires(T* e) { { OskEnumClass(e) } -> std::convertible_to<Class*>; };
template <class T>
concept HasClassVariable = requires { { T::s_Class } -> std::convertible_to<Class*>; };

// A script object type: one the runtime can hold by reference.
template <class T>
inline constexpr bool kIsScriptObject = std::is_base_of_v<Object, std::remove_cv_t<T>>;

template <class T>
inline constexpr bool kIsKnownValue =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || HasGetClass<T> || HasClassVariable<T>;

template <class T>
struct AlwaysFalse : std::false_type
{
};

// The class of the IEnumerator interface, which coroutines return.
Class* GetEnumeratorInterface();

// A class of a hand-built image answers null until its image is defined: a declared class that
// names one while the images are being defined has the others defined first.
template <class O>
Class* ClassFromGetClass()
{
    Class* klass = O::GetClass();
    if (klass == nullptr)
    {
        DefineImages();
        klass = O::GetClass();
    }
    return klass;
}
} // namespace detail

template <class T>
Class* ClassOf()
{
    using P = std::remove_cv_t<std::remove_reference_t<T>>;
    const CorlibClasses& c = Corlib();
    if constexpr (std::is_void_v<P>)
        return c.voidClass;
    else if constexpr (std::is_same_v<P, bool>)
        return c.boolean;
    else if constexpr (std::is_same_v<P, char16_t>)
        return c.charClass;
    else if constexpr (std::is_same_v<P, int8_t>)
        return c.sbyte;
    else if constexpr (std::is_same_v<P, uint8_t>)
        return c.byte;
    else if constexpr (std::is_same_v<P, int16_t>)
        return c.int16;
    else if constexpr (std::is_same_v<P, uint16_t>)
        return c.uint16;
    else if constexpr (std::is_same_v<P, int32_t>)
        return c.int32;
    else if constexpr (std::is_same_v<P, uint32_t>)
        return c.uint32;
    else if constexpr (std::is_same_v<P, int64_t>)
        return c.int64;
    else if constexpr (std::is_same_v<P, uint64_t>)
        return c.uint64;
    else if constexpr (std::is_same_v<P, float>)
        return c.single;
    else if constexpr (std::is_same_v<P, double>)
        return c.doubleClass;
    else if constexpr (detail::IsDeclaredEnum<P>)
        return OskEnumClass(static_cast<P*>(nullptr));
    else if constexpr (std::is_enum_v<P>)
        return ClassOf<std::underlying_type_t<P>>();
    else if constexpr (std::is_same_v<P, Routine>)
        return detail::GetEnumeratorInterface();
    else if constexpr (detail::IsEvent<P>::value)
        return c.multicastDelegate;
    else if constexpr (IsRef<P>::value)
        return ClassOf<typename IsRef<P>::Target*>();
    else if constexpr (std::is_pointer_v<P> && detail::kIsScriptObject<std::remove_pointer_t<P>>)
    {
        using O = std::remove_cv_t<std::remove_pointer_t<P>>;
        if constexpr (std::is_same_v<O, Object>)
            return c.object;
        else if constexpr (std::is_same_v<O, String>)
            return c.string;
        else if constexpr (std::is_same_v<O, Array>)
            return c.array;
        else if constexpr (std::is_same_v<O, Delegate>)
            return c.delegate;
        else if constexpr (std::is_same_v<O, Exception>)
            return c.exception;
        else if constexpr (std::is_same_v<O, Attribute>)
            return c.attribute;
        else if constexpr (std::is_same_v<O, ReflectionType>)
            return c.type;
        else if constexpr (detail::HasGetClass<O>)
            return detail::ClassFromGetClass<O>();
        else
            return c.object; // a runtime class without GetClass (a list, ...): name it with osk::TypeIs
    }
    else if constexpr (std::is_pointer_v<P>)
        return c.intptr; // native memory the script object only carries
    else if constexpr (detail::HasGetClass<P>)
        return detail::ClassFromGetClass<P>();
    else if constexpr (detail::HasClassVariable<P>)
        return P::s_Class;
    else
        static_assert(detail::AlwaysFalse<P>::value,
                      "no script class stands for this C++ type: give the struct OSK_STRUCT, or name the type "
                      "with osk::TypeIs");
}
} // namespace osk
