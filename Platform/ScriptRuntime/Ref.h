#pragma once
// A reference field of a script object: one pointer wide, laid out as the raw pointer it replaces,
// and every assignment goes through the collector's write barrier, so that a plain
//
//   walker->target = enemy;
//
// is safe while an incremental collection is under way. Reading converts to the pointer. A Ref
// lives only inside script objects (and value types stored in them); native code keeps
// references in GC handles (GCHandles.h), never in a Ref of its own memory.
#include <cstddef>
#include <type_traits>
#include "Platform/ScriptRuntime/Collector.h"

namespace osk
{
template <class T>
class Ref
{
public:
    Ref() = default;
    // Copies of values holding references (stack copies of a struct) start as the original;
    // stores into an existing field are assignments, which pass the barrier.
    Ref(const Ref&) = default;
    // So is a value made on the stack ({order, callback}): stored into an object, it is assigned.
    Ref(T* value) : m_Pointer(value) {}
    Ref(std::nullptr_t) : m_Pointer(nullptr) {}

    Ref& operator=(T* value)
    {
        static_assert(std::is_base_of_v<Object, T>, "osk::Ref<T> holds script objects: T must derive from osk::Object");
        m_Pointer = value;
        WriteBarrier(&m_Pointer, value);
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.m_Pointer; }
    Ref& operator=(std::nullptr_t)
    {
        m_Pointer = nullptr;
        return *this;
    }

    operator T*() const { return m_Pointer; }
    T* Get() const { return m_Pointer; }
    T* operator->() const { return m_Pointer; }
    T& operator*() const { return *m_Pointer; }
    explicit operator bool() const { return m_Pointer != nullptr; }
    bool operator==(std::nullptr_t) const { return m_Pointer == nullptr; }
    // Both pointer forms: a plain pointer must match exactly, or the built-in pointer comparison
    // through the conversion above ties with this one.
    bool operator==(T* other) const { return m_Pointer == other; }
    bool operator==(const T* other) const { return m_Pointer == other; }
    bool operator==(const Ref& other) const { return m_Pointer == other.m_Pointer; }

    // The slot itself, for a lock-free update (std::atomic_ref): whoever stores through it calls
    // WriteBarrier(slot, value) after the store.
    T** Slot() { return &m_Pointer; }

private:
    T* m_Pointer; // zero in a new object: the collector's memory comes zeroed
};

template <class T, class V>
inline void StoreReference(Ref<T>* slot, V* value)
{
    *slot = static_cast<T*>(value);
}

template <class T>
struct IsRef : std::false_type
{
};
template <class T>
struct IsRef<Ref<T>> : std::true_type
{
    using Target = T;
};
} // namespace osk
