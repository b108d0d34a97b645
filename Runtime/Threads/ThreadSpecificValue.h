#pragma once
// A value with one copy per thread, zero in every thread until that thread writes it.
//
//     static ThreadSpecificValue<StackAllocator*> s_CurrentAllocator;
//     s_CurrentAllocator = allocator;          // this thread only
//     StackAllocator* mine = s_CurrentAllocator;
//
// The storage key is created on the first nonzero write, so the object is constant-initialised
// and may be read before static constructors have run (it reads zero). The engine's static
// cleanup at shutdown (CleanupThreadSpecificValues) drops every thread's value; at process exit
// the key is deleted.
#include <bit>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <type_traits>
#include "Runtime/Threads/ThreadLocalKey.h"

class PlatformThreadSpecificValue
{
public:
    constexpr PlatformThreadSpecificValue() = default;
    ~PlatformThreadSpecificValue();
    PlatformThreadSpecificValue(const PlatformThreadSpecificValue&) = delete;
    PlatformThreadSpecificValue& operator=(const PlatformThreadSpecificValue&) = delete;

    void* GetValue() const
    {
        ThreadLocalKey key = __atomic_load_n(&m_Key, __ATOMIC_ACQUIRE);
        if (key == kInvalidThreadLocalKey)
            return nullptr;
        return pthread_getspecific(static_cast<pthread_key_t>(key));
    }

    void SetValue(const void* value)
    {
        ThreadLocalKey key = __atomic_load_n(&m_Key, __ATOMIC_ACQUIRE);
        if (key == kInvalidThreadLocalKey)
        {
            // Without a key every thread reads zero already.
            if (value == nullptr)
                return;
            key = AcquireKey();
        }
        SetThreadLocalValue(key, value);
    }

    // Forgets the value of every thread: the key is deleted, a fresh one is created on the next
    // nonzero write. Only for shutdown, when no other thread uses the value.
    void ResetAllThreads();

    ThreadLocalKey GetKey() const { return __atomic_load_n(&m_Key, __ATOMIC_ACQUIRE); }

private:
    ThreadLocalKey AcquireKey();
    void Unlink();

    ThreadLocalKey m_Key = kInvalidThreadLocalKey;
    // Live values with a key, for the static cleanup.
    PlatformThreadSpecificValue* m_Next = nullptr;
    PlatformThreadSpecificValue* m_Prev = nullptr;
    bool m_Linked = false;

    friend void CleanupThreadSpecificValues();
};

// The static-cleanup step of thread-specific values (registered to run at shutdown with order
// -1000000): every value reads zero again afterwards, in every thread.
void CleanupThreadSpecificValues();

// T: a pointer, integer, enum or other trivially copyable value of at most pointer size.
template <typename T>
class ThreadSpecificValue
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void*),
                  "ThreadSpecificValue holds pointer-sized values");
    static_assert(std::endian::native == std::endian::little);

public:
    constexpr ThreadSpecificValue() = default;
    ThreadSpecificValue(const ThreadSpecificValue&) = delete;
    ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

    T Get() const
    {
        uintptr_t bits = reinterpret_cast<uintptr_t>(m_Value.GetValue());
        T value;
        memcpy(&value, &bits, sizeof(T));
        return value;
    }

    void Set(T value)
    {
        uintptr_t bits = 0;
        memcpy(&bits, &value, sizeof(T));
        m_Value.SetValue(reinterpret_cast<const void*>(bits));
    }

    operator T() const { return Get(); }
    ThreadSpecificValue& operator=(T value)
    {
        Set(value);
        return *this;
    }
    T operator->() const requires std::is_pointer_v<T> { return Get(); }

    void ResetAllThreads() { m_Value.ResetAllThreads(); }
    ThreadLocalKey GetKey() const { return m_Value.GetKey(); }

private:
    PlatformThreadSpecificValue m_Value;
};
