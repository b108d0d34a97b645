#pragma once
// Reference-counted records shared between owners (and, for ThreadSharedObject, threads). The
// record carries the memory label it was allocated with; the owner that drops the last
// reference destroys it and frees it with that label.
//
//   struct Foo : ThreadSharedObject<Foo> { explicit Foo(MemLabelId l) : ThreadSharedObject(l) {} };
//   Foo* foo = TEVRA_NEW(Foo, kMemDefault)(kMemDefault);   // count 1
//   foo->AddRef(); foo->Release(); foo->Release();          // destroyed and freed here
#include <cstdint>
#include "Runtime/Allocator/MemoryMacros.h"

template <class T>
struct SharedObjectFactory
{
    // Runs the virtual destructor and frees the complete object with its label.
    template <class Base>
    static void Destroy(Base* object, MemLabelId label)
    {
        void* memory = dynamic_cast<void*>(object);
        object->~Base();
        FreeWithLabel(memory, label);
    }
};

template <class T, bool kThreadSafe, class Factory = SharedObjectFactory<T>>
class SharedObject
{
public:
    explicit SharedObject(MemLabelId label) : m_Label(label), m_RefCount(1) {}
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    void AddRef() const
    {
        if constexpr (kThreadSafe)
            __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_RELAXED);
        else
            ++m_RefCount;
    }

    // Several references at once (each dropped by its own Release).
    void AddRefs(int32_t count) const
    {
        if constexpr (kThreadSafe)
            __atomic_add_fetch(&m_RefCount, count, __ATOMIC_RELAXED);
        else
            m_RefCount += count;
    }

    // Drops one reference; the last one destroys the object and frees it with its label.
    void Release() const
    {
        int32_t remaining;
        if constexpr (kThreadSafe)
        {
            // Release publishes this holder's writes; acquire lets the last holder see everyone's
            // before it destroys the object.
            remaining = __atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_ACQ_REL);
        }
        else
        {
            remaining = --m_RefCount;
        }
        if (remaining == 0)
            Factory::Destroy(const_cast<SharedObject*>(this), m_Label);
    }

    int32_t GetRefCount() const
    {
        if constexpr (kThreadSafe)
            return __atomic_load_n(&m_RefCount, __ATOMIC_ACQUIRE);
        else
            return m_RefCount;
    }
    MemLabelId GetMemoryLabel() const { return m_Label; }

protected:
    virtual ~SharedObject() {}

private:
    friend Factory;

    MemLabelId m_Label;
    mutable int32_t m_RefCount;
};

template <class T, class Factory = SharedObjectFactory<T>>
class ThreadSharedObject : public SharedObject<T, true, Factory>
{
public:
    explicit ThreadSharedObject(MemLabelId label) : SharedObject<T, true, Factory>(label) {}
};
