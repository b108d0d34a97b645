/*
 * Passes each reference to the functor together with the flags of its enclosing fields, which are
 * kept as a stack.
 */
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Logging/LogAssert.h"

PPtrRemapTransfer::PPtrRemapTransfer(GenerateIDFunctor* functor, bool writeBack, uint32_t options)
    : m_Functor(functor), m_WriteBack(writeBack), m_Options(options), m_MetaFlags(kMemSerialization)
{
}

void PPtrRemapTransfer::TransferObjectReference(int32_t& instanceID)
{
    if (m_Functor == nullptr)
        return;
    const int32_t newID = m_Functor->RemapID(instanceID, GetMetaFlags());
    if (m_WriteBack)
        instanceID = newID;
}

void PPtrRemapTransfer::PushMetaFlag(uint32_t flags)
{
    // Each entry already includes the outer flags, so popping restores them: pushing 1, then 4,
    // stores 1 and 5.
    m_MetaFlags.push_back(GetMetaFlags() | flags);
}

void PPtrRemapTransfer::PopMetaFlag()
{
    FAIL_IF(m_MetaFlags.empty(), "Reference remapping popped more meta flags than it pushed");
    m_MetaFlags.pop_back();
}
