/*
 * Keeps type-erased callbacks in a fixed array in registration order, where a null function marks
 * a removed entry. While an invocation runs, removal only clears entries and raises a flag, and
 * EndInvoke of the last running invocation closes the gaps; otherwise removal takes effect on the
 * count at once.
 */
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Logging/LogAssert.h"

void CallbackArrayBase::RegisterGeneric(GenericFunc plain, GenericFunc withUserData, void* userData)
{
    if (m_Count >= kMaxCallback)
    {
        DebugStringToFile("Callback registration failed. Increase kMaxCallback.",
                          "./Runtime/Core/Callbacks/CallbackArray", 191, kLogModeFatalError);
        return;
    }
    if (plain == nullptr && withUserData == nullptr)
        return; // nothing to call; an empty entry would only take a slot

    Entry& entry = m_Entries[m_Count];
    entry.userData = userData;
    // The plain function wins when both are given. userData is stored even then, so unregistering
    // must pass the same pointer.
    if (plain != nullptr)
    {
        entry.function = plain;
        entry.hasUserData = false;
    }
    else
    {
        entry.function = withUserData;
        entry.hasUserData = true;
    }
    ++m_Count;
}

void CallbackArrayBase::UnregisterGeneric(GenericFunc function, void* userData)
{
    // Cleared entries hold a null function, so a null search must not reach the loop and match
    // them.
    if (function == nullptr)
        return;
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.function != function || entry.userData != userData)
            continue;
        entry = Entry{};
        // Shifting now would make the running pass skip an entry: if A in A, B, C removed itself,
        // B would move to index 0 while the pass goes on at 1.
        if (IsInvoking())
        {
            m_NeedsCompaction = true;
            return;
        }
        for (uint32_t j = i + 1; j < m_Count; ++j)
            m_Entries[j - 1] = m_Entries[j];
        --m_Count;
        m_Entries[m_Count] = Entry{};
        return;
    }
}

bool CallbackArrayBase::ContainsGeneric(GenericFunc function, void* userData) const
{
    if (function == nullptr)
        return false;
    for (uint32_t i = 0; i < m_Count; ++i)
        if (m_Entries[i].function == function && m_Entries[i].userData == userData)
            return true;
    return false;
}

void CallbackArrayBase::EndInvoke()
{
    if (m_InvokeDepth.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return; // another invocation of this list is still walking it
    if (!m_NeedsCompaction)
        return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].function != nullptr)
            m_Entries[kept++] = m_Entries[i];
    }
    for (uint32_t i = kept; i < m_Count; ++i)
        m_Entries[i] = Entry{};
    m_Count = kept;
    m_NeedsCompaction = false;
}

void CallbackArrayBase::Clear()
{
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Entries[i] = Entry{};
    // m_Count is kept during a pass, so entries a callback registers afterwards land behind the
    // cleared ones and still run.
    if (IsInvoking())
    {
        m_NeedsCompaction = true; // the running pass sees only cleared entries
        return;
    }
    m_Count = 0;
    m_NeedsCompaction = false;
}
