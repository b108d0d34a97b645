#pragma once
// Base of the lighting integration's shared objects: an atomic reference count right after the
// table of virtual operations. The holder whose Release takes the count below 1 calls the first
// virtual operation, which destroys the object and frees its memory.
#include <cstdint>

class LightingSharedObject
{
public:
    // Destroys the object and frees its memory (the object's allocator knows how).
    virtual void DestroyAndFree() = 0;

    void AddRef() { __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_SEQ_CST); }
    void Release()
    {
        if (__atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_SEQ_CST) < 1)
            DestroyAndFree();
    }
    int32_t GetRefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_ACQUIRE); }

protected:
    explicit LightingSharedObject(int32_t initialCount = 1) : m_RefCount(initialCount) {}
    virtual ~LightingSharedObject() {}
    LightingSharedObject(const LightingSharedObject&) = delete;
    LightingSharedObject& operator=(const LightingSharedObject&) = delete;

private:
    int32_t m_RefCount;
};
