#pragma once
// Globals built on demand through one guarded constructor. Declare as a static object:
//
//   static RuntimeStatic<FooCache> s_FooCache(kMemUtility, 16, "Foo", "FooCache");
//   s_FooCache->Lookup(...);            // created on first use, from any thread
//
//   // Created eagerly by the start-up walk (order 0) instead of on first use:
//   static RuntimeStatic<FooCache, true> s_Eager(kMemUtility);
//
// Either way the instance is destroyed and freed by the shutdown walk. The instance type is
// constructed with its label when it takes one (T(MemLabelId)), else default-constructed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

class RuntimeStaticBase
{
public:
    typedef void* (*ConstructFunc)(void* memory, MemLabelId label);
    typedef void (*DestructFunc)(void* object);

    enum
    {
        kMaxNameLength = 31
    };

    // Creates the instance when it does not exist yet: size bytes with the stored label and
    // alignment, then construct(memory, label), published with a release store. Safe to call
    // from any thread; concurrent callers construct once and all see the same pointer.
    static void Initialize(RuntimeStaticBase* instance, size_t size, ConstructFunc construct);
    // Copies both names (null counts as empty), each cut to 31 characters.
    static void SetNames(RuntimeStaticBase* instance, const char* areaName, const char* objectName);

    bool IsCreated() const { return m_Object.load(std::memory_order_acquire) != nullptr; }
    MemLabelId GetLabel() const { return m_Label; }
    uint64_t GetAlignment() const { return m_Alignment; }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

protected:
    RuntimeStaticBase(MemLabelId label, uint64_t alignment, const char* areaName, const char* objectName);
    RuntimeStaticBase(const RuntimeStaticBase&) = delete;
    RuntimeStaticBase& operator=(const RuntimeStaticBase&) = delete;

    // Destroys and frees the instance under the lock and clears the pointer; no-op when absent.
    void DestroyInstance(DestructFunc destruct);

    void* GetOrCreate(size_t size, ConstructFunc construct)
    {
        void* object = m_Object.load(std::memory_order_acquire);
        if (object == nullptr)
        {
            Initialize(this, size, construct);
            object = m_Object.load(std::memory_order_acquire);
        }
        return object;
    }

    std::atomic<void*> m_Object{nullptr};
    MemLabelId m_Label;
    uint64_t m_Alignment;
    char m_AreaName[kMaxNameLength + 1];
    char m_ObjectName[kMaxNameLength + 1];
    StaticCallbackNode m_Node;
    alignas(64) ReadWriteSpinLock m_Lock; // guards creation; on its own cache line
};

template <typename T, bool kCreateAtStartup = false>
class RuntimeStatic : public RuntimeStaticBase
{
public:
    explicit RuntimeStatic(MemLabelId label, uint64_t alignment = alignof(T), const char* areaName = nullptr,
                           const char* objectName = nullptr, int32_t order = kStaticCallbackOrderDefault)
        : RuntimeStaticBase(label, alignment, areaName, objectName)
    {
        StaticCallbackNode::Register(&m_Node, kCreateAtStartup ? &StartupCallback : nullptr, &ShutdownCallback, order,
                                     this);
    }

    T* Get() { return static_cast<T*>(GetOrCreate(sizeof(T), &Construct)); }
    T* GetIfCreated() const { return static_cast<T*>(m_Object.load(std::memory_order_acquire)); }
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

    void Create() { Initialize(this, sizeof(T), &Construct); }
    void Destroy() { DestroyInstance(&Destruct); }

private:
    static void* Construct(void* memory, MemLabelId label)
    {
        if constexpr (std::is_constructible_v<T, MemLabelId>)
            return new (memory) T(label);
        else
            return new (memory) T();
    }
    static void Destruct(void* object) { static_cast<T*>(object)->~T(); }
    static void StartupCallback(void* self) { static_cast<RuntimeStatic*>(self)->Create(); }
    static void ShutdownCallback(void* self) { static_cast<RuntimeStatic*>(self)->Destroy(); }
};
