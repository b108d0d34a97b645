/*
 * Does the type-independent work of the on-demand globals: the template supplies size and
 * construct or destruct functions, and this code allocates, publishes and tears down. The object
 * pointer is null while no instance exists; it changes only under the lock but is read without it.
 * After destruction, another Initialize builds a new instance.
 */
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include <algorithm>
#include <cstring>

namespace
{
void CopyName(char (&destination)[RuntimeStaticBase::kMaxNameLength + 1], const char* source)
{
    // Stopping at 31 characters leaves room for the terminator in the 32-byte array.
    size_t length = source != nullptr ? strnlen(source, RuntimeStaticBase::kMaxNameLength) : 0;
    if (length > 0)
        memcpy(destination, source, length);
    destination[length] = '\0';
}
} // namespace

RuntimeStaticBase::RuntimeStaticBase(MemLabelId label, uint64_t alignment, const char* areaName, const char* objectName)
    : m_Label(label), m_Alignment(std::max<uint64_t>(alignment, 1))
{
    SetNames(this, areaName, objectName);
}

void RuntimeStaticBase::SetNames(RuntimeStaticBase* instance, const char* areaName, const char* objectName)
{
    if (instance == nullptr)
        return;
    CopyName(instance->m_AreaName, areaName);
    CopyName(instance->m_ObjectName, objectName);
}

void RuntimeStaticBase::Initialize(RuntimeStaticBase* instance, size_t size, ConstructFunc construct)
{
    if (instance == nullptr || construct == nullptr)
        return;
    instance->m_Lock.WriteLock();
    // Checked again under the lock, since another thread may have created the instance while this
    // one waited.
    if (instance->m_Object.load(std::memory_order_acquire) == nullptr)
    {
        void* memory = AllocateAligned(size, static_cast<size_t>(instance->m_Alignment), instance->m_Label,
                                       kAllocateOptionNone, "./Runtime/Utilities/RuntimeStatic", 13);
        // Stored only after construct returns, so readers without the lock never see a half-built
        // object. After a failed allocation the pointer stays null and a later call tries again.
        if (memory != nullptr)
            instance->m_Object.store(construct(memory, instance->m_Label), std::memory_order_release);
    }
    instance->m_Lock.WriteUnlock();
}

void RuntimeStaticBase::DestroyInstance(DestructFunc destruct)
{
    // Taken out under the lock, destroyed outside it: a destructor that reaches for this
    // static again must not spin on a lock it already holds.
    m_Lock.WriteLock();
    void* object = m_Object.exchange(nullptr, std::memory_order_acq_rel);
    m_Lock.WriteUnlock();
    if (object != nullptr)
    {
        destruct(object);
        // This frees the pointer construct returned, so construct must return the address it was
        // given.
        FreeWithLabel(object, m_Label);
    }
}
