#pragma once
// Fixed-size lists of callbacks that other code fires: engine-wide events (GlobalCallbacks), the
// module registry's phases, the log-message listeners.
//
//   CallbackArray1<int> onResize;
//   onResize.Register(&OnResize);                       // plain: called as OnResize(arg)
//   onResize.Register(nullptr, &OnResizeOf, this);      // with user data: OnResizeOf(this, arg)
//   onResize.Invoke(640);
//   onResize.Unregister(&OnResizeOf, this);
//
// Callbacks run in registration order. A callback may unregister entries (itself included)
// while the list is invoked: the entry is cleared at once and removed after the pass. Entries
// appended by a callback run in the same pass. Registering and unregistering take no locks and
// belong to one thread (normally the main thread); several threads may invoke a list at once
// (the log listeners are invoked by whichever thread logs), so the invocation depth is atomic.
#include <atomic>
#include <cstdint>

enum
{
    kMaxCallback = 128
};

class CallbackArrayBase
{
public:
    uint32_t GetCount() const { return m_Count; }
    bool IsInvoking() const { return m_InvokeDepth.load(std::memory_order_acquire) != 0; }
    void Clear();

protected:
    typedef void (*GenericFunc)();

    struct Entry
    {
        GenericFunc function;
        void* userData;
        bool hasUserData;
    };

    constexpr CallbackArrayBase() = default;

    // A full list is a fatal error ("Callback registration failed. Increase kMaxCallback.");
    // should the process survive the trap, nothing is registered.
    void RegisterGeneric(GenericFunc plain, GenericFunc withUserData, void* userData);
    void UnregisterGeneric(GenericFunc function, void* userData);
    bool ContainsGeneric(GenericFunc function, void* userData) const;

    // Mark the start and end of an invocation; nested or concurrent invocations of the same
    // list compact only when the last one ends.
    void BeginInvoke() { m_InvokeDepth.fetch_add(1, std::memory_order_acq_rel); }
    void EndInvoke();

    Entry m_Entries[kMaxCallback] = {};
    uint32_t m_Count = 0;
    std::atomic<uint32_t> m_InvokeDepth{0};
    bool m_NeedsCompaction = false;
};

template <typename... Args>
class CallbackArrayN : public CallbackArrayBase
{
public:
    typedef void (*FunctionType)(Args...);
    typedef void (*FunctionTypeWithUserData)(void* userData, Args...);

    constexpr CallbackArrayN() = default;

    void Register(FunctionType plain, FunctionTypeWithUserData withUserData = nullptr, void* userData = nullptr)
    {
        RegisterGeneric(reinterpret_cast<GenericFunc>(plain), reinterpret_cast<GenericFunc>(withUserData), userData);
    }
    void Register(FunctionTypeWithUserData withUserData, void* userData)
    {
        RegisterGeneric(nullptr, reinterpret_cast<GenericFunc>(withUserData), userData);
    }

    // Removes the first entry whose function and user data both match; nothing when none does.
    void Unregister(FunctionType function, void* userData = nullptr)
    {
        UnregisterGeneric(reinterpret_cast<GenericFunc>(function), userData);
    }
    void Unregister(FunctionTypeWithUserData function, void* userData)
    {
        UnregisterGeneric(reinterpret_cast<GenericFunc>(function), userData);
    }

    bool Contains(FunctionType function, void* userData = nullptr) const
    {
        return ContainsGeneric(reinterpret_cast<GenericFunc>(function), userData);
    }
    bool Contains(FunctionTypeWithUserData function, void* userData) const
    {
        return ContainsGeneric(reinterpret_cast<GenericFunc>(function), userData);
    }

    void Invoke(Args... args)
    {
        BeginInvoke();
        for (uint32_t i = 0; i < m_Count; ++i) // re-read: callbacks may append
        {
            const Entry& entry = m_Entries[i];
            if (entry.function == nullptr)
                continue;
            if (entry.hasUserData)
                reinterpret_cast<FunctionTypeWithUserData>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<FunctionType>(entry.function)(args...);
        }
        EndInvoke();
    }
};

typedef CallbackArrayN<> CallbackArray;
template <typename A1>
using CallbackArray1 = CallbackArrayN<A1>;
template <typename A1, typename A2>
using CallbackArray2 = CallbackArrayN<A1, A2>;
template <typename A1, typename A2, typename A3>
using CallbackArray3 = CallbackArrayN<A1, A2, A3>;
