#pragma once
// One engine-held reference to a script object: a single runtime object pointer, null for no
// object. A reference enters a wrapper from the runtime through the constructor or the assignment
// from the runtime pointer type, and both pass the runtime's write barrier for the slot they
// store into. Every result the scripting API layer hands back is built that way, so a wrapper
// may sit in a local, an out-parameter, a script object's field or an array element, and an
// incremental collection that has already scanned the holder still sees the new reference.
//
// The wrapper is pointer-sized and trivially copyable, so that it can live wherever a pointer
// to a script object may under the collector's rules. Copying one wrapper into another is a
// plain copy: the reference passed the barrier when it came from the runtime. Storing it into a
// script object's field or an array element that the collector may have scanned already goes
// through the pointer assignment instead, which applies the barrier to that slot:
//   holder->m_Target = found.Get();
#include <cstddef>
#include <type_traits>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

template <class T>
class ScriptingReferenceWrapper
{
    template <class U>
    static constexpr bool kRelated = !std::is_same_v<U, T> && (std::is_base_of_v<U, T> || std::is_base_of_v<T, U>);

public:
    constexpr ScriptingReferenceWrapper() = default;
    constexpr ScriptingReferenceWrapper(std::nullptr_t) {}
    ScriptingReferenceWrapper(T* object) : m_Object(object) { osk::WriteBarrier(&m_Object, object); }
    // From a wrapper of a derived class implicitly (an array is an object); to a derived class
    // only by an explicit cast, as with pointers.
    template <class U>
    requires kRelated<U>
    explicit(!std::is_base_of_v<T, U>) ScriptingReferenceWrapper(const ScriptingReferenceWrapper<U>& other)
        : ScriptingReferenceWrapper(static_cast<T*>(other.Get()))
    {
    }

    ScriptingReferenceWrapper(const ScriptingReferenceWrapper&) = default;
    ScriptingReferenceWrapper& operator=(const ScriptingReferenceWrapper&) = default;
    ScriptingReferenceWrapper& operator=(std::nullptr_t)
    {
        m_Object = nullptr;
        return *this;
    }
    ScriptingReferenceWrapper& operator=(T* object)
    {
        m_Object = object;
        osk::WriteBarrier(&m_Object, object);
        return *this;
    }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

    friend bool operator==(const ScriptingReferenceWrapper& a, const ScriptingReferenceWrapper& b)
    {
        return a.m_Object == b.m_Object;
    }
    friend bool operator==(const ScriptingReferenceWrapper& a, std::nullptr_t) { return a.m_Object == nullptr; }
    friend bool operator==(const ScriptingReferenceWrapper& a, const T* b) { return a.m_Object == b; }

private:
    T* m_Object = nullptr;
};
