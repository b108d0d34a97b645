/*
 * Creates storage keys on demand and keeps the objects that own one in a doubly linked list, so
 * that a single cleanup pass can delete every key. The spin lock guards the list and the changes
 * to m_Key, while readers load m_Key atomically without it. A reset object can be written again
 * and then gets a new key and a new place in the list.
 */
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Threads/SpinLock.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Constant-initialised: usable from any static constructor.
SpinLock s_RegistryLock;
PlatformThreadSpecificValue* s_RegistryHead = nullptr;
} // namespace

ThreadLocalKey PlatformThreadSpecificValue::AcquireKey()
{
    // The key is made before the lock is taken, so two first writers may each make one; the check
    // under the lock keeps one and frees the other.
    ThreadLocalKey key = AllocThreadLocalKey();
    if (key == kInvalidThreadLocalKey)
        return kInvalidThreadLocalKey;

    SpinLock::AutoLock lock(s_RegistryLock);
    ThreadLocalKey current = __atomic_load_n(&m_Key, __ATOMIC_ACQUIRE);
    if (current != kInvalidThreadLocalKey)
    {
        // Another thread's first write won.
        FreeThreadLocalKey(key);
        return current;
    }
    __atomic_store_n(&m_Key, key, __ATOMIC_RELEASE);
    if (!m_Linked)
    {
        m_Prev = nullptr;
        m_Next = s_RegistryHead;
        if (s_RegistryHead != nullptr)
            s_RegistryHead->m_Prev = this;
        s_RegistryHead = this;
        m_Linked = true;
    }
    return key;
}

// Callers must hold s_RegistryLock, since neighbours and the head are changed.
void PlatformThreadSpecificValue::Unlink()
{
    if (!m_Linked)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        s_RegistryHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    m_Next = m_Prev = nullptr;
    m_Linked = false;
}

void PlatformThreadSpecificValue::ResetAllThreads()
{
    SpinLock::AutoLock lock(s_RegistryLock);
    // An object never written holds the invalid key, which FreeThreadLocalKey ignores.
    FreeThreadLocalKey(__atomic_exchange_n(&m_Key, kInvalidThreadLocalKey, __ATOMIC_ACQ_REL));
    Unlink();
}

PlatformThreadSpecificValue::~PlatformThreadSpecificValue()
{
    ResetAllThreads();
}

void CleanupThreadSpecificValues()
{
    SpinLock::AutoLock lock(s_RegistryLock);
    // Unlink moves the head on, which ends the loop.
    while (PlatformThreadSpecificValue* value = s_RegistryHead)
    {
        FreeThreadLocalKey(__atomic_exchange_n(&value->m_Key, kInvalidThreadLocalKey, __ATOMIC_ACQ_REL));
        value->Unlink();
    }
}

namespace
{
void CleanupThreadSpecificValuesCallback(void*)
{
    CleanupThreadSpecificValues();
}

// Torn down after everything else at engine shutdown, so other cleanups still see their
// thread's values.
StaticCallbackNode s_CleanupNode(nullptr, CleanupThreadSpecificValuesCallback, kStaticCallbackOrderLast);
} // namespace
